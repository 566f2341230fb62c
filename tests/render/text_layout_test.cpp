#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qt::render {
namespace {

Rect Bounds(const std::vector<GlyphQuad>& quads) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const GlyphQuad& q : quads) {
    x0 = std::min(x0, q.screen.x);
    y0 = std::min(y0, q.screen.y);
    x1 = std::max(x1, q.screen.x + q.screen.width);
    y1 = std::max(y1, q.screen.y + q.screen.height);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Lines are told apart by their glyphs' heights: within a line they differ by less than half
// a line height, between lines by a whole one.
int LineCount(const std::vector<GlyphQuad>& quads, float lineHeight) {
  std::vector<float> ys;
  for (const GlyphQuad& q : quads) ys.push_back(q.screen.y + q.screen.height * 0.5f);
  std::sort(ys.begin(), ys.end());
  int lines = ys.empty() ? 0 : 1;
  for (size_t i = 1; i < ys.size(); ++i)
    if (ys[i] - ys[i - 1] > lineHeight * 0.5f) ++lines;
  return lines;
}

TEST(TextLayout, BlanksMakeNoQuadsAndEveryQuadSamplesTheAtlas) {
  std::vector<GlyphQuad> quads;
  LayoutText(Font::Default(), "A b\tc", {40, {0, 0, 1000, 100}}, quads);
  EXPECT_EQ(quads.size(), 3u);
  for (const GlyphQuad& q : quads) {
    EXPECT_GT(q.uv.width, 0);
    EXPECT_GE(q.uv.x, 0);
    EXPECT_LE(q.uv.x + q.uv.width, 1);
    EXPECT_LE(q.uv.y + q.uv.height, 1);
  }
}

TEST(TextLayout, WrapsBeforeTheWordThatWouldCrossTheEdge) {
  const Font& font = Font::Default();
  const float size = 40;
  float word = font.MeasureLine("stage", size);
  std::vector<GlyphQuad> quads;
  // Room for two words on a line, not three.
  LayoutText(font, "stage stage stage", {size, {0, 0, word * 2.6f, 400}}, quads);
  float lineHeight = font.LineHeight() * size / font.PixelHeight();
  EXPECT_EQ(LineCount(quads, lineHeight), 2);
  EXPECT_LE(Bounds(quads).x + Bounds(quads).width, word * 2.6f + 1);

  quads.clear();
  LayoutText(font, "stage stage stage",
             {size, {0, 0, word * 2.6f, 400}, TextAlignment::TopLeft, false}, quads);
  EXPECT_EQ(LineCount(quads, lineHeight), 1) << "without wrapping, one line";

  quads.clear();
  LayoutText(font, "ab\ncd\nef", {size, {0, 0, 1000, 400}}, quads);
  EXPECT_EQ(LineCount(quads, lineHeight), 3);

  // A word longer than a line (a progress code) breaks where the line is full, each line
  // holding as much as fits: no glyph beyond the edge, and every character drawn.
  const std::string code = "Ab3dEf6hIj9lMn2pQr5tUv8xYz";
  float codeWidth = font.MeasureLine(code, size);
  quads.clear();
  LayoutText(font, "go " + code, {size, {0, 0, codeWidth * 0.4f, 400}}, quads);
  EXPECT_EQ(LineCount(quads, lineHeight), 4) << "go, then the code on three lines";
  const float padding = font.Spread() * size / font.PixelHeight();
  EXPECT_LE(Bounds(quads).x + Bounds(quads).width, codeWidth * 0.4f + padding + 1);
  EXPECT_EQ(quads.size(), code.size() + 2);
}

struct AlignCase {
  TextAlignment alignment;
  int column;  // 0 left, 1 centre, 2 right
  int row;     // 0 upper, 1 middle, 2 lower
};

class TextAlign : public testing::TestWithParam<AlignCase> {};

TEST_P(TextAlign, PlacesTheBlockInTheBox) {
  const AlignCase& c = GetParam();
  const Rect box{100, 200, 600, 300};
  std::vector<GlyphQuad> quads;
  LayoutText(Font::Default(), "Hello", {48, box, c.alignment}, quads);
  Rect b = Bounds(quads);
  float left = b.x - box.x, right = box.x + box.width - (b.x + b.width);
  float bottom = b.y - box.y, top = box.y + box.height - (b.y + b.height);
  // Glyph boxes carry the distance field's padding, a few pixels each side.
  const float pad = 12;
  if (c.column == 0) {
    EXPECT_LT(left, pad);
  }
  if (c.column == 1) {
    EXPECT_NEAR(left, right, 4);
  }
  if (c.column == 2) {
    EXPECT_LT(right, pad);
  }
  if (c.row == 0) {
    EXPECT_LT(top, pad + 14);
  }  // the ascent sits a little above capitals
  if (c.row == 1) {
    EXPECT_NEAR(top, bottom, 24);
  }  // descent space below, ascent above
  if (c.row == 2) {
    EXPECT_LT(bottom, pad + 14);
  }
  EXPECT_GT(left, -pad);
  EXPECT_GT(right, -pad);
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlign,
                         testing::Values(AlignCase{TextAlignment::TopLeft, 0, 0},
                                         AlignCase{TextAlignment::TopCenter, 1, 0},
                                         AlignCase{TextAlignment::TopRight, 2, 0},
                                         AlignCase{TextAlignment::CenterLeft, 0, 1},
                                         AlignCase{TextAlignment::Center, 1, 1},
                                         AlignCase{TextAlignment::CenterRight, 2, 1},
                                         AlignCase{TextAlignment::BottomLeft, 0, 2},
                                         AlignCase{TextAlignment::BottomCenter, 1, 2},
                                         AlignCase{TextAlignment::BottomRight, 2, 2}));

}  // namespace
}  // namespace qt::render
