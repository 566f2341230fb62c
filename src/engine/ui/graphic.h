// Base of the UI elements that draw something and can be hit by the pointer.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class RectTransform;

class Graphic : public Component {
 public:
  // Only raycast targets take the pointer; the others let it through to what lies below.
  bool raycastTarget = true;

  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }

  // The RectTransform on the same object, if any.
  RectTransform* GetRectTransform() const;

 private:
  Color color_;
};

}  // namespace qt
