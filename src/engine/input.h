// Pointer input and screen geometry. The platform queues pointer events as they arrive; each
// frame takes at most one press or release from the queue, so a quick tap (press and release
// between two frames) shows as a press in one frame and a release in the next.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/math.h"

namespace qt {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  friend constexpr bool operator==(Rect, Rect) = default;
};

enum class PointerEventKind { Press, Move, Release };

struct PointerEvent {
  PointerEventKind kind = PointerEventKind::Move;
  Vec2 position;  // screen pixels, origin bottom-left, y up
};

class Input {
 public:
  Input() { queue_.reserve(64); }

  // Platform side.
  void Queue(PointerEvent event) { queue_.push_back(event); }
  void SetScreenSize(Vec2 size);
  void SetSafeArea(Rect area) { safeArea_ = area; }
  // Takes this frame's pointer state from the queue.
  void Sample();

  // Game side: the primary pointer (first touch or primary mouse button).
  bool PointerPressed() const { return pressed_; }    // pressed this frame
  bool PointerHeld() const { return held_; }          // down this frame, the press frame included
  bool PointerReleased() const { return released_; }  // released this frame
  Vec2 PointerPosition() const { return position_; }
  Vec2 PointerDelta() const { return delta_; }        // movement since the previous frame

  Vec2 ScreenSize() const { return screenSize_; }
  Rect SafeArea() const { return safeArea_; }

 private:
  std::vector<PointerEvent> queue_;
  bool pressed_ = false;
  bool held_ = false;
  bool released_ = false;
  Vec2 position_;
  Vec2 delta_;
  Vec2 screenSize_{1080, 1920};
  Rect safeArea_{0, 0, 1080, 1920};
};

}  // namespace qt
