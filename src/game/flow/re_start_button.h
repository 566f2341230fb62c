// Button operation: reloads the active scene at once, without fade or sound.
#pragma once

#include "engine/object.h"

namespace qt {

class ReStartButton : public ComponentOf<ReStartButton> {
 public:
  void OnClick();
};

}  // namespace qt
