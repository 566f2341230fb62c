/*
 * Passes over a reference that is empty or whose object has no Arrow, and starts the nudge of the
 * others.
 */
#include "game/select/arrow_manager.h"

#include "game/select/arrow.h"

namespace qt {

void ArrowManager::Start() {
  for (const ObjectRef& o : {Right, Left})
    if (SceneObject* object = o.Get())
      if (auto* arrow = object->FindOwn<Arrow>()) arrow->Anim();
}

}  // namespace qt
