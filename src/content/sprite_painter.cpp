#include "content/sprite_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/font.h"

namespace qt {
namespace {

// Signed distances in picture units (the picture spans 0..1 on its shorter side); negative
// inside.
using Shape = std::function<float(Vec2)>;

float Circle(Vec2 p, Vec2 c, float r) { return (p - c).Length() - r; }

float RoundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
  Vec2 d{std::abs(p.x - c.x) - half.x + r, std::abs(p.y - c.y) - half.y + r};
  Vec2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
  return outside.Length() + std::min(std::max(d.x, d.y), 0.0f) - r;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
  return (pa - ba * h).Length() - halfWidth;
}

// A closed polygon, by the even-odd rule.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    d = std::min(d, Segment(p, v[j], v[i], 0));
    if (((v[i].y > p.y) != (v[j].y > p.y)) &&
        p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner) {
  std::vector<Vec2> v;
  for (int i = 0; i < 10; ++i) {
    float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
    float r = i % 2 == 0 ? outer : inner;
    v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
  }
  return v;
}

class Painter {
 public:
  Painter(int width, int height, Color background)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), background) {}

  // Covers the shape with `color`, blended over what is there; `soft` widens the edge (in
  // picture units) for glows and shadows.
  void Fill(const Shape& shape, Color color, float soft = 0) {
    float unit = static_cast<float>(std::min(width_, height_));
    float edge = 1.0f / unit + soft;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        Vec2 p{(static_cast<float>(x) + 0.5f) / unit, (static_cast<float>(y) + 0.5f) / unit};
        float d = shape(p);
        float coverage = std::clamp(0.5f - d / (2 * edge), 0.0f, 1.0f);
        if (coverage <= 0) continue;
        Color& dst = pixels_[static_cast<size_t>(y * width_ + x)];
        float a = color.a * coverage;
        float outA = a + dst.a * (1 - a);
        if (outA <= 0) continue;
        dst.r = (color.r * a + dst.r * dst.a * (1 - a)) / outA;
        dst.g = (color.g * a + dst.g * dst.a * (1 - a)) / outA;
        dst.b = (color.b * a + dst.b * dst.a * (1 - a)) / outA;
        dst.a = outA;
      }
  }
  float Aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }

  TexturePtr Finish(std::string name) const {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->width = width_;
    t->height = height_;
    t->rgba.resize(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
      const Color& c = pixels_[i];
      const float channels[4] = {c.r, c.g, c.b, c.a};
      for (size_t k = 0; k < 4; ++k)
        t->rgba[i * 4 + k] = static_cast<uint8_t>(std::clamp(channels[k], 0.0f, 1.0f) * 255 + 0.5f);
    }
    t->version = 1;
    return t;
  }

 private:
  int width_, height_;
  std::vector<Color> pixels_;  // rows bottom up
};

SpritePtr WholeSprite(TexturePtr texture, std::string name, float pixelsPerUnit = 100) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->pixels = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
  s->texture = std::move(texture);
  s->pixelsPerUnit = pixelsPerUnit;
  return s;
}

constexpr Color kInk{0.55f, 0.55f, 0.58f, 1};      // a mark printed on a block
constexpr Color kDeepInk{0.30f, 0.30f, 0.34f, 1};  // a mark that must read at a glance
constexpr Color kGlint{1, 1, 1, 1};

