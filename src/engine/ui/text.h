// A UI text label.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace qt {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public ComponentOf<Text, Graphic> {
 public:
  // Labels let the pointer through unless told otherwise, so that a label on a button or over
  // a scroll view never swallows the press meant for it.
  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 32;  // canvas units
  TextAlignment alignment = TextAlignment::UpperLeft;
};

}  // namespace qt
