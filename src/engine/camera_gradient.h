// A full-screen gradient drawn behind everything a camera sees: the sky of a scene. Placed on
// a camera's object by scene data; the renderer draws it instead of the camera's plain
// background colour. Nothing else talks to it.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "engine/assets.h"
#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class CameraGradient : public ComponentOf<CameraGradient> {
 public:
  static constexpr int kMaxColors = 6;
  // Horizontal runs from the screen's left edge to its right, Vertical from the bottom to the
  // top, Radial from `center` outwards to `radius`.
  enum class Direction { Horizontal, Vertical, Radial };

  Direction direction = Direction::Vertical;
  // The first `colorCount` colours, spread evenly along the gradient unless `positions` (0..1,
  // increasing) says where each one sits.
  std::array<Color, kMaxColors> colors{};
  std::array<float, kMaxColors> positions{};
  int colorCount = 2;
  bool usePositions = false;
  Vec2 center{0.5f, 0.5f};  // radial: in screen fractions
  float radius = 0.75f;     // radial: in screen heights
  // Baked: the renderer draws the gradient from a texture made once (Bake), instead of working
  // it out for every pixel.
  bool bakeToTexture = false;
  int bakeSize = 256;  // texels along the gradient

  // Sets the colours, evenly spread (at most kMaxColors are kept).
  void SetColors(std::initializer_list<Color> list);

  // The colour at gradient coordinate t (0 = first colour, 1 = last), clamped.
  Color Evaluate(float t) const;
  // The gradient coordinate of a screen point given in fractions of the screen (0..1 each,
  // origin bottom-left) on a screen of `aspect` = width / height.
  float CoordinateAt(Vec2 screenFraction, float aspect) const;
  // The baked texture: a strip of `bakeSize` texels along the gradient coordinate, which the
  // renderer samples at CoordinateAt. Made on first call and again after the colours change.
  const TexturePtr& Baked() const;

 private:
  mutable TexturePtr baked_;
  mutable uint32_t bakedStamp_ = 0;
  uint32_t Stamp() const;
};

}  // namespace qt
