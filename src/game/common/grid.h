// Grid positions, the rounding rule and the board directions.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "puzzle/block_kind.h"

namespace qt {

// One unit cell of the board.
struct GridPosition {
  int32_t x = 0, y = 0, z = 0;

  friend constexpr GridPosition operator+(GridPosition a, GridPosition b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr GridPosition operator-(GridPosition a, GridPosition b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr bool operator==(GridPosition, GridPosition) = default;
  constexpr Vec3 ToVector() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
};

namespace dir {
inline constexpr GridPosition kForward{0, 0, 1};
inline constexpr GridPosition kBack{0, 0, -1};
inline constexpr GridPosition kRight{1, 0, 0};
inline constexpr GridPosition kLeft{-1, 0, 0};
inline constexpr GridPosition kUp{0, 1, 0};
inline constexpr GridPosition kDown{0, -1, 0};
}  // namespace dir

// The kind of a board block: the stage files' kinds, with the same names and stored values.
using BlockType = puzzle::BlockKind;

}  // namespace qt
