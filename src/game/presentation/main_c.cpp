#include "game/presentation/main_c.h"

#include "engine/engine.h"

namespace qt {

void main_C::Start() {
  player = Object().GetEngine().FindTagged("Player");
  if (SceneObject* p = player.Get())
    offset = GetTransform().Position() - p->GetTransform().Position();
}

void main_C::AfterFrame() {
  // Without a tagged object there is nothing to follow: the camera stays where it is.
  if (SceneObject* p = player.Get())
    GetTransform().SetPosition(p->GetTransform().Position() + offset);
}

}  // namespace qt