TexturePtr PaintFaceMark(FaceMark mark) {
  const int size = 128;
  Painter p(size, size, {1, 1, 1, 1});
  const Vec2 c{0.5f, 0.5f};
  // Every face gets a soft inner border, so that neighbouring cubes read as separate tiles.
  auto border = [](Vec2 q) {
    return -RoundBox(q, {0.5f, 0.5f}, {0.44f, 0.44f}, 0.12f);
  };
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
      p.Fill([&](Vec2 q) {
        return std::min(RoundBox(q, c, {0.26f, 0.075f}, 0.06f), RoundBox(q, c, {0.075f, 0.26f}, 0.06f));
      }, kInk);
      break;
    case FaceMark::Ghost:
      // A friendly face: two eyes with glints, and a small round mouth.
      for (float x : {0.36f, 0.64f}) {
        p.Fill([&](Vec2 q) { return Circle({q.x, (q.y - 0.56f) * 0.75f + 0.56f}, {x, 0.56f}, 0.09f); }, kDeepInk);
        p.Fill([&](Vec2 q) { return Circle(q, {x + 0.03f, 0.6f}, 0.03f); }, kGlint);
      }
      p.Fill([&](Vec2 q) { return Circle(q, {0.5f, 0.34f}, 0.05f); }, kDeepInk);
      break;
    case FaceMark::Key:
      p.Fill(border, {0.88f, 0.88f, 0.88f, 1}, 0.02f);
      p.Fill([&](Vec2 q) {
        float bow = std::abs(Circle(q, {0.3f, 0.5f}, 0.14f)) - 0.055f;
        float shaft = RoundBox(q, {0.56f, 0.5f}, {0.22f, 0.05f}, 0.03f);
        float tooth1 = RoundBox(q, {0.70f, 0.40f}, {0.035f, 0.09f}, 0.02f);
        float tooth2 = RoundBox(q, {0.61f, 0.42f}, {0.03f, 0.07f}, 0.02f);
        return std::min({bow, shaft, tooth1, tooth2});
      }, kDeepInk);
      break;
    case FaceMark::Keyhole:
      p.Fill([&](Vec2 q) { return RoundBox(q, c, {0.3f, 0.36f}, 0.1f); }, {0.95f, 0.8f, 0.3f, 1});
      p.Fill([&](Vec2 q) {
        float head = Circle(q, {0.5f, 0.6f}, 0.11f);
        float foot = Polygon(q, {{0.44f, 0.58f}, {0.56f, 0.58f}, {0.6f, 0.3f}, {0.4f, 0.3f}});
        return std::min(head, foot);
      }, {0.12f, 0.08f, 0.18f, 1});
      break;
    case FaceMark::Cross:
      p.Fill(border, {0.9f, 0.9f, 0.9f, 1}, 0.02f);
      p.Fill([&](Vec2 q) {
        return std::min(Segment(q, {0.28f, 0.28f}, {0.72f, 0.72f}, 0.075f),
                        Segment(q, {0.28f, 0.72f}, {0.72f, 0.28f}, 0.075f));
      }, {1, 1, 1, 1});
      p.Fill([&](Vec2 q) {
        return std::min(Segment(q, {0.28f, 0.28f}, {0.72f, 0.72f}, 0.045f),
                        Segment(q, {0.28f, 0.72f}, {0.72f, 0.28f}, 0.045f));
      }, kDeepInk);
      break;
    case FaceMark::Star: {
      std::vector<Vec2> star = StarPoints(c, 0.34f, 0.15f);
      p.Fill(border, {0.9f, 0.9f, 0.9f, 1}, 0.02f);
      p.Fill([&](Vec2 q) { return Polygon(q, star) - 0.03f; }, {1, 1, 1, 1});
      p.Fill([&](Vec2 q) { return Polygon(q, star); }, {1.0f, 0.92f, 0.45f, 1});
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
      p.Fill([&](Vec2 q) { return -RoundBox(q, c, {0.46f, 0.46f}, 0.04f); }, {0.7f, 0.7f, 0.7f, 1}, 0.01f);
      std::vector<Vec2> star = StarPoints({0.5f, 0.62f}, 0.16f, 0.07f);
      p.Fill([&](Vec2 q) { return Polygon(q, star); }, {1.0f, 0.95f, 0.6f, 1});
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
        return std::min(Segment(q, {0.22f, 0.22f}, {0.78f, 0.78f}, w),
                        Segment(q, {0.22f, 0.78f}, {0.78f, 0.22f}, w));
      };
    };
    p.Fill(cross(0.13f), {0, 0, 0, 0.35f}, 0.04f);  // soft shadow on the floor
    p.Fill(cross(0.11f), {0.35f, 0.05f, 0.05f, 1});
    p.Fill(cross(0.075f), {1, 1, 1, 1});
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
    auto field = [&, scale](Vec2 q, Vec2 shift) {
      // q is in picture units (of the shorter side, w); to pixels, then to bake pixels.
      float px = q.x * static_cast<float>(w) - shift.x, py = q.y * static_cast<float>(w) - shift.y;
      float bx = (px - cx) / scale + gx, by = (py - cy) / scale + gy;
      float ax = g->atlas.x + (bx - g->box.x), ay = g->atlas.y + (by - g->box.y);
      int ix = static_cast<int>(std::floor(ax)), iy = static_cast<int>(std::floor(ay));
      float fx = ax - static_cast<float>(ix), fy = ay - static_cast<float>(iy);
      auto at = [&](int x, int y) {
        bool inside = x >= g->atlas.x && y >= g->atlas.y && x < g->atlas.x + g->atlas.width &&
                      y < g->atlas.y + g->atlas.height;
        return inside ? static_cast<float>(font.FieldAt(x, y)) : 0.0f;
      };
      float v = (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) +
                (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
      // Field units to picture units: the field falls by kEdgeValue over Spread bake pixels.
      float bakeDistance = (static_cast<float>(Font::kEdgeValue) - v) / static_cast<float>(Font::kEdgeValue) * font.Spread();
      return bakeDistance * scale / static_cast<float>(w);
    };
    p.Fill([&](Vec2 q) { return field(q, {2, -4}) - 0.07f; }, {0.05f, 0.08f, 0.2f, 0.35f}, 0.03f);
    p.Fill([&](Vec2 q) { return field(q, {0, 0}) - 0.055f; }, {0.13f, 0.18f, 0.36f, 1});
    p.Fill([&](Vec2 q) { return field(q, {0, 0}); }, {1, 1, 1, 1});
  }
  sprite = WholeSprite(p.Finish("Digit" + std::to_string(digit)), "Digit" + std::to_string(digit));
  return sprite;
}

