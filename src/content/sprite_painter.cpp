#include "content/sprite_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/painter.h"
#include "engine/font.h"

namespace qt {
namespace {

using namespace paint;

TexturePtr PaintWithRepeats(int width, int height, Color background, std::array<int, 2> columns,
                            std::array<int, 2> rows, const std::function<void(Painter&)>& paint,
                            std::string name) {
  const float unit = static_cast<float>(std::min(width, height));
  const int left = columns[0] + 1, right = width - columns[1];
  const int bottom = rows[0] + 1, top = height - rows[1];
  Painter parts[4] = {Painter(left, bottom, background, 0, 0, unit),
                      Painter(right, bottom, background, columns[1], 0, unit),
                      Painter(left, top, background, 0, rows[1], unit),
                      Painter(right, top, background, columns[1], rows[1], unit)};
  for (Painter& part : parts) paint(part);
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->width = width;
  t->height = height;
  t->rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    uint8_t* out = &t->rgba[static_cast<size_t>(y) * rowBytes];
    if (y > rows[0] && y < rows[1]) {
      // The repeated rows in copies that double, not row by row: in the web build each big
      // copy is a call out of the WebAssembly program.
      const uint8_t* first = out - rowBytes;
      const size_t total = static_cast<size_t>(rows[1] - y) * rowBytes;
      std::memcpy(out, first, rowBytes);
      for (size_t done = rowBytes; done < total; done *= 2)
        std::memcpy(out + done, out, std::min(done, total - done));
      y = rows[1] - 1;
      continue;
    }
    bool upper = y >= rows[1];
    int py = upper ? y - rows[1] : y;
    auto put = [&](const Color& c) {
      out[0] = ToByte(c.r);
      out[1] = ToByte(c.g);
      out[2] = ToByte(c.b);
      out[3] = ToByte(c.a);
      out += 4;
    };
    const Painter& west = parts[upper ? 2 : 0];
    const Painter& east = parts[upper ? 3 : 1];
    for (int x = 0; x <= columns[0]; ++x) put(west.At(x, py));
    for (int x = columns[0] + 1; x < columns[1]; ++x, out += 4) std::memcpy(out, out - 4, 4);
    for (int x = columns[1]; x < width; ++x) put(east.At(x - columns[1], py));
  }
  t->version = 1;
  return t;
}

constexpr Color kInk{0.55f, 0.55f, 0.58f, 1};      // a mark printed on a block
constexpr Color kDeepInk{0.30f, 0.30f, 0.34f, 1};  // a mark that must read at a glance
constexpr Color kGlint{1, 1, 1, 1};

TexturePtr PaintFaceMark(FaceMark mark) {
  const int size = kFaceMarkSize;
  Painter p(size, size, {1, 1, 1, 1});
  const Vec2 c{0.5f, 0.5f};
  // Every face gets a soft inner border, so that neighbouring cubes read as separate tiles.
  auto border = [](Vec2 q) { return -RoundBox(q, {0.5f, 0.5f}, {0.44f, 0.44f}, 0.12f); };
  switch (mark) {
    case FaceMark::Tile:
      p.Fill(border, {0.86f, 0.86f, 0.88f, 1}, 0.03f);
      break;
    case FaceMark::Piece:
      p.Fill(border, {0.80f, 0.82f, 0.88f, 1}, 0.03f);
      p.Fill([&](Vec2 q) { return std::abs(Circle(q, c, 0.2f)) - 0.04f; }, {1, 1, 1, 1});
      break;
    case FaceMark::Brick: {
      p.Fill(border, {0.80f, 0.80f, 0.82f, 1}, 0.02f);
      auto mortar = [](Vec2 q) {
        float d = 1e9f;
        for (float y : {0.36f, 0.64f}) d = std::min(d, std::abs(q.y - y) - 0.018f);
        // Vertical joints, offset row by row.
        float row = q.y < 0.36f ? 0 : q.y < 0.64f ? 1 : 2;
        float x0 = row == 1 ? 0.5f : 0.25f;
        for (float x : {x0, x0 + 0.5f})
          if (x < 1) d = std::min(d, std::abs(q.x - x) - 0.018f);
        return d;
      };
      p.Fill(mortar, {0.62f, 0.62f, 0.66f, 1});
      break;
    }
    case FaceMark::Plus:
      p.Fill(border, {0.90f, 0.90f, 0.92f, 1}, 0.02f);
      p.Fill(
          [&](Vec2 q) {
            return std::min(RoundBox(q, c, {0.26f, 0.075f}, 0.06f),
                            RoundBox(q, c, {0.075f, 0.26f}, 0.06f));
          },
          kInk);
      break;
    case FaceMark::Ghost:
      // A friendly face: two eyes with glints, and a small round mouth.
      for (float x : {0.36f, 0.64f}) {
        p.Fill(
            [&](Vec2 q) {
              return Circle({q.x, (q.y - 0.56f) * 0.75f + 0.56f}, {x, 0.56f}, 0.09f);
            },
            kDeepInk);
        p.Fill([&](Vec2 q) { return Circle(q, {x + 0.03f, 0.6f}, 0.03f); }, kGlint);
      }
      p.Fill([&](Vec2 q) { return Circle(q, {0.5f, 0.34f}, 0.05f); }, kDeepInk);
      break;
    case FaceMark::Key:
      p.Fill(border, {0.88f, 0.88f, 0.88f, 1}, 0.02f);
      p.Fill(
          [&](Vec2 q) {
            float bow = std::abs(Circle(q, {0.3f, 0.5f}, 0.14f)) - 0.055f;
            float shaft = RoundBox(q, {0.56f, 0.5f}, {0.22f, 0.05f}, 0.03f);
            float tooth1 = RoundBox(q, {0.70f, 0.40f}, {0.035f, 0.09f}, 0.02f);
            float tooth2 = RoundBox(q, {0.61f, 0.42f}, {0.03f, 0.07f}, 0.02f);
            return std::min({bow, shaft, tooth1, tooth2});
          },
          kDeepInk);
      break;
    case FaceMark::Keyhole: {
      Polygon keyholeFoot({{0.44f, 0.58f}, {0.56f, 0.58f}, {0.6f, 0.3f}, {0.4f, 0.3f}});
      p.Fill([&](Vec2 q) { return RoundBox(q, c, {0.3f, 0.36f}, 0.1f); }, {0.95f, 0.8f, 0.3f, 1});
      p.Fill(
          [&](Vec2 q) {
            float head = Circle(q, {0.5f, 0.6f}, 0.11f);
            float foot = keyholeFoot(q);
            return std::min(head, foot);
          },
          {0.12f, 0.08f, 0.18f, 1});
      break;
    }
    case FaceMark::Cross:
      p.Fill(border, {0.9f, 0.9f, 0.9f, 1}, 0.02f);
      p.Fill(
          [&](Vec2 q) {
            return std::min(Segment(q, {0.28f, 0.28f}, {0.72f, 0.72f}, 0.075f),
                            Segment(q, {0.28f, 0.72f}, {0.72f, 0.28f}, 0.075f));
          },
          {1, 1, 1, 1});
      p.Fill(
          [&](Vec2 q) {
            return std::min(Segment(q, {0.28f, 0.28f}, {0.72f, 0.72f}, 0.045f),
                            Segment(q, {0.28f, 0.72f}, {0.72f, 0.28f}, 0.045f));
          },
          kDeepInk);
      break;
    case FaceMark::Star: {
      Polygon star(StarPoints(c, 0.34f, 0.15f));
      p.Fill(border, {0.9f, 0.9f, 0.9f, 1}, 0.02f);
      p.Fill([&](Vec2 q) { return star(q) - 0.03f; }, {1, 1, 1, 1});
      p.Fill([&](Vec2 q) { return star(q); }, {1.0f, 0.92f, 0.45f, 1});
      break;
    }
    case FaceMark::Door: {
      // Planks and an arch-topped window.
      auto planks = [](Vec2 q) {
        float d = 1e9f;
        for (float x : {0.25f, 0.5f, 0.75f}) d = std::min(d, std::abs(q.x - x) - 0.012f);
        return d;
      };
      p.Fill(planks, {0.72f, 0.72f, 0.72f, 1});
      p.Fill(
          [&](Vec2 q) {
            return -RoundBox(q, c, {0.46f, 0.46f}, 0.04f);
          },
          {0.7f, 0.7f, 0.7f, 1}, 0.01f);
      Polygon star(StarPoints({0.5f, 0.62f}, 0.16f, 0.07f));
      p.Fill([&](Vec2 q) { return star(q); }, {1.0f, 0.95f, 0.6f, 1});
      break;
    }
  }
  return p.Finish("Mark");
}

}  // namespace

