/*
 * Builds UI objects by adding components to newly created scene objects, and returns a reference
 * so the caller can adjust the result. MakeRect and MakeFill supply the UiRect, one for a fixed
 * size at a point, the other for a stretch over the parent. Images, labels and counters get their
 * rectangle from one of these two, and a button is an image with a label nested in it. No state is
 * kept here between calls.
 */
#include "content/ui_kit.h"

#include <algorithm>

#include "content/sprite_painter.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/presentation/canvas_scaler_controller.h"
#include "game/presentation/set_canvas_bounds.h"
#include "game/progress/count.h"

namespace qt {

SceneObject& MakeCanvas(Engine& engine, const std::string& name, int sortOrder, Transform* parent) {
  SceneObject& o = engine.CreateObject(name, parent);
  o.AddComponent<UiRect>();
  o.AddComponent<Canvas>().sortOrder = sortOrder;
  auto& scaler = o.AddComponent<CanvasScaler>();
  scaler.referenceResolution = {1080, 1920};
  // Scaled by the height: on a screen wider than the layout the whole portrait layout stands
  // in the middle at full height, the background filling the sides; screens twice as tall as
  // wide or more follow the width instead, so nothing is cut off at the sides.
  scaler.matchValue = 1;
  o.AddComponent<CanvasScalerController>();
  return o;
}

Transform& MakeSafeArea(Engine& engine, SceneObject& canvas) {
  SceneObject& o = engine.CreateObject("SafeArea", &canvas.GetTransform());
  MakeFill(o);
  o.AddComponent<SetCanvasBounds>();
  SceneObject& portrait = engine.CreateObject("PortraitArea", &o.GetTransform());
  // Callers receive this inner transform, so their children obey both limits: a safe area 1920
  // high is narrowed to 1080 wide, while one already narrower keeps its own width.
  MakeFill(portrait).maxAspect = kPortraitAspect;
  return portrait.GetTransform();
}

UiRect& MakeRect(SceneObject& object, Vec2 anchor, Vec2 offset, Vec2 size) {
  auto& r = object.AddComponent<UiRect>();
  // With both anchors on one point the anchored span is zero, so sizeOffset is the whole size. In
  // MakeFill the anchors span the parent, and there a zero sizeOffset means exactly the parent's
  // size.
  r.anchorMin = r.anchorMax = anchor;
  r.anchoredPosition = offset;
  r.sizeOffset = size;
  return r;
}

UiRect& MakeFill(SceneObject& object) {
  auto& r = object.AddComponent<UiRect>();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.sizeOffset = {0, 0};
  return r;
}

Image& MakeImage(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
                 Vec2 offset, Vec2 size, Color color) {
  SceneObject& o = engine.CreateObject(name, &parent);
  MakeRect(o, anchor, offset, size);
  Image& image = o.AddComponent<Image>();
  image.SetColor(color);
  return image;
}

Image& MakeBackground(Engine& engine, Transform& canvas) {
  SceneObject& o = engine.CreateObject("Background", &canvas);
  MakeFill(o);
  return o.AddComponent<Image>();
}

Text& MakeLabel(Engine& engine, const std::string& name, Transform& parent, const std::string& text,
                int fontSize, Color color) {
  SceneObject& o = engine.CreateObject(name, &parent);
  // The label takes its parent's size. A caller that wants a box of its own resets the anchors and
  // sizeOffset afterwards, as the tutorial overlay does for its sentences.
  MakeFill(o);
  Text& label = o.AddComponent<Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.alignment = TextAlignment::Center;
  label.SetColor(color);
  return label;
}

Button& MakeButton(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
                   Vec2 offset, Vec2 size, const std::string& label, Color color) {
  Image& image = MakeImage(engine, name, parent, anchor, offset, size, color);
  // Rounding follows the shorter side, so a 480 x 150 button gets 150 * 0.4 = 60.
  image.sprite = RoundedSprite(size, std::min(size.x, size.y) * 0.4f);
  Button& button = image.Object().AddComponent<Button>();
  button.targetGraphic = &image;
  MakeLabel(engine, "Label", image.GetTransform(), label, kSmallestText, {1, 1, 1, 1});
  return button;
}

count& MakeCounter(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
                   Vec2 offset, const std::vector<SpritePtr>& digits) {
  SceneObject& o = engine.CreateObject(name, &parent);
  MakeRect(o, anchor, offset, {240, 120});
  count& c = o.AddComponent<count>();
  c.Number = digits;
  // Listed from left to right: the loop puts the hundreds at -72, the tens at 0 and the units at
  // 72, so digits 70 wide stand 2 units apart.
  Ref<Image>* places[] = {&c.Number100, &c.Number10, &c.Number1};
  for (int i = 0; i < 3; ++i)
    *places[i] = &MakeImage(engine, "Digit", o.GetTransform(), {0.5f, 0.5f},
                            {static_cast<float>(i - 1) * 72, 0}, {70, 110}, {1, 1, 1, 1});
  return c;
}

}  // namespace qt
