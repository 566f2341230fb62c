// Builds a stage scene from a parsed stage file.
#pragma once

#include "content/game_assets.h"
#include "puzzle/stage.h"

namespace qt {

class Engine;

// The scene's objects, in hierarchy order: the creator of the music player and transition
// screen, the main camera, the board root "boxObsever" with every block in registry order and
// then the goal door, the piece "Player 1", and the counters "YourMove" and "DesignMove". Call
// it from a scene builder.
void BuildStageScene(Engine& engine, const puzzle::Stage& stage, const GameAssets& assets);

}  // namespace qt
