// The painter that the game's pictures are made with: shapes as signed distance functions in
// picture units (the picture spans 0..1 on its shorter side, negative inside), filled
// anti-aliased over a picture of colours, and turned into textures and sprites.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/math.h"

namespace qt::paint {

// Signed distances in picture units (the picture spans 0..1 on its shorter side); negative
// inside.
using Shape = std::function<float(Vec2)>;

inline float Circle(Vec2 p, Vec2 c, float r) { return (p - c).Length() - r; }

inline float RoundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
  Vec2 d{std::abs(p.x - c.x) - half.x + r, std::abs(p.y - c.y) - half.y + r};
  Vec2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
  return outside.Length() + std::min(std::max(d.x, d.y), 0.0f) - r;
}

inline float SegmentDistance2(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
  Vec2 d = pa - ba * h;
  return d.x * d.x + d.y * d.y;
}

inline float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  return std::sqrt(SegmentDistance2(p, a, b)) - halfWidth;
}

// A closed polygon, by the even-odd rule, its edges worked out once for the many pixels that
// ask.
class Polygon {
 public:
  explicit Polygon(const std::vector<Vec2>& v) {
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      Edge e;
      e.a = v[i];
      e.b = v[j];
      e.ab = v[j] - v[i];
      e.inverse = 1 / (e.ab.x * e.ab.x + e.ab.y * e.ab.y);
      e.slope = e.ab.y != 0 ? e.ab.x / e.ab.y : 0;
      edges_.push_back(e);
    }
  }

  float operator()(Vec2 p) const {
    float d2 = 1e18f;
    bool inside = false;
    for (const Edge& e : edges_) {
      Vec2 pa = p - e.a;
      float h = std::clamp((pa.x * e.ab.x + pa.y * e.ab.y) * e.inverse, 0.0f, 1.0f);
      Vec2 d = pa - e.ab * h;
      d2 = std::min(d2, d.x * d.x + d.y * d.y);
      if ((e.a.y > p.y) != (e.b.y > p.y) && p.x < e.slope * pa.y + e.a.x) inside = !inside;
    }
    float d = std::sqrt(d2);  // one root: the nearest edge is the same before and after it
    return inside ? -d : d;
  }

 private:
  struct Edge {
    Vec2 a, b, ab;
    float inverse, slope;
  };
  std::vector<Edge> edges_;
};

inline std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner) {
  std::vector<Vec2> v;
  for (int i = 0; i < 10; ++i) {
    float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
    float r = i % 2 == 0 ? outer : inner;
    v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
  }
  return v;
}

inline uint8_t ToByte(float v) {
  int byte = static_cast<int>(v * 255 + 0.5f);
  return static_cast<uint8_t>(byte < 0 ? 0 : byte > 255 ? 255 : byte);
}

class Painter {
 public:
  Painter(int width, int height, Color background)
      : Painter(width, height, background, 0, 0, static_cast<float>(std::min(width, height))) {}
  // Only the part of a larger picture (`unit` pixels to its shorter side) that starts at pixel
  // `origin`.
  Painter(int width, int height, Color background, int originX, int originY, float unit)
      : width_(width),
        height_(height),
        pixels_(static_cast<size_t>(width * height), background),
        unit_(unit) {
    // Pixel centres in picture units, the same for every fill.
    for (int x = 0; x < width; ++x) xs_.push_back((static_cast<float>(x + originX) + 0.5f) / unit);
    for (int y = 0; y < height; ++y) ys_.push_back((static_cast<float>(y + originY) + 0.5f) / unit);
  }

