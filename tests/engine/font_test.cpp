/*
 * Checks a font's glyph atlas, its metrics and kerning, UTF-8 decoding, and the drawing of glyphs
 * on first use. Most checks use the default font; the drawing test bakes its own from the embedded
 * bytes, so that it starts with glyphs not yet drawn. Field values are read in atlas pixels, by
 * adding a position inside the glyph to the corner of its atlas rectangle. Where the stb_truetype
 * header is present, its distance field serves as the reference, and otherwise that comparison is
 * skipped.
 */
#include "engine/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// stb_truetype's own field, slow but sampled exactly, as the reference for the atlas's.
#if __has_include(<stb/stb_truetype.h>)
#define QT_HAS_STB_REFERENCE 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop
#endif

namespace qt {
namespace embedded {
// These are declared outside the unnamed namespace, where they would get internal linkage and not
// refer to the definitions elsewhere.
extern const unsigned char kDejaVuSansSubset[];
extern const size_t kDejaVuSansSubsetSize;
}  // namespace embedded

namespace {

// The braces hold two pointers, which cannot convert to bytes, so they select the vector's range
// constructor and copy the whole font.
std::vector<uint8_t> EmbeddedFontBytes() {
  return {embedded::kDejaVuSansSubset,
          embedded::kDejaVuSansSubset + embedded::kDejaVuSansSubsetSize};
}

TEST(Font, DefaultFontHasTheInterfaceCharactersInItsAtlas) {
  const Font& font = Font::Default();
  ASSERT_TRUE(font.Atlas());
  for (uint32_t c : {uint32_t{'A'}, uint32_t{'z'}, uint32_t{'0'}, uint32_t{'9'}, 0x2605u, 0xe9u}) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(font.Has(c));
    const Glyph* g = font.Find(c);
    EXPECT_GT(g->advance, 0);
    EXPECT_GT(g->atlas.width, 0);
    EXPECT_LE(g->atlas.x + g->atlas.width, font.Atlas()->width);
    EXPECT_LE(g->atlas.y + g->atlas.height, font.Atlas()->height);
    // The distance field is above the edge somewhere inside the glyph and zero at its rim.
    int inside = 0;
    for (int y = 0; y < g->atlas.height; ++y)
      for (int x = 0; x < g->atlas.width; ++x)
        inside += font.FieldAt(static_cast<int>(g->atlas.x) + x, static_cast<int>(g->atlas.y) + y) >
                  Font::kEdgeValue;
    EXPECT_GT(inside, 0);
    EXPECT_EQ(font.FieldAt(static_cast<int>(g->atlas.x), static_cast<int>(g->atlas.y)), 0);
  }
  EXPECT_EQ(font.Find(0x3042), font.Find('?')) << "a character the font lacks reads as '?'";
  // Find gives the '?' glyph for a missing character, so Has is what tells the two cases apart.
  EXPECT_FALSE(font.Has(0x3042));
}

TEST(Font, GlyphsSitOnTheBaseline) {
  const Font& font = Font::Default();
  const Glyph* x = font.Find('x');
  const Glyph* p = font.Find('p');
  const Glyph* h = font.Find('H');
  // A glyph's box has a margin of this width around the outline for the distance field. With y
  // pointing up, box.y + pad is the bottom of the outline, and box.y + height - pad is its top.
  float pad = font.Spread();
  EXPECT_NEAR(x->box.y + pad, 0, 1.5f);
  EXPECT_LT(p->box.y + pad, -5) << "a descender goes below the baseline";
  EXPECT_GT(h->box.y + h->box.height - pad, x->box.y + x->box.height - pad + 5);
  EXPECT_GT(font.Ascent(), 0);
  EXPECT_LT(font.Descent(), 0);
}

TEST(Font, MeasuresLinesWithKerning) {
  const Font& font = Font::Default();
  float a = font.MeasureLine("A", 48), v = font.MeasureLine("V", 48);
  EXPECT_LT(font.MeasureLine("AV", 48), a + v) << "A and V tuck together";
  // Width grows in proportion to size, kerning included, so 96 measures twice as wide as 48.
  EXPECT_FLOAT_EQ(font.MeasureLine("AV", 96), 2 * font.MeasureLine("AV", 48));
  EXPECT_EQ(font.MeasureLine("", 48), 0);
}

struct Utf8Case {
  std::string text;
  std::vector<uint32_t> codepoints;
};

// A malformed sequence is given up one byte at a time. In "\xe2\x98" the lead byte yields one
// replacement, and the continuation byte, now on its own, yields a second.
TEST(Font, DecodesUtf8AndReplacesMalformedBytes) {
  const Utf8Case cases[] = {
      {"ab", {'a', 'b'}},
      {"\xc3\xa9", {0xe9}},
      {"\xe2\x98\x85!", {0x2605, '!'}},
      {"\xf0\x9f\x99\x82", {0x1f642}},
      {"\xe2\x98", {0xfffd, 0xfffd}},  // cut short
      {"\xc3(", {0xfffd, '('}},        // a bad continuation byte
      {"\x80x", {0xfffd, 'x'}},        // a stray continuation byte
  };
  for (const Utf8Case& c : cases) {
    std::vector<uint32_t> got;
    // NextCodepoint moves i itself, so the loop has no step of its own. It has to advance on
    // malformed bytes too, or the loop would not end.
    for (size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
    EXPECT_EQ(got, c.codepoints) << c.text;
  }
}

TEST(Font, FieldMatchesStbTruetypesExactField) {
#ifndef QT_HAS_STB_REFERENCE
  GTEST_SKIP() << "no stb_truetype header here";
#else
  const Font& font = Font::Default();
  stbtt_fontinfo info;
  ASSERT_TRUE(stbtt_InitFont(&info, embedded::kDejaVuSansSubset, 0));
  float scale = stbtt_ScaleForPixelHeight(&info, font.PixelHeight());
  // The field drops by this much per pixel, going from kEdgeValue on the outline to zero at
  // Spread() pixels outside it.
  float perPixel = static_cast<float>(Font::kEdgeValue) / font.Spread();
  // Straight and curved strokes, a hole, a composite accented letter, a symbol.
  for (uint32_t c : {uint32_t{'A'}, uint32_t{'g'}, uint32_t{'@'}, uint32_t{'%'}, 0xe9u, 0x2605u}) {
    SCOPED_TRACE(c);
    const Glyph* g = font.Find(c);
    ASSERT_NE(g, nullptr);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* reference = stbtt_GetCodepointSDF(
        &info, scale, static_cast<int>(c), static_cast<int>(font.Spread()),
        static_cast<unsigned char>(Font::kEdgeValue), perPixel, &w, &h, &xoff, &yoff);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(w, g->atlas.width);
    EXPECT_EQ(h, g->atlas.height);
    EXPECT_EQ(static_cast<float>(xoff), g->box.x);
    // The reference gives the top edge with y pointing down, so the bottom edge with y pointing up
    // is -(yoff + h). With yoff = -30 and h = 40 that is -10, ten pixels below the baseline.
    EXPECT_EQ(static_cast<float>(-(yoff + h)), g->box.y);
    int worst = 0;
    // A failed EXPECT does not stop the test, so the sizes are compared again before the loops
    // index both fields with them.
    if (w == g->atlas.width && h == g->atlas.height)
      for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
          // The reference runs top-down, the atlas bottom-up.
          int ours = font.FieldAt(static_cast<int>(g->atlas.x) + col,
                                  static_cast<int>(g->atlas.y) + h - 1 - row);
          worst = std::max(worst, std::abs(ours - reference[row * w + col]));
        }
    EXPECT_LE(worst, 1) << "field values out by more than rounding";
    stbtt_FreeSDF(reference, nullptr);
  }
#endif
}

TEST(Font, DrawsAGlyphIntoTheAtlasWhenItIsFirstFound) {
  std::unique_ptr<Font> font = Font::Bake(EmbeddedFontBytes(), {'?', 'A', 'B'});
  ASSERT_TRUE(font);
  // Bake was given 'A' but has not drawn it yet, so this reading must come before the first Find,
  // which raises the version.
  uint32_t before = font->Atlas()->version;
  const Glyph* a = font->Find('A');
  ASSERT_NE(a, nullptr);
  uint32_t drawn = font->Atlas()->version;
  EXPECT_GT(drawn, before) << "the renderer must upload the atlas again";
  int inside = 0;
  for (int y = 0; y < a->atlas.height; ++y)
    for (int x = 0; x < a->atlas.width; ++x)
      inside += font->FieldAt(static_cast<int>(a->atlas.x) + x, static_cast<int>(a->atlas.y) + y) >
                Font::kEdgeValue;
  EXPECT_GT(inside, 0);
  font->Find('A');
  font->MeasureLine("AAA", 20);
  EXPECT_EQ(font->Atlas()->version, drawn) << "drawn once";
  // A character the font lacks draws its stand-in.
  EXPECT_EQ(font->Find(0x3042), font->Find('?'));
  EXPECT_GT(font->Atlas()->version, drawn);
}

TEST(Font, BakingSomethingThatIsNotAFontFails) {
  EXPECT_EQ(Font::Bake({}, {'a'}), nullptr);
  EXPECT_EQ(Font::Bake({1, 2, 3, 4, 5, 6, 7, 8}, {'a'}), nullptr);
}

}  // namespace
}  // namespace qt
