#include "engine/font.h"

#include <algorithm>
#include <cstring>

#include "engine/outline_field.h"

// The one place stb_truetype's implementation is compiled.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace qt {

namespace embedded {
// Generated from assets/fonts at configure time (see src/engine/CMakeLists.txt).
extern const unsigned char kDejaVuSansSubset[];
extern const size_t kDejaVuSansSubsetSize;
}  // namespace embedded

struct Font::Impl {
  std::vector<uint8_t> ttf;
  stbtt_fontinfo info{};
  float scale = 1;  // font units to bake pixels
  float perPixel = 1;
  std::shared_ptr<Texture> atlas;  // atlas_, writable
  // Per glyph, in the order of glyphs_: its index in the font and whether its field is drawn.
  std::vector<int> index;
  std::vector<uint8_t> drawn;

  void Draw(size_t i, const Glyph& g);
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

namespace {

// Every character the interface may show: printable ASCII, Latin-1 and a few symbols.
std::vector<uint32_t> InterfaceCharacters() {
  std::vector<uint32_t> out;
  for (uint32_t c = 0x20; c <= 0x7e; ++c) out.push_back(c);
  for (uint32_t c = 0xc0; c <= 0xff; ++c) out.push_back(c);
  for (uint32_t c : {0xd7u, 0x2026u, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x21bau, 0x2605u, 0x2606u,
                     0x2713u, 0x2715u})
    out.push_back(c);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

struct Box {
  uint32_t codepoint = 0;
  int index = 0;                                  // the glyph's index in the font
  int width = 0, height = 0, xoff = 0, yoff = 0;  // y down from the baseline, like stb's
  float advance = 0;
};

// The glyph's distance field over its pixel box grown by `padding`, sampled at pixel centres
// like stb_truetype's own (and much slower) stbtt_GetGlyphSDF, with the same box and values;
// rows top-down.
std::vector<uint8_t> GlyphField(const stbtt_fontinfo& info, int glyph, float scale, float perPixel,
                                int width, int height, int xoff, int yoff) {
  stbtt_vertex* vertices = nullptr;
  int count = stbtt_GetGlyphShape(&info, glyph, &vertices);
  // Font units (y up) to the bitmap's pixels (y down from its top-left corner).
  auto at = [&](float x, float y) {
    return Vec2{x * scale - static_cast<float>(xoff), -y * scale - static_cast<float>(yoff)};
  };
  Outline outline;
  for (int i = 0; i < count; ++i) {
    const stbtt_vertex& v = vertices[i];
    Vec2 p = at(v.x, v.y);
    switch (v.type) {
      case STBTT_vmove:
        outline.MoveTo(p);
        break;
      case STBTT_vline:
        outline.LineTo(p);
        break;
      case STBTT_vcurve:
        outline.QuadTo(at(v.cx, v.cy), p);
        break;
      case STBTT_vcubic:
        outline.CubicTo(at(v.cx, v.cy), at(v.cx1, v.cy1), p);
        break;
      default:
        break;
    }
  }
  stbtt_FreeShape(&info, vertices);
  FieldDesc field;
  field.width = width;
  field.height = height;
  field.edgeValue = Font::kEdgeValue;
  field.perPixel = perPixel;
  return BakeDistanceField(outline, field);
}

}  // namespace

const Font& Font::Default() {
  static const std::unique_ptr<Font> font = [] {
    std::vector<uint8_t> ttf(embedded::kDejaVuSansSubset,
                             embedded::kDejaVuSansSubset + embedded::kDejaVuSansSubsetSize);
    return Bake(std::move(ttf), InterfaceCharacters());
  }();
  return *font;
}

std::unique_ptr<Font> Font::Bake(std::vector<uint8_t> ttf, const std::vector<uint32_t>& codepoints,
                                 const FontBakeDesc& desc) {
  std::unique_ptr<Font> font(new Font());
  Impl& impl = *font->impl_;
  impl.ttf = std::move(ttf);
  if (impl.ttf.empty()) return nullptr;
  int offset = stbtt_GetFontOffsetForIndex(impl.ttf.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl.info, impl.ttf.data(), offset)) return nullptr;

