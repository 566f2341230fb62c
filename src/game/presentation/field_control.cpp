#include "game/presentation/field_control.h"

#include "engine/engine.h"

namespace qt {

void FieldControl::OnFrame() {
  // Decoration: still under the system's reduced motion.
  if (Object().GetEngine().GetInput().ReducedMotion()) return;
  float dt = Object().GetEngine().GetTime().gameDelta;
  for (size_t i = 0; i < rotateObject.size(); ++i) {
    SceneObject* o = rotateObject[i].Get();
    if (!o) continue;
    // A Reverse list shorter than the objects is a scene-data fault; those objects turn forward.
    float s = i < Reverse.size() && Reverse[i] ? -1.0f : 1.0f;
    float fi = static_cast<float>(i);
    float a = s * speed * dt / ((fi + 1) + fi * speedAdjustment);
    o->GetTransform().Rotate({0, a, 0});
  }
}

}  // namespace qt
