// The two arrows of a paged view; starts their nudge when the scene starts.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class ArrowManager : public ComponentOf<ArrowManager> {
 public:
  ObjectRef Right;
  ObjectRef Left;

 protected:
  void Start() override;
};

}  // namespace qt