  float pixelHeight = desc.pixelHeight > 0 ? desc.pixelHeight : 48;
  int padding = desc.padding > 0 ? desc.padding : 6;
  int atlasWidth = desc.atlasWidth > 0 ? desc.atlasWidth : 512;
  impl.scale = stbtt_ScaleForPixelHeight(&impl.info, pixelHeight);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &lineGap);
  font->pixelHeight_ = pixelHeight;
  font->ascent_ = static_cast<float>(ascent) * impl.scale;
  font->descent_ = static_cast<float>(descent) * impl.scale;
  font->lineHeight_ = static_cast<float>(ascent - descent + lineGap) * impl.scale;
  font->emSize_ = impl.scale / stbtt_ScaleForMappingEmToPixels(&impl.info, 1);
  font->spread_ = static_cast<float>(padding);
  // The field falls from the edge value to 0 over `padding` pixels outside the glyph.
  float perPixel = static_cast<float>(kEdgeValue) / static_cast<float>(padding);

  impl.perPixel = perPixel;

  // Only the boxes now: a glyph's field is drawn into its place the first time it is looked
  // up, so a run pays for the characters it shows and not for the whole set.
  std::vector<Box> boxes;
  boxes.reserve(codepoints.size());
  for (uint32_t cp : codepoints) {
    int glyph = stbtt_FindGlyphIndex(&impl.info, static_cast<int>(cp));
    if (glyph == 0 && cp != ' ') continue;
    Box b;
    b.codepoint = cp;
    b.index = glyph;
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl.info, static_cast<int>(cp), &advance, &lsb);
    b.advance = static_cast<float>(advance) * impl.scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&impl.info, glyph, impl.scale, impl.scale, 0, 0, &x0, &y0, &x1,
                                    &y1);
    if (x0 != x1 && y0 != y1) {
      b.xoff = x0 - padding;
      b.yoff = y0 - padding;
      b.width = x1 - x0 + 2 * padding;
      b.height = y1 - y0 + 2 * padding;
    }
    boxes.push_back(b);
  }
  std::sort(boxes.begin(), boxes.end(),
            [](const Box& a, const Box& b) { return a.codepoint < b.codepoint; });

  // Shelf packing, tallest first, with a pixel of air between glyphs.
  std::vector<size_t> order(boxes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return boxes[a].height != boxes[b].height ? boxes[a].height > boxes[b].height
                                              : boxes[a].codepoint < boxes[b].codepoint;
  });
  struct Place {
    int x = 0, y = 0;  // top-down, from the atlas's top-left
  };
  std::vector<Place> places(boxes.size());
  int x = 1, y = 1, shelf = 0;
  for (size_t i : order) {
    const Box& b = boxes[i];
    if (b.width == 0) continue;
    if (x + b.width + 1 > atlasWidth) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    places[i] = {x, y};
    x += b.width + 1;
    shelf = std::max(shelf, b.height);
  }
  // As tall as the shelves, to a whole 16 rows: WebGL 2 needs no power of two, and the next
  // one up would nearly double the bytes to send.
  const int atlasHeight = (y + shelf + 1 + 15) / 16 * 16;

  auto atlas = std::make_shared<Texture>();
  atlas->name = "FontAtlas";
  atlas->width = atlasWidth;
  atlas->height = atlasHeight;
  // One channel, the field, clear until a glyph is drawn: a quarter of the bytes to make and
  // to upload that a white RGBA atlas with the field in alpha had.
  atlas->channels = 1;
  atlas->rgba.assign(static_cast<size_t>(atlasWidth) * static_cast<size_t>(atlasHeight), 0);
  atlas->version = 1;

  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    Glyph g;
    g.codepoint = b.codepoint;
    g.advance = b.advance;
    if (b.width > 0) {
      g.box = {static_cast<float>(b.xoff), static_cast<float>(-(b.yoff + b.height)),
               static_cast<float>(b.width), static_cast<float>(b.height)};
      g.atlas = {static_cast<float>(places[i].x),
                 static_cast<float>(atlasHeight - places[i].y - b.height),
                 static_cast<float>(b.width), static_cast<float>(b.height)};
    }
    font->glyphs_.push_back(g);
    impl.index.push_back(b.index);
  }
  impl.drawn.assign(font->glyphs_.size(), 0);
  impl.atlas = atlas;
  font->atlas_ = std::move(atlas);
  font->fallback_ = nullptr;
  auto it = std::lower_bound(font->glyphs_.begin(), font->glyphs_.end(), uint32_t{'?'},
                             [](const Glyph& g, uint32_t cp) { return g.codepoint < cp; });
  if (it != font->glyphs_.end() && it->codepoint == '?') font->fallback_ = &*it;
  return font;
}

