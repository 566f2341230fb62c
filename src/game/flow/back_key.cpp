#include "game/flow/back_key.h"

#include "engine/engine.h"
#include "game/flow/scene_change_template.h"
#include "game/flow/transition_screen.h"

namespace qt {

void BackKey::OnFrame() {
  Engine& engine = Object().GetEngine();
  if (!engine.GetInput().KeyPressed(Key::Back)) return;
  // A second Back during the fade would start a second scene change over the first.
  TransitionScreen* screen = TransitionScreen::Instance();
  if (!screen || screen->IsFade()) return;
  SceneChangeTemplate* change = Object().FindOwn<SceneChangeTemplate>();
  if (!change) return;
  change->JumpSceneName = JumpSceneName;
  change->Jump();
}

}  // namespace qt
