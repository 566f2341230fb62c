// A decoration that the player controller turns by a small step after every accepted move.
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class BillBoardObsever : public ComponentOf<BillBoardObsever> {
 public:
  // Declared for scene data; no operation reads or writes them.
  int count_move = 0;
  int count_move2 = 0;
  Vec3 group1;
  Vec3 group2;
  std::vector<ObjectRef> group;

  // 5 degrees about its own up axis, added to the current rotation.
  void countmove();
};

}  // namespace qt
