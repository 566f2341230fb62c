// Routes the pointer to UI elements.
#pragma once

namespace qt {

class Engine;

class UiSystem {
 public:
  // Sends this frame's pointer state to the topmost UI element under it.
  void Route(Engine&) {}
};

}  // namespace qt
