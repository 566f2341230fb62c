// Turns a set of objects about their vertical axes, each slower than the one before.
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class FieldControl : public ComponentOf<FieldControl> {
 public:
  std::vector<ObjectRef> rotateObject;
  std::vector<bool> Reverse;  // true turns object i the other way; as long as rotateObject
  float speed = 10;           // degrees per second of the first object
  float speedAdjustment = 1.25f;

 protected:
  void OnFrame() override;
};

}  // namespace qt
