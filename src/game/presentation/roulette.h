// Spins its object about its own z axis by a fixed angle every frame.
#pragma once

#include "engine/engine.h"
#include "engine/object.h"

namespace qt {

class roulette : public ComponentOf<roulette> {
 public:
  float speed = 0;  // degrees per frame, whatever the frame's length

 protected:
  // Decoration: still under the system's reduced motion.
  void OnFrame() override {
    if (!Object().GetEngine().GetInput().ReducedMotion()) GetTransform().Rotate({0, 0, speed});
  }
};

}  // namespace qt
