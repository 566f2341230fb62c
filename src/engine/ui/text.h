// A UI text label.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace qt {

enum class TextAlignment {
  TopLeft,
  TopCenter,
  TopRight,
  CenterLeft,
  Center,
  CenterRight,
  BottomLeft,
  BottomCenter,
  BottomRight,
};

class Text : public ComponentOf<Text, Graphic> {
 public:
  // Labels let the pointer through unless told otherwise, so that a label on a button or over
  // a scroll view never swallows the press meant for it.
  Text() { pointerTarget = false; }

  std::string text;
  int fontSize = 32;  // canvas units
  TextAlignment alignment = TextAlignment::TopLeft;
};

}  // namespace qt