void Font::Impl::Draw(size_t i, const Glyph& g) {
  if (drawn[i]) return;
  drawn[i] = 1;
  const int width = static_cast<int>(g.atlas.width), height = static_cast<int>(g.atlas.height);
  if (width == 0) return;
  const int xoff = static_cast<int>(g.box.x), yoff = -static_cast<int>(g.box.y) - height;
  std::vector<uint8_t> field =
      GlyphField(info, index[i], scale, perPixel, width, height, xoff, yoff);
  // The field's rows run top-down; the atlas's bottom-up.
  const size_t atlasWidth = static_cast<size_t>(atlas->width);
  for (int row = 0; row < height; ++row) {
    size_t atlasRow = static_cast<size_t>(g.atlas.y) + static_cast<size_t>(height - 1 - row);
    std::memcpy(&atlas->rgba[atlasRow * atlasWidth + static_cast<size_t>(g.atlas.x)],
                &field[static_cast<size_t>(row) * static_cast<size_t>(width)],
                static_cast<size_t>(width));
  }
  // The renderer uploads these rows again, not the whole atlas.
  atlas->MarkRowsChanged(static_cast<int>(g.atlas.y), height);
}

bool Font::Has(uint32_t codepoint) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                             [](const Glyph& g, uint32_t cp) { return g.codepoint < cp; });
  return it != glyphs_.end() && it->codepoint == codepoint;
}

const Glyph* Font::Find(uint32_t codepoint) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                             [](const Glyph& g, uint32_t cp) { return g.codepoint < cp; });
  const Glyph* g = it != glyphs_.end() && it->codepoint == codepoint ? &*it : fallback_;
  if (g) impl_->Draw(static_cast<size_t>(g - glyphs_.data()), *g);
  return g;
}

float Font::Kerning(uint32_t left, uint32_t right) const {
  int units =
      stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right));
  return static_cast<float>(units) * impl_->scale;
}

uint8_t Font::FieldAt(int x, int y) const {
  if (!atlas_ || x < 0 || y < 0 || x >= atlas_->width || y >= atlas_->height) return 0;
  return atlas_
      ->rgba[static_cast<size_t>(y) * static_cast<size_t>(atlas_->width) + static_cast<size_t>(x)];
}

float Font::MeasureLine(std::string_view utf8, float pixelSize) const {
  float scale = pixelSize / pixelHeight_;
  float width = 0;
  uint32_t previous = 0;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = NextCodepoint(utf8, i);
    const Glyph* g = Find(cp);
    if (!g) continue;
    if (previous) width += Kerning(previous, cp) * scale;
    width += g->advance * scale;
    previous = cp;
  }
  return width;
}

uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t first = byte(i);
  int length = first < 0x80           ? 1
               : (first >> 5) == 0x6  ? 2
               : (first >> 4) == 0xe  ? 3
               : (first >> 3) == 0x1e ? 4
                                      : 0;
  if (length == 0 || i + static_cast<size_t>(length) > s.size()) {
    ++i;
    return 0xfffd;
  }
  if (length == 1) {
    ++i;
    return first;
  }
  uint32_t cp = first & (0x7f >> length);
  for (int k = 1; k < length; ++k) {
    uint8_t next = byte(i + static_cast<size_t>(k));
    if ((next & 0xc0) != 0x80) {
      ++i;
      return 0xfffd;
    }
    cp = (cp << 6) | (next & 0x3f);
  }
  i += static_cast<size_t>(length);
  return cp;
}

}  // namespace qt
