// Keeps its object's forward axis pointed at a fixed world point.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class MoveArrow81 : public ComponentOf<MoveArrow81> {
 public:
  Vec3 Taget;

 protected:
  void OnFrame() override;
};

}  // namespace qt
