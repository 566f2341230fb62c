/*
 * Marks the object with the engine once, when the component starts.
 */
#include "game/flow/dont_destroy.h"

#include "engine/engine.h"

namespace qt {

void DontDestroy::Start() { Object().GetEngine().MarkSurvivesLoads(Object()); }

}  // namespace qt
