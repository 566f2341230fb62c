#include "render/text_layout.h"

#include <algorithm>

namespace qt::render {
namespace {

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == 0xa0 || cp == '\t'; }

struct Line {
  size_t begin = 0, end = 0;  // bytes
  float width = 0;
};

// The width of text[begin, end) in pixels.
float Width(const Font& font, std::string_view text, float scale) {
  return font.MeasureLine(text, font.PixelHeight() * scale);
}

// Breaks off the next line starting at `begin`: up to a newline, or before the first word
// that would cross `maxWidth`; a single word too long for a line (a progress code) breaks
// before the character that would cross it.
Line NextLine(const Font& font, std::string_view text, size_t begin, float scale, float maxWidth,
              bool wrap, size_t& next) {
  size_t i = begin;
  size_t lastBreak = std::string_view::npos;  // end of the last word that fitted
  float width = 0;
  uint32_t previous = 0;
  while (i < text.size()) {
    size_t at = i;
    uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') {
      next = i;
      return {begin, at, Width(font, text.substr(begin, at - begin), scale)};
    }
    const Glyph* g = font.Find(cp);
    float advance = g ? g->advance * scale : 0;
    if (previous) advance += font.Kerning(previous, cp) * scale;
    if (IsSpace(cp)) {
      lastBreak = at;
    } else if (wrap && width + advance > maxWidth && lastBreak != std::string_view::npos) {
      // Start the next line at the word, skipping the blanks before it.
      size_t resume = lastBreak;
      while (resume < text.size() && IsSpace(static_cast<uint8_t>(text[resume]))) ++resume;
      next = resume;
      return {begin, lastBreak, Width(font, text.substr(begin, lastBreak - begin), scale)};
    } else if (wrap && width + advance > maxWidth && at > begin) {
      next = at;
      return {begin, at, width};
    }
    width += advance;
    previous = cp;
  }
  next = text.size();
  return {begin, text.size(), width};
}

}  // namespace

void LayoutText(const Font& font, std::string_view text, const TextLayoutDesc& desc,
                std::vector<GlyphQuad>& out) {
  if (desc.pixelSize <= 0 || text.empty() || !font.Atlas()) return;
  float scale = desc.pixelSize / font.PixelHeight();
  float lineHeight = font.LineHeight() * scale * desc.lineSpacing;
  const float atlasW = static_cast<float>(font.Atlas()->width);
  const float atlasH = static_cast<float>(font.Atlas()->height);

  // Two walks: the first counts the lines (for vertical alignment), the second places them.
  int lineCount = 0;
  for (size_t begin = 0, next = 0; begin <= text.size(); begin = next) {
    NextLine(font, text, begin, scale, desc.box.width, desc.wrap, next);
    ++lineCount;
    if (next >= text.size()) break;
  }
  float blockHeight = font.Ascent() * scale - font.Descent() * scale +
                      static_cast<float>(lineCount - 1) * lineHeight;
  int column = static_cast<int>(desc.alignment) % 3;  // left, centre, right
  int row = static_cast<int>(desc.alignment) / 3;     // upper, middle, lower
  float top = desc.box.y + desc.box.height;
  if (row == 1) top = desc.box.y + (desc.box.height + blockHeight) * 0.5f;
  if (row == 2) top = desc.box.y + blockHeight;
  float baseline = top - font.Ascent() * scale;

  for (size_t begin = 0, next = 0; begin <= text.size(); begin = next) {
    Line line = NextLine(font, text, begin, scale, desc.box.width, desc.wrap, next);
    float x = desc.box.x;
    if (column == 1) x = desc.box.x + (desc.box.width - line.width) * 0.5f;
    if (column == 2) x = desc.box.x + desc.box.width - line.width;
    uint32_t previous = 0;
    for (size_t i = line.begin; i < line.end;) {
      uint32_t cp = NextCodepoint(text, i);
      const Glyph* g = font.Find(cp);
      if (!g) continue;
      if (previous) x += font.Kerning(previous, cp) * scale;
      if (g->atlas.width > 0 && !IsSpace(cp)) {
        GlyphQuad q;
        q.screen = {x + g->box.x * scale, baseline + g->box.y * scale, g->box.width * scale,
                    g->box.height * scale};
        q.uv = {g->atlas.x / atlasW, g->atlas.y / atlasH, g->atlas.width / atlasW,
                g->atlas.height / atlasH};
        out.push_back(q);
      }
      x += g->advance * scale;
      previous = cp;
    }
    baseline -= lineHeight;
    if (next >= text.size()) break;
  }
}

}  // namespace qt::render
