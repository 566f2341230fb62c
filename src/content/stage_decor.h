// The decorations around a stage's board: slowly turning islands with trees that face the
// camera, a weather vane that turns with every move, a pinwheel, an arrow pointing at the goal
// and a drifting haze below. None of them takes part in the rules.
#pragma once

#include "engine/math.h"
#include "puzzle/stage.h"

namespace qt {

class BillBoardObsever;
class Engine;

// The board's extent: the lowest and highest block cells, the piece's included.
struct BoardBox {
  Vec3 lo, hi;
};
BoardBox BoxOf(const puzzle::Stage& stage);

// Adds them to the scene being built and returns the vane, for the controller.
BillBoardObsever& BuildStageDecorations(Engine& engine, const puzzle::Stage& stage, int world);

}  // namespace qt