SpritePtr RoundedSprite(Vec2 size, float radius, Color fill) {
  static std::map<std::array<int, 4>, SpritePtr> cache;
  int w = std::clamp(static_cast<int>(size.x * 0.5f), 8, 1024);
  int h = std::clamp(static_cast<int>(size.y * 0.5f), 8, 1024);
  int rgb = static_cast<int>(fill.r * 255) << 16 | static_cast<int>(fill.g * 255) << 8 |
            static_cast<int>(fill.b * 255);
  SpritePtr& sprite = cache[{w, h, static_cast<int>(radius), rgb}];
  if (sprite) return sprite;
  Painter p(w, h, {1, 1, 1, 0});
  float unit = static_cast<float>(std::min(w, h));
  Vec2 extent{static_cast<float>(w) / unit, static_cast<float>(h) / unit};
  float r = std::min(radius * 0.5f / unit, 0.5f);
  Vec2 centre = extent * 0.5f;
  Vec2 half = extent * 0.5f - Vec2{0.02f, 0.02f};
  // A lower lip, the face, and a faint highlight along the top.
  p.Fill([&](Vec2 q) { return RoundBox(q, centre, half, r); },
         {fill.r * 0.72f, fill.g * 0.74f, fill.b * 0.80f, 1});
  p.Fill([&](Vec2 q) { return RoundBox(q, centre + Vec2{0, 0.035f}, half - Vec2{0, 0.035f}, r); },
         {fill.r, fill.g, fill.b, 1});
  p.Fill([&](Vec2 q) {
    return std::max(RoundBox(q, centre + Vec2{0, 0.035f}, half - Vec2{0.04f, 0.07f}, r * 0.8f),
                    centre.y + 0.05f - q.y);
  }, {1, 1, 1, 0.0f});
  sprite = WholeSprite(p.Finish("Rounded"), "Rounded");
  return sprite;
}

SpritePtr BlockIconSprite(FaceMark mark, Color fill) {
  const Texture& face = *FaceMarkTexture(mark);
  Painter p(face.width, face.height, {1, 1, 1, 0});
  p.Fill([](Vec2 q) { return RoundBox(q, {0.5f, 0.5f}, {0.48f, 0.48f}, 0.16f); }, {1, 1, 1, 1});
  TexturePtr tile = p.Finish("Icon");
  auto t = std::make_shared<Texture>(*tile);
  // The face's mark, tinted by the block colour, inside the rounded tile's shape.
  for (size_t i = 0; i + 3 < t->rgba.size(); i += 4) {
    const float channels[3] = {fill.r, fill.g, fill.b};
    for (size_t k = 0; k < 3; ++k)
      t->rgba[i + k] = static_cast<uint8_t>(static_cast<float>(face.rgba[i + k]) * channels[k]);
  }
  return WholeSprite(std::move(t), "Icon");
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
    std::vector<Vec2> star = StarPoints({0.5f, 0.48f}, 0.46f, 0.2f);
    p.Fill([&](Vec2 q) { return Polygon(q + Vec2{0, 0.02f}, star) - 0.01f; }, {0.6f, 0.35f, 0, 0.35f}, 0.03f);
    p.Fill([&](Vec2 q) { return Polygon(q, star) - 0.025f; }, {1, 1, 1, 1});
    p.Fill([&](Vec2 q) { return Polygon(q, star); }, {1, 1, 1, 1});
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

}  // namespace qt
