// Keeps its object alive across scene loads. No duplicate check: each load of a scene that
// holds one adds another survivor.
#pragma once

#include "engine/object.h"

namespace qt {

class DontDestroy : public ComponentOf<DontDestroy> {
 protected:
  void Start() override;
};

}  // namespace qt
