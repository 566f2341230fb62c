// The stage HUD's helpers for the player: the hint and the undo buttons in the bottom corners
// (clear of the top corners' menu and retry), the hint's words and its arrow on the board, and
// the clear screen's "with hints" note.
#pragma once

#include <memory>

#include "content/game_assets.h"
#include "puzzle/stage.h"

namespace qt {

class Engine;
class Transform;

// "HintButton" and "UndoButton" with their components; call after the piece is built.
void AddStageAssists(Engine& engine, const puzzle::Stage& stage, const GameAssets& assets);
// "with hints" under the clear screen's title, shown when a hint was used on the stage.
void AddHintNote(Engine& engine, Transform& panel);

}  // namespace qt
