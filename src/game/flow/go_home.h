// Button operation: straight back to the stage select screen, without fade or sound.
#pragma once

#include "engine/object.h"

namespace qt {

class GoHome : public ComponentOf<GoHome> {
 public:
  void OnClick();
};

}  // namespace qt
