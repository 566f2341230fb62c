// What every stage scene shares: the templates the controller copies, the board's materials and
// the counters' digit pictures. Made once per engine and kept for the run.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/handle.h"

namespace qt {

class Engine;

struct BoardMaterials {
  MaterialPtr floor, wall, unionCube, key, keyhole, goal, prohibition, piece;
  // The rest of the look: the floor's second checker shade, ghost cubes, the door's parts.
  MaterialPtr floorAlt, ghost, door, hinge, plate, haze;
};

struct GameAssets {
  ObjectRef character;    // the character riding on the piece
  ObjectRef marker;       // the refusal marker left on a missing floor cell
  ObjectRef clearScreen;  // the clear result screen
  ObjectRef music;        // the music player
  ObjectRef transition;   // the transition screen
  BoardMaterials materials;          // world 0's, as worlds[0]
  std::vector<BoardMaterials> worlds;  // index w: world w's colours
  std::vector<SpritePtr> digits;  // index d: digit d
};

inline constexpr int kStagesPerWorld = 10;
inline constexpr int kWorlds = 5;

GameAssets MakeGameAssets(Engine& engine);

}  // namespace qt
