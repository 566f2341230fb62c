// One of a paged view's two arrow controls, with its endless sideways nudge.
#pragma once

#include "engine/object.h"

namespace qt {

class Arrow : public ComponentOf<Arrow> {
 public:
  bool TrueRight = false;  // the arrow that points to the right

  // Opaque white, then forever: 4 units outward, 4 units past the rest inward, and a hold,
  // 0.25 s each, every loop from the rest position read now.
  void Anim();
};

}  // namespace qt
