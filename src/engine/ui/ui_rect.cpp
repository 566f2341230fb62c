/*
 * Turns anchors, pivot and offsets into rectangles and screen mappings by walking up the parents
 * on every call, with no cached result to refresh after a field changes. Sizes come through
 * LocalRect and ParentRect, which call each other, positions and scales through Frame and
 * ParentFrame. Both walks end at an object with a Canvas or one whose parent has no UiRect.
 */
#include "engine/ui/ui_rect.h"

#include "engine/engine.h"
#include "engine/ui/canvas.h"

namespace qt {
namespace {

Vec2 ScreenSize(const Component& c) { return c.Object().GetEngine().GetInput().ScreenSize(); }

}  // namespace

Rect UiRect::RectInParent(Rect parent) const {
  float minX = parent.x + anchorMin.x * parent.width;
  float minY = parent.y + anchorMin.y * parent.height;
  float maxX = parent.x + anchorMax.x * parent.width;
  float maxY = parent.y + anchorMax.y * parent.height;
  float width = maxX - minX + sizeOffset.x;
  float height = maxY - minY + sizeOffset.y;
  if (maxAspect > 0 && width > maxAspect * height) width = maxAspect * height;
  // The pivot point does not depend on the width, so what maxAspect cuts off comes from both sides
  // in the pivot's proportion. In a 400 by 200 parent at 0, 0, with anchors and pivot at 0.5,
  // position 10, 0 and size 100 by 50, the pivot lands on 210, 100 and the rectangle starts at
  // 160, 75.
  float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {pivotX - pivot.x * width, pivotY - pivot.y * height, width, height};
}

Rect UiRect::LocalRect() const {
  Vec2 size;
  if (const Canvas* canvas = Object().FindOwn<Canvas>()) {
    // A canvas always covers the whole screen, whatever its rectangle's fields say.
    size = canvas->Size();
  } else {
    Rect r = RectInParent(ParentRect());
    size = {r.width, r.height};
  }
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect UiRect::ParentRect() const {
  if (const UiRect* parent = ParentUiRect()) return parent->LocalRect();
  Vec2 screen = ScreenSize(*this);
  return {0, 0, screen.x, screen.y};
}

UiRect* UiRect::ParentUiRect() const {
  const SceneObject* parent = Object().Parent();
  return parent ? parent->FindOwn<UiRect>() : nullptr;
}

UiFrame UiRect::ParentFrame() const {
  if (const UiRect* parent = ParentUiRect()) return parent->Frame();
  return {};  // outside any UI tree: screen pixels
}

UiFrame UiRect::Frame() const {
  if (const Canvas* canvas = Object().FindOwn<Canvas>()) {
    Vec2 screen = ScreenSize(*this);
    float s = canvas->ScaleFactor();
    return {{pivot.x * screen.x, pivot.y * screen.y}, {s, s}};
  }
  UiFrame parent = ParentFrame();
  Rect r = RectInParent(ParentRect());
  Vec2 pivotPoint{r.x + pivot.x * r.width, r.y + pivot.y * r.height};
  Vec3 scale = GetTransform().LocalScale();
  return {parent.ToScreen(pivotPoint), {parent.scale.x * scale.x, parent.scale.y * scale.y}};
}

Canvas* UiRect::GetCanvas() const { return Object().FindAbove<Canvas>(); }

}  // namespace qt
