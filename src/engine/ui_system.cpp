#include "engine/ui_system.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_clip.h"
#include "engine/ui/ui_rect.h"

namespace qt {
namespace {

// The first active, enabled handler of kind H on `object` or its ancestors.
template <class H>
Component* FindHandler(const SceneObject* object) {
  for (const SceneObject* o = object; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (dynamic_cast<H*>(c.get()) && c->IsLive()) return c.get();
  return nullptr;
}

template <class H>
H* As(const Ref<Component>& ref) {
  return dynamic_cast<H*>(ref.Get());
}

// Canvases nested inside are left to their own turn. `clip` is the clip of the parent (null
// for none); an enabled RectClip here narrows it to this object's rectangle.
void VisitTree(SceneObject& object, const SceneObject& canvasRoot, const Rect* clip,
               const UiSystem::DrawVisitor& visit) {
  if (!object.ActiveFlag()) return;
  if (&object != &canvasRoot && object.FindOwn<Canvas>()) return;
  Rect narrowed;
  if (const RectClip* own = object.FindOwn<RectClip>(); own && own->Enabled())
    if (const UiRect* rect = object.FindOwn<UiRect>()) {
      narrowed = clip ? rect->ScreenRect().Intersection(*clip) : rect->ScreenRect();
      clip = &narrowed;
    }
  for (const auto& c : object.Components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->Enabled()) visit(*g, clip);
  for (SceneObject* child : object.Children()) VisitTree(*child, canvasRoot, clip, visit);
}

}  // namespace

void UiSystem::VisitInDrawOrder(const Engine& engine, const DrawVisitor& visit) {
  // Kept between calls so that the renderer's walk every frame allocates nothing once warm; the
  // walk is never re-entered (a visitor does not walk again).
  static std::vector<Canvas*> canvases;
  canvases.clear();
  engine.FindComponents(canvases);
  std::erase_if(canvases, [](const Canvas* c) { return !c->Enabled(); });
  // In sort order, ties in hierarchy order: an insertion sort, stable like std::stable_sort
  // but without its scratch buffer from the heap on every call (a scene has a few canvases).
  for (size_t i = 1; i < canvases.size(); ++i) {
    Canvas* c = canvases[i];
    size_t j = i;
    for (; j > 0 && c->sortOrder < canvases[j - 1]->sortOrder; --j) canvases[j] = canvases[j - 1];
    canvases[j] = c;
  }
  for (Canvas* canvas : canvases) VisitTree(canvas->Object(), canvas->Object(), nullptr, visit);
}

ObjectRef UiSystem::TargetAt(const Engine& engine, Vec2 screen) const {
  SceneObject* topmost = nullptr;
  VisitInDrawOrder(engine, [&](Graphic& g, const Rect* clip) {
    if (!g.pointerTarget || (clip && !clip->Contains(screen))) return;
    const UiRect* rect = g.GetUiRect();
    if (rect && rect->ScreenRect().Contains(screen)) topmost = &g.Object();
  });
  return topmost;
}

Button* UiSystem::ButtonAt(const Engine& engine, Vec2 screen) const {
  ObjectRef target = TargetAt(engine, screen);
  for (const SceneObject* o = target.Get(); o; o = o->Parent())
    if (Button* b = o->FindOwn<Button>(); b && b->IsLive())
      return b->IsInteractable() ? b : nullptr;
  return nullptr;
}

std::optional<Rect> UiSystem::ScreenRectOf(const SceneObject& object) {
  const UiRect* rect = object.FindOwn<UiRect>();
  if (!rect) return std::nullopt;
  return rect->ScreenRect();
}

InputField* UiSystem::Focused() const { return As<InputField>(focused_); }

void UiSystem::SetFocus(InputField* field) { focused_ = field; }

UiPointer UiSystem::EventData(const Engine& engine, Vec2 position, Vec2 delta) const {
  return {position, delta, pressPosition_, TargetAt(engine, position)};
}

void UiSystem::Route(Engine& engine) {
  if (!typed_.empty()) {
    std::string typed;
    typed.swap(typed_);
    if (InputField* field = Focused(); field && field->IsInteractable()) field->Type(typed);
  }

  const Input& input = engine.GetInput();
  if (input.PointerPressed()) {
    pressPosition_ = input.PointerPosition();
    Press(engine, EventData(engine, input.PointerPosition(), input.PointerDelta()));
  } else if (input.PointerReleased()) {
    Release(engine, EventData(engine, input.PointerPosition(), input.PointerDelta()));
  } else if (input.PointerHeld() && tracking_) {
    Hold(EventData(engine, input.PointerPosition(), input.PointerDelta()));
  }
}

void UiSystem::Press(Engine&, const UiPointer& data) {
  tracking_ = true;
  dragging_ = false;
  Component* handler = FindHandler<PointerHandler>(data.hit.Get());
  if (InputField* field = Focused(); field && field != handler) field->Unfocus();
  pressTarget_ = handler;
  dragTarget_ = FindHandler<DragHandler>(data.hit.Get());
  if (auto* h = As<PointerHandler>(pressTarget_)) h->OnPress(data);
  if (auto* d = As<DragHandler>(dragTarget_)) d->OnDragPress(data);
}

void UiSystem::Hold(const UiPointer& data) {
  if (!dragging_) {
    if (!As<DragHandler>(dragTarget_) || (data.position - pressPosition_).Length() < kDragThreshold)
      return;
    dragging_ = true;
    // The drag takes the gesture over: the pressed element is let go and will not be clicked.
    if (pressTarget_.Get() != dragTarget_.Get()) {
      if (auto* h = As<PointerHandler>(pressTarget_)) h->OnRelease(data);
      pressTarget_ = {};
    }
    if (auto* d = As<DragHandler>(dragTarget_)) d->OnDragStart(data);
    if (auto* d = As<DragHandler>(dragTarget_)) d->OnDragMove(data);
    return;
  }
  if (data.delta == Vec2{}) return;
  if (auto* d = As<DragHandler>(dragTarget_)) d->OnDragMove(data);
}

void UiSystem::Release(Engine&, const UiPointer& data) {
  if (!tracking_) return;
  // Movement that came with the release counts as drag first.
  Hold(data);
  if (auto* h = As<PointerHandler>(pressTarget_)) {
    h->OnRelease(data);
    if (FindHandler<PointerHandler>(data.hit.Get()) == pressTarget_.Get()) {
      if (auto* still = As<PointerHandler>(pressTarget_)) still->OnTap(data);
    }
  }
  if (dragging_)
    if (auto* d = As<DragHandler>(dragTarget_)) d->OnDragEnd(data);
  tracking_ = false;
  dragging_ = false;
  pressTarget_ = {};
  dragTarget_ = {};
}

}  // namespace qt
