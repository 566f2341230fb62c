/*
 * Derives the canvas's scale and size from the current screen on every call, caching neither.
 */
#include "engine/ui/canvas.h"

#include "engine/engine.h"
#include "engine/ui/canvas_scaler.h"

namespace qt {

float Canvas::ScaleFactor() const {
  const CanvasScaler* scaler = Object().FindOwn<CanvasScaler>();
  if (!scaler || !scaler->Enabled()) return 1;
  float s = scaler->ScaleFactor(Object().GetEngine().GetInput().ScreenSize());
  // Falling back to 1 keeps Size from dividing by zero.
  return s > 0 ? s : 1;
}

Vec2 Canvas::Size() const {
  Vec2 screen = Object().GetEngine().GetInput().ScreenSize();
  float s = ScaleFactor();
  return {screen.x / s, screen.y / s};
}

}  // namespace qt
