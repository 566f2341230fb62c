// Builders for small UI trees in the UI tests.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace qt::ui_test {

inline SceneObject& MakeCanvas(Engine& engine, const std::string& name, int sortOrder = 0) {
  SceneObject& o = engine.CreateObject(name);
  o.AddComponent<UiRect>();
  o.AddComponent<Canvas>().sortOrder = sortOrder;
  return o;
}

// A rectangle with centre anchors and pivot, `center` away from the parent's centre.
inline UiRect& MakeRect(Engine& engine, const std::string& name, SceneObject& parent, Vec2 center,
                        Vec2 size) {
  SceneObject& o = engine.CreateObject(name, &parent.GetTransform());
  UiRect& r = o.AddComponent<UiRect>();
  r.anchoredPosition = center;
  r.sizeOffset = size;
  return r;
}

// The same with an image that takes the pointer.
inline Image& MakeImage(Engine& engine, const std::string& name, SceneObject& parent, Vec2 center,
                        Vec2 size) {
  return MakeRect(engine, name, parent, center, size).Object().AddComponent<Image>();
}

}  // namespace qt::ui_test
