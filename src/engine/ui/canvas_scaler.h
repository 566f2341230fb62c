// Scales a canvas laid out for a reference resolution to the screen.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace qt {

// The logarithmic blend between the width ratio (match 0) and the height ratio (match 1), so
// that match 0.5 gives the geometric mean of the two.
float CanvasScaleFactor(Vec2 screen, Vec2 referenceResolution, float matchValue);

class CanvasScaler : public ComponentOf<CanvasScaler> {
 public:
  Vec2 referenceResolution{1080, 1920};
  float matchValue = 0;  // 0 follows the width, 1 the height

  float ScaleFactor(Vec2 screen) const {
    return CanvasScaleFactor(screen, referenceResolution, matchValue);
  }
};

}  // namespace qt
