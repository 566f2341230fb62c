// Turns its object about the vertical axis to face the main camera, every frame.
#pragma once

#include "engine/object.h"

namespace qt {

class BillBoard : public ComponentOf<BillBoard> {
 protected:
  // Mirrors the local scale in x, so that the picture reads the right way round once turned.
  void Start() override;
  void OnFrame() override;
};

}  // namespace qt
