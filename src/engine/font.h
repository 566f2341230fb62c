// A font baked into a signed-distance atlas, so that one texture draws sharp text at any size.
// The renderer draws UI labels with it and content paints pictures (the counters' digits)
// from it. The default font is DejaVu Sans, cut down to the characters the game shows and
// embedded in the program, so that no build has to load a file for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/input.h"
#include "engine/math.h"

namespace qt {

struct Glyph {
  uint32_t codepoint = 0;
  float advance = 0;  // pen advance, in bake pixels
  // The glyph's bitmap relative to the pen on the baseline, in bake pixels, y up. The bitmap
  // includes the distance field's padding.
  Rect box;
  Rect atlas;  // the bitmap's pixels in the atlas (rows bottom up, like every Texture)
};

// How to bake. Zero fields take the defaults.
struct FontBakeDesc {
  float pixelHeight = 0;  // ascent minus descent, in bake pixels (48)
  int padding = 0;        // pixels of distance field around each glyph (6)
  int atlasWidth = 0;     // (512); the height grows to fit, in steps of 16 rows
};

class Font {
 public:
  // The embedded interface font, made on first use and kept for the run.
  static const Font& Default();
  // Null when the bytes are not a font. The glyphs' places and metrics are fixed here; a
  // glyph's distance field is drawn into its place the first time Find returns it.
  static std::unique_ptr<Font> Bake(std::vector<uint8_t> ttf,
                                    const std::vector<uint32_t>& codepoints,
                                    const FontBakeDesc& desc = {});
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  float PixelHeight() const { return pixelHeight_; }
  float Ascent() const { return ascent_; }    // above the baseline, bake pixels
  float Descent() const { return descent_; }  // below it, as a negative number
  float LineHeight() const { return lineHeight_; }
  // The em square, bake pixels: what a browser's font size measures, a little less than the
  // pixel height (ascent minus descent) that sizes text here.
  float EmSize() const { return emSize_; }
  // Bake pixels from a glyph's edge to where its distance field reaches 0 (outside) or 255.
  float Spread() const { return spread_; }
  // The edge's value in the field, 0..255.
  static constexpr int kEdgeValue = 160;

  // The glyph of a character; characters the font lacks read as '?'. Null only for a font
  // without '?'.
  const Glyph* Find(uint32_t codepoint) const;
  bool Has(uint32_t codepoint) const;
  // Extra pen advance between two characters, bake pixels (usually 0 or negative).
  float Kerning(uint32_t left, uint32_t right) const;
  // The atlas: one channel, the distance field. Its version goes up as glyphs are drawn into
  // it, with the rows each one changed.
  const TexturePtr& Atlas() const { return atlas_; }
  // The field at an atlas pixel, 0..255; 0 outside the atlas and in glyphs not found yet.
  uint8_t FieldAt(int x, int y) const;

  // Width of one line of text at `pixelSize`, kerning included.
  float MeasureLine(std::string_view utf8, float pixelSize) const;

 private:
  struct Impl;
  Font();

  std::unique_ptr<Impl> impl_;
  std::vector<Glyph> glyphs_;  // sorted by codepoint
  TexturePtr atlas_;
  float pixelHeight_ = 0, ascent_ = 0, descent_ = 0, lineHeight_ = 0, spread_ = 0, emSize_ = 0;
  const Glyph* fallback_ = nullptr;
};

// Decodes the UTF-8 character at `index` and moves `index` past it; a malformed byte reads as
// U+FFFD and moves one byte.
uint32_t NextCodepoint(std::string_view utf8, size_t& index);

}  // namespace qt