  // Covers the shape with `color`, blended over what is there; `soft` widens the edge (in
  // picture units) for glows and shadows.
  void Fill(const Shape& shape, Color color, float soft = 0) {
    if (color.a <= 0) return;  // blending nothing over a pixel keeps it
    Pass pass{shape, color, unit_, 1.0f / unit_ + soft};
    for (int y = 0; y < height_; y += kBlock)
      for (int x = 0; x < width_; x += kBlock) FillBlock(pass, x, y, kBlock);
  }
  const Color& At(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
  // How much of a pixel a shape covers whose distance there is d, with an edge `edge` wide.
  static float Coverage(float d, float edge) {
    return std::clamp(0.5f - d / (2 * edge), 0.0f, 1.0f);
  }
  // Blends `color` over pixel (x, y) where it covers `coverage` (0..1) of the pixel.
  void Blend(int x, int y, Color color, float coverage) {
    Color& dst = pixels_[static_cast<size_t>(y * width_ + x)];
    float a = color.a * coverage;
    if (a >= 1) {
      dst = color;
      return;
    }
    float outA = a + dst.a * (1 - a);
    if (outA <= 0) return;
    dst.r = (color.r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (color.g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (color.b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
  }

  float Aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
  TexturePtr Finish(std::string name) const {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->width = width_;
    t->height = height_;
    t->rgba.resize(pixels_.size() * 4);
    // Colour is four floats in channel order, so the pixels convert as one run of channels.
    static_assert(sizeof(Color) == 4 * sizeof(float));
    const float* channels = &pixels_.data()->r;
    uint8_t* out = t->rgba.data();
    for (size_t i = 0, n = t->rgba.size(); i < n; ++i) out[i] = ToByte(channels[i]);
    t->version = 1;
    return t;
  }

 private:
  // Shapes are distances (or, like the brick's joints, change no faster than one): across a
  // block they change by at most the block's half diagonal, so one sample in a block shows
  // whether the whole block is outside the shape's edge, inside it, or needs its pixels sampled
  // one by one. The slope has a little room for rounding.
  static constexpr int kBlock = 32;
  static constexpr float kSlope = 1.05f;
  struct Pass {
    const Shape& shape;
    Color color;
    float unit, edge;
  };

  void FillBlock(const Pass& pass, int x0, int y0, int size) {
    int x1 = std::min(x0 + size, width_), y1 = std::min(y0 + size, height_);
    if (size > 2) {
      // Sampled at a pixel's centre, like every other sample, no farther than half the block
      // from any pixel of it.
      int cx = std::min(x0 + size / 2, x1 - 1), cy = std::min(y0 + size / 2, y1 - 1);
      float d = pass.shape({xs_[static_cast<size_t>(cx)], ys_[static_cast<size_t>(cy)]});
      float reach = kSlope * static_cast<float>(size) * 0.5f * 1.4143f / pass.unit;
      if (d - reach >= pass.edge) return;  // nothing of the block is covered
      if (d + reach <= -pass.edge) {
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) Blend(x, y, pass.color, 1);
        return;
      }
      int h = size / 2;
      FillBlock(pass, x0, y0, h);
      if (x0 + h < x1) FillBlock(pass, x0 + h, y0, h);
      if (y0 + h < y1) FillBlock(pass, x0, y0 + h, h);
      if (x0 + h < x1 && y0 + h < y1) FillBlock(pass, x0 + h, y0 + h, h);
      return;
    }
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Vec2 p{xs_[static_cast<size_t>(x)], ys_[static_cast<size_t>(y)]};
        float d = pass.shape(p);
        float coverage = Coverage(d, pass.edge);
        if (coverage > 0) Blend(x, y, pass.color, coverage);
      }
  }

  int width_, height_;
  std::vector<Color> pixels_;  // rows bottom up
  float unit_;
  std::vector<float> xs_, ys_;
};

// A picture whose columns [columns[0], columns[1]) all equal column columns[0] and whose rows
// [rows[0], rows[1]) all equal row rows[0]: only the four corner parts, each with that first
// column or row, are painted, and the texture is assembled from them.
inline SpritePtr WholeSprite(TexturePtr texture, std::string name, float pixelsPerUnit = 100) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->pixels = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
  s->texture = std::move(texture);
  s->pixelsPerUnit = pixelsPerUnit;
  return s;
}

}  // namespace qt::paint
