#include "platform/web/frame_pacer.h"

#include <algorithm>

namespace qt {

double FramePacer::Tick(double now, int targetFramesPerSecond) {
  double period = targetFramesPerSecond > 0 ? 1.0 / targetFramesPerSecond : 0.0;
  if (!started_) {
    started_ = true;
    last_ = now;
    due_ = now + period;
    return period > 0 ? period : kDefaultFrameSeconds;
  }
  if (period > 0) {
    // Callbacks jitter by a millisecond or two; a quarter period of slack keeps a 60 Hz
    // display from dropping frames at a 60 Hz target.
    if (now < due_ - 0.25 * period) return -1;
    due_ += period;
    // Far behind (a stall): start counting again from now rather than rushing to catch up.
    if (due_ < now - period) due_ = now + period;
  }
  double delta = std::min(now - last_, kMaxFrameSeconds);
  last_ = now;
  return std::max(delta, 0.0);
}

}  // namespace qt
