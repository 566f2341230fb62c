// Shrinks its UI rectangle's anchors to the screen's safe area, once, when the scene starts.
#pragma once

#include "engine/input.h"
#include "engine/object.h"

namespace qt {

class SetCanvasBounds : public ComponentOf<SetCanvasBounds> {
 public:
  // `area` in screen pixels, origin bottom-left; the rectangle's offsets stay as they are.
  void ApplySafeArea(Rect area);

 protected:
  void Start() override;
  void OnFrame() override {}
};

}  // namespace qt
