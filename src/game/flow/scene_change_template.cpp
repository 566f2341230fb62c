/*
 * Each operation plays its sound, then starts the transition screen's fade-load-fade sequence as
 * steps on this component. Without a transition screen the sound still plays, but no scene is
 * loaded.
 */
#include "game/flow/scene_change_template.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "game/flow/music.h"
#include "game/flow/transition_screen.h"

namespace qt {

void SceneChangeTemplate::Jump() {
  // An empty name stops here, before any sound or fade.
  if (JumpSceneName.empty()) {
    LogDebug("<SceneChangeTemplate:Jump> JumpSceneNameにScene名が指定されていません");
    return;
  }
  PlaySoundEffect(2);
  // The sequence runs here, not on the screen: the load that destroys this scene stops it.
  if (TransitionScreen* screen = TransitionScreen::Instance())
    Object().GetEngine().Steps().Start(*this, screen->LoadSceneWait(JumpSceneName));
}

void SceneChangeTemplate::Reload() {
  PlaySoundEffect(7);
  Engine& engine = Object().GetEngine();
  // Read before the fade begins, so the sequence carries a fixed index.
  int index = engine.ActiveScene().listIndex;
  if (TransitionScreen* screen = TransitionScreen::Instance())
    engine.Steps().Start(*this, screen->LoadSceneWait(index));
}

void SceneChangeTemplate::GoHome() {
  PlaySoundEffect(2);
  if (TransitionScreen* screen = TransitionScreen::Instance())
    Object().GetEngine().Steps().Start(*this, screen->LoadSceneWait("StageSelect"));
}
}  // namespace qt
