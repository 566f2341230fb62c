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
  ObjectRef character;       // the character riding on the piece
  ObjectRef marker;          // the refusal marker left on a missing floor cell
  ObjectRef clearScreen;     // the clear result screen
  ObjectRef music;           // the music player
  ObjectRef transition;      // the transition screen
  ObjectRef ending;          // the celebration on the stage select once every stage is cleared
  BoardMaterials materials;  // world 0's, as worlds[0]
  std::vector<BoardMaterials> worlds;  // index w: world w's colours
  std::vector<SpritePtr> digits;       // index d: digit d
  int stagePiecesMade = 0;             // how far MakeStageAssetsStep has got
};

inline constexpr int kStagesPerWorld = 10;
inline constexpr int kWorlds = 5;

// Everything at once.
GameAssets MakeGameAssets(Engine& engine);

// The same in two parts, so that the first screen waits for no more than it shows. First what
// the title and the stage select screen use, the music player's and the transition screen's
// templates; the sound effects are made as they are first played, and the music's samples as
// playback reaches them, and both are queued on the engine's mixer to be made ahead of that in
// idle moments.
GameAssets MakeFlowAssets(Engine& engine);
// Then, a piece per call, what the stage scenes use: the character's and the marker's templates,
// each world's materials, the digits and the clear screen. False once everything is made.
bool MakeStageAssetsStep(Engine& engine, GameAssets& assets);
bool StageAssetsMade(const GameAssets& assets);

}  // namespace qt
