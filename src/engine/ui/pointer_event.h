// What the UI's event routing tells the elements under the pointer, and the interfaces through
// which they hear it. A component takes part by deriving from one of the handler interfaces
// as well as from Component.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"

namespace qt {

struct UiPointer {
  Vec2 position;       // screen pixels, origin bottom-left, y up
  Vec2 delta;          // pointer movement since the previous frame, screen pixels
  Vec2 pressPosition;  // where the press that started this gesture was
  ObjectRef hit;       // topmost pointer target under the pointer now; empty over nothing
};

// Press, release and click. The handler is the first active, enabled one found on the hit
// object or its ancestors.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPress(const UiPointer&) {}
  // Sent to the handler that received the press, wherever the pointer is released, or as soon
  // as a drag takes the gesture over.
  virtual void OnRelease(const UiPointer&) {}
  // Sent after OnRelease when the release is over the same handler that received the press.
  virtual void OnTap(const UiPointer&) {}
};

// Drags, found the same way from the pressed object.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  // At the press, before a drag is known to begin.
  virtual void OnDragPress(const UiPointer&) {}
  virtual void OnDragStart(const UiPointer&) {}
  virtual void OnDragMove(const UiPointer&) {}
  virtual void OnDragEnd(const UiPointer&) {}
};

}  // namespace qt
