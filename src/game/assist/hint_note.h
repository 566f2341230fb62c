// "with hints" on the clear screen: shown when any hint was used on the current stage.
#pragma once

#include "engine/object.h"

namespace qt {

class HintNote : public ComponentOf<HintNote> {
 protected:
  void Start() override;
};

}  // namespace qt
