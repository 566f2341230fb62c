#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace qt {
namespace {

// Critically damped spring towards `target` that takes roughly `smoothTime` seconds; `speed`
// carries the spring's velocity from frame to frame. Never overshoots the target.
float SpringTowards(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(1e-4f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);  // close to exp(-x)
  float change = current - target;
  float pull = (speed + omega * change) * dt;
  speed = (speed - omega * pull) * decay;
  float next = target + (change + pull) * decay;
  if ((target - current > 0) == (next > target)) {
    next = target;
    speed = 0;
  }
  return next;
}

// How far a drag past the bounds actually shows: less and less the further it goes, never
// more than the viewport's size.
float RubberBand(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  float shown = (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize;
  return overStretch < 0 ? -shown : shown;
}

// Offset along one axis that brings [lo, hi] back over [viewLo, viewHi]; a span smaller than
// the view counts as the view's size, grown around the pivot.
float AxisOffset(float lo, float hi, float viewLo, float viewHi, float pivot) {
  float excess = (viewHi - viewLo) - (hi - lo);
  if (excess > 0) {
    lo -= excess * pivot;
    hi += excess * (1 - pivot);
  }
  if (lo > viewLo) return viewLo - lo;
  if (hi < viewHi) return viewHi - hi;
  return 0;
}

}  // namespace

UiRect* ScrollView::View() const {
  if (UiRect* v = viewport.Get()) return v;
  return Object().FindOwn<UiRect>();
}

Rect ScrollView::ViewRect() const {
  const UiRect* c = content.Get();
  const UiRect* v = View();
  if (!c || !v) return {};
  return c->ParentFrame().ToLocal(v->ScreenRect());
}

Vec2 ScrollView::BoundsOffset(Vec2 delta) const {
  const UiRect* c = content.Get();
  if (!c || edgeRule == EdgeRule::Free) return {};
  Rect view = ViewRect();
  Rect r = c->RectInParent(c->ParentRect());
  // The content's own scale stretches it about its pivot.
  Vec3 scale = c->GetTransform().LocalScale();
  float w = r.width * scale.x, h = r.height * scale.y;
  float x0 = r.x + c->pivot.x * r.width * (1 - scale.x) + delta.x;
  float y0 = r.y + c->pivot.y * r.height * (1 - scale.y) + delta.y;
  Vec2 offset;
  if (horizontal) offset.x = AxisOffset(x0, x0 + w, view.x, view.x + view.width, c->pivot.x);
  if (vertical) offset.y = AxisOffset(y0, y0 + h, view.y, view.y + view.height, c->pivot.y);
  return offset;
}

void ScrollView::SetContentPosition(Vec2 p) {
  UiRect* c = content.Get();
  if (!c) return;
  if (!horizontal) p.x = c->anchoredPosition.x;
  if (!vertical) p.y = c->anchoredPosition.y;
  c->anchoredPosition = p;
}

void ScrollView::OnDragPress(const UiPointer&) {
  // A finger put down on a moving list catches it.
  if (IsLive()) StopInertia();
}

void ScrollView::OnDragStart(const UiPointer& data) {
  UiRect* c = content.Get();
  if (!IsLive() || !c) return;
  dragging_ = true;
  contentStart_ = c->anchoredPosition;
  // Measured from the press, so that the content stays under the finger from the first pixel.
  pointerStart_ = c->ParentFrame().ToLocal(data.pressPosition);
  onDragStart.Fire(data);
}

void ScrollView::OnDragMove(const UiPointer& data) {
  UiRect* c = content.Get();
  if (!dragging_ || !IsLive() || !c) return;
  Vec2 target = contentStart_ + (c->ParentFrame().ToLocal(data.position) - pointerStart_);
  Vec2 offset = BoundsOffset(target - c->anchoredPosition);
  target += offset;
  if (edgeRule == EdgeRule::Spring) {
    Rect view = ViewRect();
    if (offset.x != 0) target.x -= RubberBand(offset.x, view.width);
    if (offset.y != 0) target.y -= RubberBand(offset.y, view.height);
  }
  SetContentPosition(target);
  onDragMove.Fire(data);
}

void ScrollView::OnDragEnd(const UiPointer& data) {
  if (!dragging_) return;
  dragging_ = false;
  if (IsLive()) onDragEnd.Fire(data);
}

void ScrollView::OnDisable() {
  dragging_ = false;
  hasPrevious_ = false;
  StopInertia();
}

void ScrollView::AfterFrame() {
  UiRect* c = content.Get();
  float dt = Object().GetEngine().GetTime().realDelta;
  if (!c || dt <= 0) return;

  Vec2 offset = BoundsOffset();
  if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
    Vec2 position = c->anchoredPosition;
    float* axes[2][3] = {{&position.x, &velocity_.x, &offset.x},
                         {&position.y, &velocity_.y, &offset.y}};
    for (auto& axis : axes) {
      float& p = *axis[0];
      float& v = *axis[1];
      float off = *axis[2];
      if (edgeRule == EdgeRule::Spring && off != 0) {
        p = SpringTowards(p, p + off, v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        v *= std::pow(speedKeptPerSecond, dt);
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (edgeRule == EdgeRule::Stop) position += BoundsOffset(position - c->anchoredPosition);
    SetContentPosition(position);
  }

  if (dragging_ && inertia && hasPrevious_) {
    // The drag's velocity, smoothed over about a tenth of a second so that one uneven frame
    // does not decide the throw.
    Vec2 fresh = (c->anchoredPosition - previousPosition_) * (1 / dt);
    velocity_ += (fresh - velocity_) * std::min(1.0f, dt * 10);
  }
  previousPosition_ = c->anchoredPosition;
  hasPrevious_ = true;
}

}  // namespace qt
