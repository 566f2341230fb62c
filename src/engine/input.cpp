#include "engine/input.h"

namespace qt {

void Input::SetScreenSize(Vec2 size) {
  bool safeWasFull = safeArea_ == Rect{0, 0, screenSize_.x, screenSize_.y};
  screenSize_ = size;
  if (safeWasFull) safeArea_ = {0, 0, size.x, size.y};
}

void Input::Sample() {
  keysPressed_ = keysQueued_;
  keysQueued_ = 0;
  Vec2 before = position_;
  pressed_ = released_ = false;
  size_t taken = 0;
  // Moves up to the first press or release are applied; that press or release ends the frame's
  // share of the queue, so its position is the one the frame reports.
  while (taken < queue_.size()) {
    const PointerEvent& e = queue_[taken++];
    if (e.kind == PointerEventKind::SecondFinger) {
      pinched_ = pinched_ || held_;
      continue;
    }
    position_ = e.position;
    if (e.kind == PointerEventKind::Press && !held_) {
      pressed_ = held_ = true;
      pinched_ = false;
      break;
    }
    if (e.kind == PointerEventKind::Release && held_) {
      released_ = true;
      held_ = false;
      break;
    }
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
  delta_ = pressed_ ? Vec2{} : position_ - before;
}

}  // namespace qt
