// Base of the UI elements that draw something and can be hit by the pointer.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class UiRect;

class Graphic : public Component {
 public:
  // Only pointer targets take the pointer; the others let it through to what lies below.
  bool pointerTarget = true;

  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }

  // The UiRect on the same object, if any.
  UiRect* GetUiRect() const;

 private:
  Color color_;
};

}  // namespace qt
