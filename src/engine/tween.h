// Tweens: animations of values over time (see docs/tweening.md).
#pragma once

namespace qt {

struct Time;

class TweenSystem {
 public:
  explicit TweenSystem(const Time& time) : time_(time) {}
  // Advances every running tween by one frame.
  void Update() {}

 private:
  [[maybe_unused]] const Time& time_;
};

}  // namespace qt
