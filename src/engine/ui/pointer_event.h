// What the UI's event routing tells the elements under the pointer, and the interfaces through
// which they hear it. A component takes part by deriving from one of the handler interfaces
// as well as from Component.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"

namespace qt {

struct PointerEventData {
  Vec2 position;       // screen pixels, origin bottom-left, y up
  Vec2 delta;          // pointer movement since the previous frame, screen pixels
  Vec2 pressPosition;  // where the press that started this gesture was
  ObjectRef hit;       // topmost raycast target under the pointer now; empty over nothing
};

// Press, release and click. The handler is the first active, enabled one found on the hit
// object or its ancestors.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  // Sent to the handler that received the press, wherever the pointer is released, or as soon
  // as a drag takes the gesture over.
  virtual void OnPointerUp(const PointerEventData&) {}
  // Sent after OnPointerUp when the release is over the same handler that received the press.
  virtual void OnPointerClick(const PointerEventData&) {}
};

// Drags, found the same way from the pressed object.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  // At the press, before a drag is known to begin.
  virtual void OnInitializePotentialDrag(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace qt
