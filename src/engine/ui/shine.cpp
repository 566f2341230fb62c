#include "engine/ui/shine.h"

#include <cmath>

#include "engine/engine.h"

namespace qt {

float Shine::Phase() const {
  if (!IsActiveAndEnabled() || duration <= 0 || clock_ >= duration) return -1;
  return clock_ / duration;
}

void Shine::Update() {
  float period = duration + interval;
  if (period <= 0) return;
  clock_ = std::fmod(clock_ + Object().GetEngine().GetTime().deltaTime, period);
}

}  // namespace qt
