// Scrolls the main texture of its renderer's shared material at constant speeds: every object
// drawn with that material scrolls with it.
#pragma once

#include "engine/object.h"

namespace qt {

class TexScroll : public ComponentOf<TexScroll> {
 public:
  float Speed_X = 0;  // texture widths per second
  float Speed_Y = 0;

 protected:
  void OnFrame() override;
};

}  // namespace qt
