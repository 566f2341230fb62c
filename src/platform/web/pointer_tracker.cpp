/*
 * Runs a small state machine over source_: a press is taken only from None, and the release that
 * matches it goes back to None. Accepted events are queued on the caller's Input in the order they
 * arrive. touchId_ has meaning only while source_ is Touch.
 */
#include "platform/web/pointer_tracker.h"

namespace qt {

// The result points into `changed`, so it lasts no longer than the caller's array.
const PointerTracker::Touch* PointerTracker::Primary(const Touch* changed, int count) const {
  if (source_ != Source::Touch) return nullptr;
  for (int i = 0; i < count; ++i)
    if (changed[i].id == touchId_) return &changed[i];
  return nullptr;
}

void PointerTracker::TouchStart(const Touch* changed, int count, Input& input) {
  if (count <= 0) return;
  if (source_ == Source::Touch) {
    input.Queue({PointerEventKind::SecondFinger, changed[0].screen});
    return;
  }
  if (source_ != Source::None) return;
  source_ = Source::Touch;
  touchId_ = changed[0].id;
  input.Queue({PointerEventKind::Press, changed[0].screen});
  // Two fingers landing in one event are a pinch from the start.
  if (count > 1) input.Queue({PointerEventKind::SecondFinger, changed[1].screen});
}

void PointerTracker::TouchMove(const Touch* changed, int count, Input& input) {
  if (const Touch* t = Primary(changed, count)) input.Queue({PointerEventKind::Move, t->screen});
}

void PointerTracker::TouchEnd(const Touch* changed, int count, Input& input) {
  // If finger 3 is the pointer and finger 5 lifts, nothing is found and the press goes on.
  if (const Touch* t = Primary(changed, count)) {
    input.Queue({PointerEventKind::Release, t->screen});
    source_ = Source::None;
  }
}

void PointerTracker::MouseDown(int button, Vec2 screen, Input& input) {
  if (button != 0 || source_ != Source::None) return;
  source_ = Source::Mouse;
  input.Queue({PointerEventKind::Press, screen});
}

void PointerTracker::MouseMove(Vec2 screen, Input& input) {
  if (source_ == Source::Mouse) input.Queue({PointerEventKind::Move, screen});
}

void PointerTracker::MouseUp(int button, Vec2 screen, Input& input) {
  // A mouse release must not end a press that a finger holds.
  if (button != 0 || source_ != Source::Mouse) return;
  input.Queue({PointerEventKind::Release, screen});
  source_ = Source::None;
}

}  // namespace qt
