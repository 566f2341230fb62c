/*
 * Turns a short list of colours into a gradient: CoordinateAt maps a screen point to a coordinate
 * from 0 to 1, and Evaluate maps that coordinate to a colour. Baked keeps Evaluate's results in a
 * one-row texture and rebuilds it only when the hash from Stamp changes. Direction, center and
 * radius are not hashed, because they shape the coordinate and not the strip.
 */
#include "engine/camera_gradient.h"

#include <algorithm>
#include <cstring>

namespace qt {

void CameraGradient::SetColors(std::initializer_list<Color> list) {
  colorCount = 0;
  for (Color c : list) {
    if (colorCount == kMaxColors) break;
    colors[static_cast<size_t>(colorCount++)] = c;
  }
  usePositions = false;
}

Color CameraGradient::Evaluate(float t) const {
  // The clamp keeps the array indices below in range, and the early returns leave at least two
  // colours for the division by count - 1.
  int count = std::clamp(colorCount, 0, kMaxColors);
  if (count == 0) return {0, 0, 0, 1};
  if (count == 1) return colors[0];
  t = std::clamp(t, 0.0f, 1.0f);
  auto at = [&](int i) {
    return usePositions ? positions[static_cast<size_t>(i)]
                        : static_cast<float>(i) / static_cast<float>(count - 1);
  };
  if (t <= at(0)) return colors[0];
  for (int i = 1; i < count; ++i) {
    float a = at(i - 1), b = at(i);
    if (t <= b) {
      // t is already above a here. With stops at 0.2 and 0.6, t = 0.3 gives f = 0.25.
      float f = b > a ? (t - a) / (b - a) : 1.0f;
      return Lerp(colors[static_cast<size_t>(i - 1)], colors[static_cast<size_t>(i)], f);
    }
  }
  // Reached when the last position lies below t: the last colour fills the rest.
  return colors[static_cast<size_t>(count - 1)];
}

float CameraGradient::CoordinateAt(Vec2 p, float aspect) const {
  switch (direction) {
    case Direction::Horizontal:
      return std::clamp(p.x, 0.0f, 1.0f);
    case Direction::Vertical:
      return std::clamp(p.y, 0.0f, 1.0f);
    case Direction::Radial: {
      // Distances are measured in screen heights, so the rings stay round on any screen.
      Vec2 d{(p.x - center.x) * aspect, p.y - center.y};
      // A radius of zero or less gives coordinate 1 everywhere instead of a division by it.
      return radius > 0 ? std::clamp(d.Length() / radius, 0.0f, 1.0f) : 1.0f;
    }
  }
  return 0;
}

uint32_t CameraGradient::Stamp() const {
  // A cheap fingerprint of everything the baked strip depends on.
  uint32_t h = 2166136261u;
  auto mix = [&](const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 16777619u;
  };
  mix(colors.data(), sizeof(colors));
  mix(positions.data(), sizeof(positions));
  mix(&colorCount, sizeof(colorCount));
  mix(&usePositions, sizeof(usePositions));
  mix(&bakeSize, sizeof(bakeSize));
  // The low bit keeps the stamp different from bakedStamp_'s initial 0.
  return h | 1u;
}

const TexturePtr& CameraGradient::Baked() const {
  uint32_t stamp = Stamp();
  if (baked_ && bakedStamp_ == stamp) return baked_;
  // At least two texels, so that size - 1 below is not zero.
  int size = std::clamp(bakeSize, 2, 4096);
  auto texture = std::make_shared<Texture>();
  texture->name = "CameraGradient";
  texture->width = size;
  texture->height = 1;
  texture->rgba.resize(static_cast<size_t>(size) * 4);
  for (int i = 0; i < size; ++i) {
    Color c = Evaluate(static_cast<float>(i) / static_cast<float>(size - 1));
    const float channels[4] = {c.r, c.g, c.b, c.a};
    for (int k = 0; k < 4; ++k)
      texture->rgba[static_cast<size_t>(i) * 4 + static_cast<size_t>(k)] =
          static_cast<uint8_t>(std::clamp(channels[k], 0.0f, 1.0f) * 255.0f + 0.5f);
  }
  texture->version = stamp;
  baked_ = std::move(texture);
  bakedStamp_ = stamp;
  return baked_;
}

}  // namespace qt
