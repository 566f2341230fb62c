/*
 * Finds the counter by its object's name; without that object or its count, nothing is written.
 */
#include "game/progress/design_move.h"

#include "engine/engine.h"
#include "game/progress/count.h"

namespace qt {

void DesignMove::Start() {
  if (SceneObject* display = Object().GetEngine().Find("DesignMove"))
    if (auto* c = display->FindOwn<count>()) c->nam = designmove;
}

}  // namespace qt
