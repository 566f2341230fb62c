// One unit cell of a stage's grid, as the rules model and the stage files name it.
#pragma once

#include <compare>

namespace qt::puzzle {

struct Cell {
  int x = 0, y = 0, z = 0;

  friend constexpr bool operator==(Cell, Cell) = default;
  // Ordered by x, then y, then z, so cells can key sorted containers.
  friend constexpr auto operator<=>(Cell, Cell) = default;

  friend constexpr Cell operator+(Cell a, Cell b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Cell operator-(Cell a, Cell b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
};

}  // namespace qt::puzzle
