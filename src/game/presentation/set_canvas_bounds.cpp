/*
 * Turns the safe area from pixels into fractions of the screen and uses them as the rectangle's
 * anchors; without a rectangle or a positive screen size nothing is changed.
 */
#include "game/presentation/set_canvas_bounds.h"

#include "engine/engine.h"
#include "engine/ui/ui_rect.h"

namespace qt {

void SetCanvasBounds::Start() { ApplySafeArea(Object().GetEngine().GetInput().SafeArea()); }

void SetCanvasBounds::ApplySafeArea(Rect area) {
  UiRect* rect = Object().FindOwn<UiRect>();
  Vec2 screen = Object().GetEngine().GetInput().ScreenSize();
  if (!rect || screen.x <= 0 || screen.y <= 0) return;
  float w = screen.x, h = screen.y;
  rect->anchorMin = {area.x / w, area.y / h};
  rect->anchorMax = {(area.x + area.width) / w, (area.y + area.height) / h};
}

}  // namespace qt
