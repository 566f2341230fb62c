// Makes the canvas scale follow the screen's width on screens at least twice as tall as wide,
// once, when the scene starts.
#pragma once

#include "engine/object.h"

namespace qt {

class CanvasScalerController : public ComponentOf<CanvasScalerController> {
 public:
  float width = 1080;  // the reference layout
  float height = 1920;

 protected:
  void Start() override;
};

}  // namespace qt
