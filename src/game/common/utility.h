// Conversions from world positions to grid cells.
#pragma once

#include "engine/object.h"
#include "game/common/grid.h"

namespace qt {

class Utility : public ComponentOf<Utility> {
 public:
  // Each component rounded to the nearest integer, exact halves to the even one.
  static GridPosition ToGridPosition(Vec3 v);
  // Each component rounded down.
  static GridPosition FloorToGridPosition(Vec3 v);
};

}  // namespace qt
