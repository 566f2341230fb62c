/*
 * Asks the engine for the load directly, bypassing the TransitionScreen.
 */
#include "game/flow/go_home.h"

#include "engine/engine.h"

namespace qt {

void GoHome::OnClick() { Object().GetEngine().LoadScene("StageSelect"); }

}  // namespace qt
