#include "game/flow/start_only.h"

#include "engine/engine.h"
#include "engine/log.h"

namespace qt {

// The flag is only set when the scene starts, so every StartOnly of the first scene creates.
void StartOnly::OnCreate() {
  if (OnlyOn) return;
  if (SceneObject* original = StartObject.Get()) Object().GetEngine().CreateCopy(*original);
}

void StartOnly::Start() {
  if (OnlyOn) return;
  OnlyOn = true;
  LogDebug("<StartOnly>:初回だよぉ");
}

void StartOnly::StartOnlyOff() { OnlyOn = false; }

}  // namespace qt
