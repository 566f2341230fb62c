/*
 * Works out rectangles and screen frames by recursing up the parents. LocalRect supplies sizes and
 * Frame supplies the pivot's screen position and scale. Both stop at a canvas, or fall back to
 * screen pixels when the direct parent has no RectTransform. Nothing is cached, so a changed field
 * shows at the next call.
 */
#include "engine/ui/rect_transform.h"

#include "engine/engine.h"
#include "engine/ui/canvas.h"

namespace qt {
namespace {

Vec2 ScreenSize(const Component& c) { return c.Object().GetEngine().GetInput().ScreenSize(); }

}  // namespace

Rect RectTransform::RectInParent(Rect parent) const {
  float minX = parent.x + anchorMin.x * parent.width;
  float minY = parent.y + anchorMin.y * parent.height;
  float maxX = parent.x + anchorMax.x * parent.width;
  float maxY = parent.y + anchorMax.y * parent.height;
  // `sizeDelta` is added to the span between the anchors: in a parent 200 wide with anchors 0 and
  // 1, -20 gives a width of 180, and a centred pivot then puts the left edge at 10.
  float width = maxX - minX + sizeDelta.x;
  float height = maxY - minY + sizeDelta.y;
  float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {pivotX - pivot.x * width, pivotY - pivot.y * height, width, height};
}

Rect RectTransform::LocalRect() const {
  Vec2 size;
  if (const Canvas* canvas = Object().GetComponent<Canvas>()) {
    // A canvas always covers the whole screen, whatever its rectangle's fields say.
    size = canvas->Size();
  } else {
    Rect r = RectInParent(ParentRect());
    size = {r.width, r.height};
  }
  // The origin is the pivot, matching Frame, so children's anchors resolve in the same space.
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::ParentRect() const {
  if (const RectTransform* parent = ParentRectTransform()) return parent->LocalRect();
  Vec2 screen = ScreenSize(*this);
  return {0, 0, screen.x, screen.y};
}

RectTransform* RectTransform::ParentRectTransform() const {
  const SceneObject* parent = Object().Parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

UiFrame RectTransform::ParentFrame() const {
  if (const RectTransform* parent = ParentRectTransform()) return parent->Frame();
  return {};  // outside any UI tree: screen pixels
}

UiFrame RectTransform::Frame() const {
  if (const Canvas* canvas = Object().GetComponent<Canvas>()) {
    Vec2 screen = ScreenSize(*this);
    float s = canvas->ScaleFactor();
    return {{pivot.x * screen.x, pivot.y * screen.y}, {s, s}};
  }
  UiFrame parent = ParentFrame();
  Rect r = RectInParent(ParentRect());
  Vec2 pivotPoint{r.x + pivot.x * r.width, r.y + pivot.y * r.height};
  Vec3 scale = GetTransform().LocalScale();
  // The object's own scale leaves its pivot in place and applies only to what is measured from it.
  // Scales multiply down the tree: 2 above and 0.5 here give 1.
  return {parent.ToScreen(pivotPoint), {parent.scale.x * scale.x, parent.scale.y * scale.y}};
}

Canvas* RectTransform::GetCanvas() const { return Object().GetComponentInParent<Canvas>(); }

}  // namespace qt
