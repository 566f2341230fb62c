// Pointer and key input, screen geometry and the system's display settings. The platform queues
// pointer events as they arrive; each frame takes at most one press or release from the queue,
// so a quick tap (press and release between two frames) shows as a press in one frame and a
// release in the next. Key presses are taken all at once: each frame sees every key pressed since
// the previous one. Game code reads keys by what they mean here, never by which platform sent
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace qt {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  // The part that lies inside `o` as well; empty (zero width or height) when they are apart.
  Rect Intersection(Rect o) const {
    float x0 = x > o.x ? x : o.x, y0 = y > o.y ? y : o.y;
    float x1 = x + width < o.x + o.width ? x + width : o.x + o.width;
    float y1 = y + height < o.y + o.height ? y + height : o.y + o.height;
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
  }
  friend constexpr bool operator==(Rect, Rect) = default;
};

// SecondFinger: another finger came down while the primary one is held. It neither moves nor
// releases the pointer; it marks the press as a pinch.
enum class PointerEventKind { Press, Move, Release, SecondFinger };

struct PointerEvent {
  PointerEventKind kind = PointerEventKind::Move;
  Vec2 position;  // screen pixels, origin bottom-left, y up (SecondFinger: that finger's)
};

// The keys the game answers to. `Back` is the system's way back (the browser's Back), not a key
// on the keyboard.
enum class Key : std::uint8_t {
  Up,
  Down,
  Left,
  Right,
  W,
  A,
  S,
  D,
  R,
  Z,
  Enter,
  Space,
  Escape,
  Back,
  Count
};

class Input {
 public:
  // How far a press may wander, in points (CSS pixels on the web), and still be a tap: about
  // what phone systems allow before they call a touch a drag.
  static constexpr float kTapSlopPoints = 8;

  Input() { queue_.reserve(64); }

  // Platform side.
  void Queue(PointerEvent event) { queue_.push_back(event); }
  void SetScreenSize(Vec2 size);
  void SetSafeArea(Rect area) { safeArea_ = area; }
  void QueueKey(Key key) { keysQueued_ |= Bit(key); }
  // Screen pixels per point: the device pixel ratio the canvas is drawn at (1 headless).
  void SetPixelsPerPoint(float ratio) { pixelsPerPoint_ = ratio > 0 ? ratio : 1; }
  // The system asks for less motion (prefers-reduced-motion on the web).
  void SetReducedMotion(bool reduced) { reducedMotion_ = reduced; }
  // Where a mouse stands while no button is held, for the hover cursor; none for touch.
  void SetHoverPosition(Vec2 at) { hover_ = at, hasHover_ = true; }
  void ClearHover() { hasHover_ = false; }
  // Takes this frame's pointer state and key presses from the queues.
  void Sample();

  // Game side: the primary pointer (first touch or primary mouse button).
  bool PointerPressed() const { return pressed_; }    // pressed this frame
  bool PointerHeld() const { return held_; }          // down this frame, the press frame included
  bool PointerReleased() const { return released_; }  // released this frame
  Vec2 PointerPosition() const { return position_; }
  Vec2 PointerDelta() const { return delta_; }  // movement since the previous frame
  // A second finger touched during the current press (or the one released this frame): the
  // gesture is a pinch, not a swipe. Cleared by the next press.
  bool PointerPinched() const { return pinched_; }

  // A press released within this many screen pixels of where it began is a tap.
  float TapSlop() const { return kTapSlopPoints * pixelsPerPoint_; }
  float PixelsPerPoint() const { return pixelsPerPoint_; }

  // Pressed since the previous frame.
  bool KeyPressed(Key key) const { return (keysPressed_ & Bit(key)) != 0; }
  bool AnyKeyPressed() const { return keysPressed_ != 0; }

  // Decorative motion (nudges, turning decorations, wobbles) should stand still; the game's
  // rules and their timings never read this.
  bool ReducedMotion() const { return reducedMotion_; }
  bool HasHover() const { return hasHover_; }
  Vec2 HoverPosition() const { return hover_; }

  Vec2 ScreenSize() const { return screenSize_; }
  Rect SafeArea() const { return safeArea_; }

 private:
  static constexpr std::uint32_t Bit(Key key) { return 1u << static_cast<unsigned>(key); }

  std::vector<PointerEvent> queue_;
  std::uint32_t keysQueued_ = 0;
  std::uint32_t keysPressed_ = 0;
  float pixelsPerPoint_ = 1;
  bool reducedMotion_ = false;
  bool hasHover_ = false;
  Vec2 hover_;
  bool pressed_ = false;
  bool held_ = false;
  bool released_ = false;
  bool pinched_ = false;
  Vec2 position_;
  Vec2 delta_;
  Vec2 screenSize_{1080, 1920};
  Rect safeArea_{0, 0, 1080, 1920};
};

}  // namespace qt
