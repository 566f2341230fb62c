/*
 * Clears the block's walk marks and refreshes its stored cell, raising the shared version only
 * when that cell changes.
 */
#include "game/board/block.h"

#include "engine/object.h"
#include "game/common/utility.h"

namespace qt {

void Block::OnFrame() { Sample(); }

void Block::Sample() {
  FCheck = false;
  GCheck = false;
  GridPosition now = Utility::ToGridPosition(GetTransform().Position());
  if (now != position) {
    position = now;
    ++cellsVersion;
  }
}

}  // namespace qt
