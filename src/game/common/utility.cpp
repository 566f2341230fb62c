/*
 * Turns world positions into integer grid cells, axis by axis.
 */
#include "game/common/utility.h"

#include <cmath>

namespace qt {

GridPosition Utility::ToGridPosition(Vec3 v) {
  auto r = [](float c) { return static_cast<int32_t>(RoundHalfEven(static_cast<double>(c))); };
  return {r(v.x), r(v.y), r(v.z)};
}

GridPosition Utility::FloorToGridPosition(Vec3 v) {
  // The cast alone would truncate -0.5 to 0; floor gives -1.
  auto f = [](float c) { return static_cast<int32_t>(std::floor(c)); };
  return {f(v.x), f(v.y), f(v.z)};
}

}  // namespace qt
