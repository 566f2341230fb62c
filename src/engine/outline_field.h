// A signed distance field of a filled outline (a glyph's contours), in time proportional to the
// outline's length times the field's reach instead of pixels times edges: each edge only visits
// the pixels it can be nearest to, and the inside is found by one scanline pass.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace qt {

class Outline {
 public:
  // Curves are cut into straight pieces no farther than this from the curve, in pixels.
  static constexpr float kFlatness = 0.02f;

  // Starts a new contour; the last one is closed back to its start.
  void MoveTo(Vec2 p);
  void LineTo(Vec2 p);
  void QuadTo(Vec2 control, Vec2 end);
  void CubicTo(Vec2 control1, Vec2 control2, Vec2 end);
  void Close();

  struct Edge {
    Vec2 a, b;
  };
  // Every contour closed, curves already cut into lines.
  const std::vector<Edge>& Edges();

 private:
  std::vector<Edge> edges_;
  Vec2 start_, pen_;
  bool open_ = false;
};

// How the field maps distance to bytes: edgeValue on the outline, rising by perPixel for each
// pixel inside and falling by it outside, clamped to 0..255 and truncated, so that a value
// reads back as edgeValue + perPixel * (signed distance) like a field sampled exactly.
struct FieldDesc {
  int width = 0, height = 0;
  int edgeValue = 128;
  float perPixel = 32;
};

// Pixel (x, y) is sampled at its centre (x + 0.5, y + 0.5) in the outline's coordinates and
// stored at out[y * width + x]. Inside is the non-zero winding rule's inside.
std::vector<uint8_t> BakeDistanceField(Outline& outline, const FieldDesc& desc);

}  // namespace qt
