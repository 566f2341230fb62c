/*
 * Blends two screen-to-reference ratios, or gives 1 when a dimension is not positive.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

namespace qt {

float CanvasScaleFactor(Vec2 screen, Vec2 referenceResolution, float matchValue) {
  if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return 1;
  float match = std::clamp(matchValue, 0.0f, 1.0f);
  float logWidth = std::log(screen.x / referenceResolution.x);
  float logHeight = std::log(screen.y / referenceResolution.y);
  // Ratios 2 and 0.5 at match 0.5 give exp(0) = 1, not their average 1.25.
  return std::exp(logWidth + (logHeight - logWidth) * match);
}

}  // namespace qt