TexturePtr FaceMarkTexture(FaceMark mark) {
  static std::map<FaceMark, TexturePtr> cache;
  TexturePtr& t = cache[mark];
  if (!t) t = PaintFaceMark(mark);
  return t;
}

SpritePtr CrossSprite() {
  static const SpritePtr sprite = [] {
    Painter p(128, 128, {1, 1, 1, 0});
    auto cross = [](float w) {
      return [w](Vec2 q) {
        return std::min(Segment(q, {0.3f, 0.3f}, {0.7f, 0.7f}, w),
                        Segment(q, {0.3f, 0.7f}, {0.7f, 0.3f}, w));
      };
    };
    // A full red disc with a bold white cross: it must catch the eye in the blink's 0.6 s
    // against every world's floor, light or dark, which a thin cross alone did not.
    p.Fill([](Vec2 q) { return Circle(q, {0.5f, 0.5f}, 0.47f); }, {0, 0, 0, 0.35f}, 0.04f);
    p.Fill([](Vec2 q) { return Circle(q, {0.5f, 0.5f}, 0.44f); }, {0.45f, 0.02f, 0.04f, 1});
    p.Fill([](Vec2 q) { return Circle(q, {0.5f, 0.5f}, 0.40f); }, {0.93f, 0.11f, 0.14f, 1});
    p.Fill(cross(0.085f), {1, 1, 1, 1});
    return WholeSprite(p.Finish("RefusalMark"), "RefusalMark", 128);
  }();
  return sprite;
}

