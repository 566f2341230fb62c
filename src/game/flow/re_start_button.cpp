/*
 * Takes the list index from the active scene, so no scene name is needed.
 */
#include "game/flow/re_start_button.h"

#include "engine/engine.h"

namespace qt {

void ReStartButton::OnClick() {
  Engine& engine = Object().GetEngine();
  engine.LoadScene(engine.ActiveScene().listIndex);
}

}  // namespace qt
