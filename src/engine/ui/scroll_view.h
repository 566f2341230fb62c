// A scroll view: a content rectangle that follows drags inside a viewport, keeps moving after a
// drag with decaying velocity, and is pulled back when it has left its bounds.
//
// Bounds: on each enabled axis the content may not uncover the viewport; a content smaller
// than the viewport is treated as the viewport's size around its pivot. Positions and velocity
// are in the content's anchored units (its parent's coordinates). Motion runs in the
// after-frame step on real time, so it continues while the game's time scale is 0.
//
// A subclass reacts to drags by overriding OnDragStart / OnDragMove / OnDragEnd and calling the
// base first; other components can listen to onDragStart / onDragMove / onDragEnd.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_rect.h"

namespace qt {

class ScrollView : public ComponentOf<ScrollView>, public DragHandler {
 public:
  enum class EdgeRule { Free, Spring, Stop };

  Ref<UiRect> content;
  Ref<UiRect> viewport;    // empty: this object's own rectangle
  bool horizontal = true;  // off: drags and motion leave the content's x alone
  bool vertical = true;
  EdgeRule edgeRule = EdgeRule::Spring;
  float elasticity = 0.1f;  // seconds the spring back takes, roughly
  bool inertia = true;
  float speedKeptPerSecond = 0.135f;  // fraction of the velocity left after one second
  UiEvent<const UiPointer&> onDragStart;
  UiEvent<const UiPointer&> onDragMove;
  UiEvent<const UiPointer&> onDragEnd;

  Vec2 Velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopInertia() { velocity_ = {}; }
  bool IsDragging() const { return dragging_; }

  // How far the content must move (anchored units) to be back in bounds, had it first moved by
  // `delta`. Zero on disabled axes and for the Free rule.
  Vec2 BoundsOffset(Vec2 delta = {}) const;
  // The viewport in the content's parent coordinates.
  Rect ViewRect() const;

  void OnDragPress(const UiPointer&) override;
  void OnDragStart(const UiPointer& data) override;
  void OnDragMove(const UiPointer& data) override;
  void OnDragEnd(const UiPointer& data) override;

 protected:
  void OnDisable() override;
  void AfterFrame() override;

 private:
  // Moves the content, except along switched-off axes.
  void SetContentPosition(Vec2 p);
  UiRect* View() const;

  Vec2 velocity_;
  bool dragging_ = false;
  Vec2 contentStart_;  // content position when the drag began
  Vec2 pointerStart_;  // press position, in the content's parent coordinates
  Vec2 previousPosition_;
  bool hasPrevious_ = false;
};

}  // namespace qt
