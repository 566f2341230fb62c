#include "game/presentation/canvas_scaler_controller.h"

#include "engine/engine.h"
#include "engine/ui/canvas_scaler.h"

namespace qt {

void CanvasScalerController::Start() {
  CanvasScaler* scaler = Object().FindOwn<CanvasScaler>();
  Vec2 screen = Object().GetEngine().GetInput().ScreenSize();
  int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
  if (!scaler || w <= 0) return;
  // Whole-number division on purpose: only a height of twice the width or more switches.
  int q = h / w;
  if (static_cast<float>(q) > height / width) scaler->matchValue = 0;
}

}  // namespace qt
