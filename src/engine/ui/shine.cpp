/*
 * Wraps a clock at duration plus interval: with 1 and 2 seconds, clock 0.5 gives phase 0.5 and 1.5
 * gives -1.
 */
#include "engine/ui/shine.h"

#include <cmath>

#include "engine/engine.h"

namespace qt {

float Shine::Phase() const {
  if (!IsLive() || duration <= 0 || clock_ >= duration) return -1;
  return clock_ / duration;
}

void Shine::OnFrame() {
  float period = duration + interval;
  if (period <= 0) return;
  clock_ = std::fmod(clock_ + Object().GetEngine().GetTime().gameDelta, period);
}

}  // namespace qt
