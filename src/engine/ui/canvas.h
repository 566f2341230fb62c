// The root of a UI tree, drawn over the scene in screen space. Canvases draw (and take the
// pointer) by sort order, higher above lower; within one canvas later siblings are drawn above
// earlier ones and children above their parent.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class Canvas : public ComponentOf<Canvas> {
 public:
  int sortOrder = 0;

  // Screen pixels per canvas unit: the CanvasScaler's on this object when it is enabled, else 1.
  float ScaleFactor() const;
  // The canvas's size in canvas units: the screen size divided by the scale factor.
  Vec2 Size() const;
};

}  // namespace qt