SpritePtr DigitSprite(int digit) {
  static std::array<SpritePtr, 10> digits;
  digit = std::clamp(digit, 0, 9);
  SpritePtr& sprite = digits[static_cast<size_t>(digit)];
  if (sprite) return sprite;
  const Font& font = Font::Default();
  const Glyph* g = font.Find(static_cast<uint32_t>('0' + digit));
  const int w = 84, h = 120;
  Painter p(w, h, {1, 1, 1, 0});
  if (g && g->atlas.width > 0) {
    // The glyph's distance field scaled into the picture, centred on its own box.
    float scale = (static_cast<float>(h) * 0.78f) / (font.Ascent() * 0.95f);
    float cx = static_cast<float>(w) * 0.5f, cy = static_cast<float>(h) * 0.5f;
    float gx = g->box.x + g->box.width * 0.5f, gy = font.Ascent() * 0.36f;
    // The glyph's part of the atlas, with a ring of zeros for everything around it.
    const int ax0 = static_cast<int>(g->atlas.x), ay0 = static_cast<int>(g->atlas.y);
    const int gw = static_cast<int>(g->atlas.width), gh = static_cast<int>(g->atlas.height);
    std::vector<float> local(static_cast<size_t>((gw + 2) * (gh + 2)), 0.0f);
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x)
        local[static_cast<size_t>((y + 1) * (gw + 2) + x + 1)] =
            static_cast<float>(font.FieldAt(ax0 + x, ay0 + y));
    auto at = [&](int x, int y) {
      x = std::clamp(x - ax0, -1, gw) + 1;
      y = std::clamp(y - ay0, -1, gh) + 1;
      return local[static_cast<size_t>(y * (gw + 2) + x)];
    };
    // Picture units to atlas pixels is one scale and shift per axis, worked out once.
    const float toAtlas = static_cast<float>(w) / scale;
    const float baseX = (-cx) / scale + gx + g->atlas.x - g->box.x;
    const float baseY = (-cy) / scale + gy + g->atlas.y - g->box.y;
    // Field units to picture units: the field falls by kEdgeValue over Spread bake pixels.
    const float toPicture = font.Spread() * scale / static_cast<float>(w);
    auto field = [&](Vec2 q) {
      float ax = q.x * toAtlas + baseX, ay = q.y * toAtlas + baseY;
      float flx = std::floor(ax), fly = std::floor(ay);
      int ix = static_cast<int>(flx), iy = static_cast<int>(fly);
      float fx = ax - flx, fy = ay - fly;
      float v = (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) +
                (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
      return (1 - v / static_cast<float>(Font::kEdgeValue)) * toPicture;
    };
    // The shadow (two pixels right and four down) and the outline and face ask the field at
    // the same pixel centres: it is worked out once per pixel, and the three layers are blended
    // pixel by pixel (the field is flat far from the glyph's edge, which gives the painter's
    // block test little to skip).
    const int left = 2, up = 4, gridWidth = w + left;
    std::vector<float> grid(static_cast<size_t>(gridWidth * (h + up)));
    for (int y = 0; y < h + up; ++y)
      for (int x = -left; x < w; ++x)
        grid[static_cast<size_t>(y * gridWidth + x + left)] =
            field({(static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                   (static_cast<float>(y) + 0.5f) / static_cast<float>(w)});
    const float edge = 1.0f / static_cast<float>(w);
    const Color shadow{0.05f, 0.08f, 0.2f, 0.35f}, rim{0.13f, 0.18f, 0.36f, 1}, face{1, 1, 1, 1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float shifted = grid[static_cast<size_t>((y + up) * gridWidth + x)];
        float here = grid[static_cast<size_t>(y * gridWidth + x + left)];
        if (shifted - 0.07f >= edge + 0.03f && here - 0.055f >= edge) continue;  // clear ground
        float layers[3] = {Painter::Coverage(shifted - 0.07f, edge + 0.03f),
                           Painter::Coverage(here - 0.055f, edge), Painter::Coverage(here, edge)};
        const Color* colors[3] = {&shadow, &rim, &face};
        for (int k = 0; k < 3; ++k)
          if (layers[k] > 0) p.Blend(x, y, *colors[k], layers[k]);
      }
  }
  sprite = WholeSprite(p.Finish("Digit" + std::to_string(digit)), "Digit" + std::to_string(digit));
  return sprite;
}

namespace {

TexturePtr PaintRounded(int w, int h, float radius, Color fill) {
  float unit = static_cast<float>(std::min(w, h));
  Vec2 extent{static_cast<float>(w) / unit, static_cast<float>(h) / unit};
  float r = std::min(radius * 0.5f / unit, 0.5f);
  Vec2 centre = extent * 0.5f;
  Vec2 half = extent * 0.5f - Vec2{0.02f, 0.02f};
  const float lip = 0.035f;
  // A lower lip, and the face over it: two rounded boxes, nothing else, which is what lets the
  // rows and columns between the corners repeat (below).
  auto paint = [&](Painter& p) {
    p.Fill([&](Vec2 q) { return RoundBox(q, centre, half, r); },
           {fill.r * 0.72f, fill.g * 0.74f, fill.b * 0.80f, 1});
    p.Fill(
        [&](Vec2 q) {
          return RoundBox(q, centre + Vec2{0, lip}, half - Vec2{0, lip}, r);
        },
        {fill.r, fill.g, fill.b, 1});
  };
  // Between the corners, where both boxes' straight sides run, every row is the same (a pixel
  // is either on a side, which only its column decides, or deep inside), and so is every
  // column: a big panel paints its corners and one row and column between them.
  auto band = [&](float low, float high) {
    const float margin = 1e-3f;  // off the corners' own edge rows, against rounding
    int from = static_cast<int>(std::ceil((low + margin) * unit - 0.5f));
    int to = static_cast<int>(std::floor((high - margin) * unit - 0.5f)) + 1;
    return std::array<int, 2>{from, std::max(from, to)};
  };
  std::array<int, 2> columns = band(centre.x - half.x + r, centre.x + half.x - r);
  std::array<int, 2> rows = band(centre.y - half.y + 2 * lip + r, centre.y + half.y - r);
  // Only where the sides are straight for at least two pixels, and the corner is wider than
  // the anti-aliased edge (so that the deep inside is solid).
  if (r * unit >= 2 && columns[1] - columns[0] >= 2 && rows[1] - rows[0] >= 2)
    return PaintWithRepeats(w, h, {1, 1, 1, 0}, columns, rows, paint, "Rounded");
  Painter p(w, h, {1, 1, 1, 0});
  paint(p);
  return p.Finish("Rounded");
}

// Pictures handed out while painting is put off (rounded boxes and block icons): their
// textures have their size and no pixels until PaintPendingSprites, PaintIfPending (or a
// RoundedSprite call for the same picture while painting is not put off) paints them, in place,
// so that every holder sees the picture.
struct PendingPicture {
  std::shared_ptr<Texture> texture;
  std::function<TexturePtr()> paint;
};
std::vector<PendingPicture> pendingPictures;
int paintingPutOff = 0;

void PaintPending(size_t i) {
  PendingPicture p = std::move(pendingPictures[i]);
  pendingPictures.erase(pendingPictures.begin() + static_cast<std::ptrdiff_t>(i));
  TexturePtr painted = p.paint();
  p.texture->rgba = painted->rgba;
  ++p.texture->version;
}

// A texture of the picture's size, without pixels, that PaintPending paints.
std::shared_ptr<Texture> PutOff(const char* name, int width, int height,
                                std::function<TexturePtr()> paint) {
  auto texture = std::make_shared<Texture>();
  texture->name = name;
  texture->width = width;
  texture->height = height;
  pendingPictures.push_back({texture, std::move(paint)});
  return texture;
}

// Paints the pending picture of `texture`, if it is one; false when it is not.
bool PaintIfPendingTexture(const Texture* texture) {
  for (size_t i = 0; i < pendingPictures.size(); ++i)
    if (pendingPictures[i].texture.get() == texture) {
      PaintPending(i);
      return true;
    }
  return false;
}

// The block icon's picture: the face's mark, tinted by the block colour, inside a rounded tile.
TexturePtr PaintBlockIcon(FaceMark mark, Color fill) {
  const Texture& face = *FaceMarkTexture(mark);
  // The rounded tile is the same for every icon of a size: painted once.
  static std::map<std::array<int, 2>, TexturePtr> tiles;
  TexturePtr& tile = tiles[{face.width, face.height}];
  if (!tile) {
    Painter p(face.width, face.height, {1, 1, 1, 0});
    p.Fill([](Vec2 q) { return RoundBox(q, {0.5f, 0.5f}, {0.48f, 0.48f}, 0.16f); }, {1, 1, 1, 1});
    tile = p.Finish("Icon");
  }
  auto t = std::make_shared<Texture>(*tile);
  for (size_t i = 0; i + 3 < t->rgba.size(); i += 4) {
    const float channels[3] = {fill.r, fill.g, fill.b};
    for (size_t k = 0; k < 3; ++k)
      t->rgba[i + k] = static_cast<uint8_t>(static_cast<float>(face.rgba[i + k]) * channels[k]);
  }
  return t;
}

}  // namespace

PutOffPainting::PutOffPainting() { ++paintingPutOff; }
PutOffPainting::~PutOffPainting() { --paintingPutOff; }

bool PaintPendingSprites(int count) {
  for (int done = 0; !pendingPictures.empty() && (count <= 0 || done < count); ++done)
    PaintPending(0);
  return !pendingPictures.empty();
}

bool PaintIfPending(const Sprite& sprite) { return PaintIfPendingTexture(sprite.texture.get()); }

SpritePtr RoundedSprite(Vec2 size, float radius, Color fill) {
  static std::map<std::array<int, 4>, SpritePtr> cache;
  int w = std::clamp(static_cast<int>(size.x * 0.5f), 8, 1024);
  int h = std::clamp(static_cast<int>(size.y * 0.5f), 8, 1024);
  int rgb = static_cast<int>(fill.r * 255) << 16 | static_cast<int>(fill.g * 255) << 8 |
            static_cast<int>(fill.b * 255);
  SpritePtr& sprite = cache[{w, h, static_cast<int>(radius), rgb}];
  if (sprite) {
    if (paintingPutOff == 0) PaintIfPendingTexture(sprite->texture.get());
    return sprite;
  }
  if (paintingPutOff > 0) {
    sprite = WholeSprite(
        PutOff("Rounded", w, h, [w, h, radius, fill] { return PaintRounded(w, h, radius, fill); }),
        "Rounded");
    return sprite;
  }
  sprite = WholeSprite(PaintRounded(w, h, radius, fill), "Rounded");
  return sprite;
}

SpritePtr BlockIconSprite(FaceMark mark, Color fill) {
  if (paintingPutOff > 0)
    return WholeSprite(PutOff("Icon", kFaceMarkSize, kFaceMarkSize,
                              [mark, fill] { return PaintBlockIcon(mark, fill); }),
                       "Icon");
  return WholeSprite(PaintBlockIcon(mark, fill), "Icon");
}

SpritePtr DotSprite() {
  static const SpritePtr sprite = [] {
    Painter p(64, 64, {1, 1, 1, 0});
    p.Fill([](Vec2 q) { return Circle(q, {0.5f, 0.5f}, 0.3f); }, {1, 1, 1, 1}, 0.15f);
    return WholeSprite(p.Finish("Dot"), "Dot", 64);
  }();
  return sprite;
}

SpritePtr StarSprite() {
  static const SpritePtr sprite = [] {
    Painter p(128, 128, {1, 1, 1, 0});
    Polygon star(StarPoints({0.5f, 0.48f}, 0.46f, 0.2f));
    p.Fill(
        [&](Vec2 q) {
          return star(q + Vec2{0, 0.02f}) - 0.01f;
        },
        {0.6f, 0.35f, 0, 0.35f}, 0.03f);
    p.Fill([&](Vec2 q) { return star(q) - 0.025f; }, {1, 1, 1, 1});
    p.Fill([&](Vec2 q) { return star(q); }, {1, 1, 1, 1});
    return WholeSprite(p.Finish("Star"), "Star", 128);
  }();
  return sprite;
}

SpritePtr GradientSprite(Color bottom, Color middle, Color top) {
  auto t = std::make_shared<Texture>();
  t->name = "Gradient";
  t->width = 2;
  t->height = 256;
  t->rgba.resize(2 * 256 * 4);
  for (int y = 0; y < 256; ++y) {
    float f = static_cast<float>(y) / 255.0f;
    Color c = f < 0.5f ? Lerp(bottom, middle, f * 2) : Lerp(middle, top, f * 2 - 1);
    const float channels[4] = {c.r, c.g, c.b, c.a};
    for (int x = 0; x < 2; ++x)
      for (int k = 0; k < 4; ++k)
        t->rgba[static_cast<size_t>((y * 2 + x) * 4 + k)] =
            static_cast<uint8_t>(std::clamp(channels[k], 0.0f, 1.0f) * 255 + 0.5f);
  }
  t->version = 1;
  return WholeSprite(std::move(t), "Gradient");
}

SpritePtr ArrowSprite(int quarterTurns) {
  static std::map<int, SpritePtr> cache;
  int turns = ((quarterTurns % 4) + 4) % 4;
  SpritePtr& sprite = cache[turns];
  if (sprite) return sprite;
  // Drawn pointing right in a frame turned back by the quarter turns.
  auto turn = [turns](Vec2 q) {
    Vec2 d = q - Vec2{0.5f, 0.5f};
    for (int i = 0; i < turns; ++i) d = {d.y, -d.x};
    return d + Vec2{0.5f, 0.5f};
  };
  Polygon arrow({{0.12f, 0.40f},
                 {0.52f, 0.40f},
                 {0.52f, 0.20f},
                 {0.90f, 0.50f},
                 {0.52f, 0.80f},
                 {0.52f, 0.60f},
                 {0.12f, 0.60f}});
  Painter p(96, 96, {1, 1, 1, 0});
  p.Fill(
      [&](Vec2 q) {
        return arrow(turn(q) + Vec2{0, 0.025f}) - 0.04f;
      },
      {0.05f, 0.1f, 0.25f, 0.3f}, 0.03f);
  p.Fill([&](Vec2 q) { return arrow(turn(q)) - 0.035f; }, {0.16f, 0.22f, 0.40f, 1});
  p.Fill([&](Vec2 q) { return arrow(turn(q)); }, {1, 1, 1, 1});
  sprite = WholeSprite(p.Finish("Arrow"), "Arrow", 96);
  return sprite;
}

SpritePtr BoardDiagramSprite(const BoardDiagram& d) {
  const int cell = 64;
  const int w = d.columns * cell + cell / 2, h = d.rows * cell + cell / 2;
  Painter p(w, h, {1, 1, 1, 0});
  const float unit = static_cast<float>(std::min(w, h));
  const float c = static_cast<float>(cell) / unit, margin = c / 4;
  // Centre of (column, row) in picture units, row 0 at the top.
  auto centre = [&](float column, float row) {
    return Vec2{margin + (column + 0.5f) * c,
                static_cast<float>(h) / unit - margin - (row + 0.5f) * c};
  };
  const Color floorA{0.86f, 0.90f, 0.96f, 1}, floorB{0.78f, 0.84f, 0.93f, 1};
  const Color ink{0.16f, 0.22f, 0.40f, 1};
  for (int row = 0; row < d.rows; ++row)
    for (int column = 0; column < d.columns; ++column) {
      char k = d.cells[row * d.columns + column];
      if (k == ' ') continue;
      Vec2 m = centre(static_cast<float>(column), static_cast<float>(row));
      Vec2 half{c * 0.47f, c * 0.47f};
      p.Fill([&](Vec2 q) { return RoundBox(q, m, half, c * 0.12f); },
             ((row + column) & 1) ? floorB : floorA);
      auto cube = [&](Color fill, float alpha = 1) {
        p.Fill(
            [&](Vec2 q) {
              return RoundBox(q, m + Vec2{0, -c * 0.05f}, half * 0.86f, c * 0.14f);
            },
            {fill.r * 0.7f, fill.g * 0.7f, fill.b * 0.75f, alpha});
        p.Fill(
            [&](Vec2 q) {
              return RoundBox(q, m + Vec2{0, c * 0.02f}, half * 0.84f, c * 0.14f);
            },
            {fill.r, fill.g, fill.b, alpha});
      };
      switch (k) {
        case '#':
          cube({0.62f, 0.52f, 0.46f, 1});
          break;
        case 'P':
          cube({0.24f, 0.56f, 1.0f, 1});
          p.Fill(
              [&](Vec2 q) {
                return Circle(q, m + Vec2{-c * 0.13f, c * 0.08f}, c * 0.06f);
              },
              ink);
          p.Fill([&](Vec2 q) { return Circle(q, m + Vec2{c * 0.13f, c * 0.08f}, c * 0.06f); }, ink);
          break;
        case 'U':
          cube({1.0f, 0.60f, 0.18f, 1});
          p.Fill(
              [&](Vec2 q) {
                return Segment(q, m + Vec2{-c * 0.2f, 0}, m + Vec2{c * 0.2f, 0}, c * 0.05f);
              },
              {1, 1, 1, 1});
          p.Fill(
              [&](Vec2 q) {
                return Segment(q, m + Vec2{0, -c * 0.2f}, m + Vec2{0, c * 0.2f}, c * 0.05f);
              },
              {1, 1, 1, 1});
          break;
        case 'G':
        case 'g': {
          float alpha = k == 'G' ? 0.95f : 0.3f;
          cube({0.70f, 0.62f, 0.95f, 1}, alpha);
          p.Fill(
              [&](Vec2 q) {
                return Circle(q, m + Vec2{-c * 0.12f, c * 0.06f}, c * 0.05f);
              },
              {ink.r, ink.g, ink.b, alpha});
          p.Fill(
              [&](Vec2 q) {
                return Circle(q, m + Vec2{c * 0.12f, c * 0.06f}, c * 0.05f);
              },
              {ink.r, ink.g, ink.b, alpha});
          break;
        }
        case 'K':
          cube({1.0f, 0.80f, 0.16f, 1});
          p.Fill(
              [&](Vec2 q) {
                return std::abs(Circle(q, m + Vec2{-c * 0.1f, 0}, c * 0.1f)) - c * 0.04f;
              },
              ink);
          p.Fill([&](Vec2 q) { return Segment(q, m, m + Vec2{c * 0.24f, 0}, c * 0.04f); }, ink);
          break;
        case 'H':
          p.Fill([&](Vec2 q) { return Circle(q, m, c * 0.3f); }, {0.55f, 0.45f, 0.30f, 1});
          p.Fill([&](Vec2 q) { return Circle(q, m + Vec2{0, c * 0.06f}, c * 0.08f); }, ink);
          p.Fill(
              [&](Vec2 q) {
                return Segment(q, m + Vec2{0, c * 0.06f}, m + Vec2{0, -c * 0.14f}, c * 0.035f);
              },
              ink);
          break;
        case 'O': {
          p.Fill([&](Vec2 q) { return RoundBox(q, m, half * 0.9f, c * 0.1f); },
                 {0.35f, 0.78f, 0.45f, 1});
          Polygon star(StarPoints(m, c * 0.3f, c * 0.13f));
          p.Fill([&](Vec2 q) { return star(q); }, {1, 1, 1, 1});
          break;
        }
        case 'X':
          p.Fill([&](Vec2 q) { return RoundBox(q, m, half * 0.9f, c * 0.1f); },
                 {0.92f, 0.32f, 0.30f, 1});
          p.Fill(
              [&](Vec2 q) {
                return Segment(q, m + Vec2{-c * 0.2f, -c * 0.2f}, m + Vec2{c * 0.2f, c * 0.2f},
                               c * 0.06f);
              },
              {1, 1, 1, 1});
          p.Fill(
              [&](Vec2 q) {
                return Segment(q, m + Vec2{-c * 0.2f, c * 0.2f}, m + Vec2{c * 0.2f, -c * 0.2f},
                               c * 0.06f);
              },
              {1, 1, 1, 1});
          break;
        default:
          break;
      }
    }
  // Swipe arrows over the board: a shaft and a head, white with a dark rim.
  for (const DiagramArrow& a : d.arrows) {
    Vec2 from = centre(static_cast<float>(a.fromColumn), static_cast<float>(a.fromRow));
    Vec2 to = centre(static_cast<float>(a.toColumn), static_cast<float>(a.toRow));
    Vec2 dir = to - from;
    float length = dir.Length();
    if (length <= 0) continue;
    dir = dir * (1 / length);
    Vec2 side{-dir.y, dir.x};
    Vec2 tip = to, base = to - dir * (c * 0.35f);
    Polygon head({tip, base + side * (c * 0.24f), base - side * (c * 0.24f)});
    auto shape = [&](Vec2 q) { return std::min(Segment(q, from, base, c * 0.07f), head(q)); };
    p.Fill([&](Vec2 q) { return shape(q) - c * 0.05f; }, ink);
    p.Fill([&](Vec2 q) { return shape(q); }, {1, 0.93f, 0.35f, 1});
  }
  return WholeSprite(p.Finish("Diagram"), "Diagram", static_cast<float>(cell));
}

SpritePtr WipeFrameSprite(int frame) {
  static std::map<int, SpritePtr> cache;
  int f = std::clamp(frame, 0, 5);
  SpritePtr& sprite = cache[f];
  if (sprite) return sprite;
  Painter p(128, 128, {1, 1, 1, 0});
  const Vec2 m{0.5f, 0.5f};
  float open = 0.12f + 0.06f * static_cast<float>(f);
  // A warm ring round an opening that widens; from the third frame on, rays burst out.
  p.Fill([&](Vec2 q) { return Circle(q, m, open + 0.1f); }, {1, 0.85f, 0.3f, 0.9f}, 0.02f);
  if (f >= 2) {
    Polygon star(
        StarPoints(m, std::min(0.49f, open + 0.1f + 0.05f * static_cast<float>(f - 1)), open));
    p.Fill([&](Vec2 q) { return star(q); }, {1, 0.95f, 0.55f, 1});
  }
  p.Fill([&](Vec2 q) { return Circle(q, m, open); }, {1, 1, 1, 1});
  sprite = WholeSprite(p.Finish("Wipe" + std::to_string(f)), "Wipe" + std::to_string(f), 128);
  return sprite;
}

SpritePtr TreeSprite(Color leaf) {
  Painter p(64, 96, {1, 1, 1, 0});
  // Picture units span the width (64 pixels): the picture is 1 wide and 1.5 tall.
  p.Fill(
      [](Vec2 q) {
        return RoundBox(q, {0.5f, 0.3f}, {0.07f, 0.28f}, 0.03f);
      },
      {0.50f, 0.34f, 0.22f, 1});
  p.Fill(
      [&](Vec2 q) {
        return std::min(Circle(q, {0.5f, 0.95f}, 0.36f), Circle(q, {0.32f, 0.78f}, 0.22f));
      },
      {leaf.r * 0.75f, leaf.g * 0.75f, leaf.b * 0.75f, 1});
  p.Fill([&](Vec2 q) { return Circle(q, {0.5f, 1.0f}, 0.32f); }, leaf);
  p.Fill([](Vec2 q) { return Circle(q, {0.4f, 1.1f}, 0.09f); }, {1, 1, 1, 0.35f}, 0.04f);
  SpritePtr sprite = WholeSprite(p.Finish("Tree"), "Tree", 64);
  auto pivoted = std::make_shared<Sprite>(*sprite);
  pivoted->pivot = {0.5f, 0.0f};  // stands on its foot
  return pivoted;
}

TexturePtr WaveTexture() {
  static const TexturePtr texture = [] {
    Painter p(128, 128, {1, 1, 1, 1});
    // Crests that meet across every edge, so the strip repeats without a seam.
    for (int row = 0; row < 4; ++row)
      for (int i = -1; i <= 2; ++i) {
        float y = (static_cast<float>(row) + 0.5f) / 4;
        float x = (static_cast<float>(i) + (row % 2) * 0.5f) / 2;
        p.Fill(
            [=](Vec2 q) {
              return std::abs(Circle(q, {x + 0.25f, y - 0.1f}, 0.14f)) - 0.012f +
                     std::max(0.0f, (y - 0.06f) - q.y) * 4;
            },
            {0.72f, 0.85f, 1, 1});
      }
    return p.Finish("Waves");
  }();
  return texture;
}

}  // namespace qt
