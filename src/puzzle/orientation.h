// The 24 whole-turn rotations a cube can take, numbered, and how a roll turns one into another.
// Only reported (which way the root cube's up and forward face): no rule reads it.
#pragma once

#include <array>
#include <cstdint>

#include "puzzle/cell.h"
#include "puzzle/swipe.h"

namespace qt::puzzle {

// One of the 24 whole-turn rotations, as an index into Orientations(). 0 is the identity.
using OrientationId = uint8_t;
inline constexpr int kOrientationCount = 24;

// A rotation by its images of the local right, up and forward axes.
struct Orientation {
  Cell right{1, 0, 0};
  Cell up{0, 1, 0};
  Cell forward{0, 0, 1};

  Cell Apply(Cell local) const {
    return {local.x * right.x + local.y * up.x + local.z * forward.x,
            local.x * right.y + local.y * up.y + local.z * forward.y,
            local.x * right.z + local.y * up.z + local.z * forward.z};
  }
  Cell Inverse(Cell world) const {
    return {right.x * world.x + right.y * world.y + right.z * world.z,
            up.x * world.x + up.y * world.y + up.z * world.z,
            forward.x * world.x + forward.y * world.y + forward.z * world.z};
  }

  friend bool operator==(const Orientation&, const Orientation&) = default;
};

const std::array<Orientation, kOrientationCount>& Orientations();
// The orientation after a quarter roll towards `swipe` (a turn of the world about the edge).
OrientationId Rolled(OrientationId from, Swipe swipe);

}  // namespace qt::puzzle
