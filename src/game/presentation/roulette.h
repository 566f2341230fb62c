// Spins its object about its own z axis by a fixed angle every frame.
#pragma once

#include "engine/object.h"

namespace qt {

class roulette : public ComponentOf<roulette> {
 public:
  float speed = 0;  // degrees per frame, whatever the frame's length

 protected:
  void OnFrame() override { GetTransform().Rotate({0, 0, speed}); }
};

}  // namespace qt
