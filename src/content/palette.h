// The colours of each world. Every kind of block keeps one colour family in every world (and
// its own mark, see sprite_painter.h), so a player learns them once; the sky, floor and walls
// change from world to world.
#pragma once

#include <string_view>

#include "engine/math.h"

namespace qt {

struct WorldPalette {
  Color skyTop, skyMiddle, skyBottom;
  Color floorA, floorB;  // checkered by cell
  Color wall;
  Color piece, unionCube, ghost, key, keyhole, goal, prohibition;
  Color door, hinge, plate, haze;
};

// World w (0-based); out-of-range worlds read as the nearest one.
const WorldPalette& PaletteOfWorld(int world);
// The world of a stage file named NN.stage (stage NN), or 0 when the name has no number.
int WorldOfStagePath(std::string_view path);

}  // namespace qt
