// The rectangle of a UI element, placed inside its parent's rectangle by anchors, a pivot, an
// anchored position and a size offset. It sits next to the object's Transform; of the
// Transform only the local scale (x and y, about the pivot) takes part in UI placement.
//
// Anchors are fractions of the parent rectangle measured from its lower-left corner. The pivot
// is a fraction of this rectangle. The anchored position is the pivot's offset from the anchor
// reference point (the anchors' rectangle at the pivot's fractions). The size is the anchors'
// span plus sizeOffset. Units are canvas units: screen pixels divided by the canvas's scale.
// A rectangle with a maxAspect is narrowed about its pivot to at most that width per unit of
// height, so that a portrait layout keeps its shape on a wider screen.
#pragma once

#include "engine/input.h"
#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class Canvas;

// Maps a UI element's local coordinates (origin at its pivot, canvas units before any scale
// below it) to screen pixels.
struct UiFrame {
  Vec2 origin;       // screen position of the local origin
  Vec2 scale{1, 1};  // screen pixels per local unit

  Vec2 ToScreen(Vec2 local) const {
    return {origin.x + local.x * scale.x, origin.y + local.y * scale.y};
  }
  Vec2 ToLocal(Vec2 screen) const {
    return {(screen.x - origin.x) / scale.x, (screen.y - origin.y) / scale.y};
  }
  Rect ToScreen(Rect local) const {
    Vec2 a = ToScreen(Vec2{local.x, local.y});
    return {a.x, a.y, local.width * scale.x, local.height * scale.y};
  }
  Rect ToLocal(Rect screen) const {
    Vec2 a = ToLocal(Vec2{screen.x, screen.y});
    return {a.x, a.y, screen.width / scale.x, screen.height / scale.y};
  }
};

class UiRect : public ComponentOf<UiRect> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeOffset{100, 100};
  float maxAspect = 0;  // width / height at most; 0 for any

  Vec2 AnchoredPosition() const { return anchoredPosition; }
  void SetAnchoredPosition(Vec2 p) { anchoredPosition = p; }

  // This rectangle inside `parent` (given in the parent's coordinates), in the same
  // coordinates, before this element's own scale.
  Rect RectInParent(Rect parent) const;

  // The rectangle in local coordinates: origin at the pivot.
  Rect LocalRect() const;
  Vec2 Size() const {
    Rect r = LocalRect();
    return {r.width, r.height};
  }
  // The parent's rectangle in the parent's local coordinates. For a root element (or a
  // canvas's own rectangle) this is the canvas (or, outside any canvas, the screen).
  Rect ParentRect() const;
  // Local coordinates to screen pixels, and the parent's.
  UiFrame Frame() const;
  UiFrame ParentFrame() const;
  // The rectangle on the screen, in pixels, origin bottom-left. Rotation is not taken into
  // account.
  Rect ScreenRect() const { return Frame().ToScreen(LocalRect()); }

  // The UiRect of the parent object, if it has one.
  UiRect* ParentUiRect() const;
  // The canvas this element is drawn on: the nearest Canvas on this object or an ancestor.
  Canvas* GetCanvas() const;
};

}  // namespace qt
