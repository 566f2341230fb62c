// Camera follow: keeps its object at the offset from the object tagged "Player" that it had
// when the scene started.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class main_C : public ComponentOf<main_C> {
 public:
  ObjectRef player;
  Vec3 offset;

 protected:
  void Start() override;
  // After every update of the frame, so that this frame's roll is already applied.
  void AfterFrame() override;
};

}  // namespace qt
