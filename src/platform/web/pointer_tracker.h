// Turns the page's touch and mouse events into the engine's one primary pointer.
//
// The first finger down becomes the pointer and stays it until it lifts; other fingers are
// ignored, so a second touch never moves or releases the piece's swipe. The engine is told
// that a second finger came down, so that the game can tell a pinch from a swipe. The mouse acts
// only while no finger is down (browsers may follow touches with emulated mouse events), and its
// moves count only while its primary button is held.
#pragma once

#include "engine/input.h"
#include "engine/math.h"

namespace qt {

class PointerTracker {
 public:
  struct Touch {
    long id = 0;
    Vec2 screen;  // engine screen pixels
  };

  // Each takes the touches that changed in one event, as the page reports them.
  void TouchStart(const Touch* changed, int count, Input& input);
  void TouchMove(const Touch* changed, int count, Input& input);
  // A cancelled touch (the system took the gesture) releases where it was last seen.
  void TouchEnd(const Touch* changed, int count, Input& input);

  // `button` 0 is the primary button.
  void MouseDown(int button, Vec2 screen, Input& input);
  void MouseMove(Vec2 screen, Input& input);
  void MouseUp(int button, Vec2 screen, Input& input);

  bool Held() const { return source_ != Source::None; }

 private:
  enum class Source { None, Touch, Mouse };

  const Touch* Primary(const Touch* changed, int count) const;

  Source source_ = Source::None;
  long touchId_ = 0;
};

}  // namespace qt
