#include "game/board/block.h"

#include "engine/object.h"
#include "game/common/utility.h"

namespace qt {

void Block::Update() {
  FCheck = false;
  GCheck = false;
  position = Utility::ToGridPosition(GetTransform().Position());
}

}  // namespace qt
