// Routes the pointer to UI elements: finds the topmost pointer target under it and sends
// press, release and click to pointer handlers and begin-drag, drag and end-drag to drag
// handlers (see engine/ui/pointer_event.h). Game code that reads the raw pointer from Input
// sees it unfiltered, whatever the UI did with it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/pointer_event.h"

namespace qt {

class Button;
class Engine;
class Graphic;
class InputField;

class UiSystem {
 public:
  // A drag begins once the pointer is this far (screen pixels) from its press: far enough that
  // a tap with a slightly moving finger stays a tap, about 1.5 mm on a phone screen.
  static constexpr float kDragThreshold = 10.0f;

  // Sends this frame's pointer state to the UI; called by the engine each frame.
  void Route(Engine& engine);

  // The topmost pointer target under `screen` (pixels): canvases by sort order, then later
  // siblings and children above earlier ones. Only active, enabled pointer-target graphics
  // count, each only inside its clip. Empty over nothing.
  ObjectRef TargetAt(const Engine& engine, Vec2 screen) const;

  // The button that a tap at `screen` would press: the first live Button on the topmost target
  // or its ancestors, when it is interactable. For the hover cursor and key shortcuts.
  Button* ButtonAt(const Engine& engine, Vec2 screen) const;

  // Every enabled graphic on an active object of an enabled canvas, bottom first: canvases by
  // sort order (hierarchy order among equals), each tree parents before children and siblings
  // in order. The renderer draws in this order; TargetAt takes the last hit of it. `clip` is
  // the screen rectangle the graphic is clipped to by the RectClips above it, or null.
  using DrawVisitor = std::function<void(Graphic&, const Rect* clip)>;
  static void VisitInDrawOrder(const Engine& engine, const DrawVisitor& visit);

  // The screen rectangle of a UI object (pixels, origin bottom-left), or nothing when the
  // object has no UiRect.
  static std::optional<Rect> ScreenRectOf(const SceneObject& object);

  // Platform side: characters typed on a keyboard, UTF-8; '\b' deletes, '\n' ends the edit.
  // Delivered to the focused input field at the next routing.
  void TypeText(std::string_view typed) { typed_ += typed; }

  InputField* Focused() const;
  void SetFocus(InputField* field);

 private:
  UiPointer EventData(const Engine& engine, Vec2 position, Vec2 delta) const;
  void Press(Engine& engine, const UiPointer& data);
  void Hold(const UiPointer& data);
  void Release(Engine& engine, const UiPointer& data);

  Ref<Component> focused_;      // an InputField
  Ref<Component> pressTarget_;  // the pointer handler that took the press
  Ref<Component> dragTarget_;   // the drag handler above the pressed object
  bool tracking_ = false;       // a press is in progress
  bool dragging_ = false;
  Vec2 pressPosition_;
  std::string typed_;
};

}  // namespace qt
