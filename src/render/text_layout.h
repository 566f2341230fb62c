// Lays a text label out in its rectangle: lines broken at '\n' and, where a word would cross
// the right edge, before that word (a word longer than a whole line breaks where the line is
// full); lines placed by the label's alignment.
#pragma once

#include <string_view>
#include <vector>

#include "engine/font.h"
#include "engine/input.h"
#include "engine/ui/text.h"

namespace qt::render {

struct GlyphQuad {
  Rect screen;  // pixels, origin bottom-left
  Rect uv;      // 0..1 in the atlas
};

struct TextLayoutDesc {
  float pixelSize = 0;  // the font's pixel height on screen (ascent - descent)
  Rect box;             // the label's rectangle, screen pixels
  TextAlignment alignment = TextAlignment::TopLeft;
  bool wrap = true;
  float lineSpacing = 1;  // multiple of the font's line height
};

// Appends the quads of `text` to `out` (blank characters make none). Allocates nothing once
// `out` has grown to the text's size.
void LayoutText(const Font& font, std::string_view text, const TextLayoutDesc& desc,
                std::vector<GlyphQuad>& out);

}  // namespace qt::render
