#pragma once

#include "engine/object.h"

namespace qt {

// Writes the stage's par into the "DesignMove" counter when the scene starts.
class DesignMove : public ComponentOf<DesignMove> {
 public:
  int designmove = 0;

  int GetDesignMove() const { return designmove; }
  void Start() override;
};

}  // namespace qt
