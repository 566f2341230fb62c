// The board registry: every block of the stage, gathered once, and lookups by cell and kind.
// Lookups take the first block in registry (hierarchy) order.
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "game/board/block.h"

namespace qt {

class BlockObserver : public ComponentOf<BlockObserver> {
 public:
  std::vector<Ref<Block>> blocks;

  bool BlockCheck(GridPosition position) const;
  bool BlockTypeCheck(GridPosition position, BlockType blockType) const;
  SceneObject* BlockObject(GridPosition position, BlockType blockType) const;
  Block* GetBlock(GridPosition position) const;
  Block* GetBlock(GridPosition position, BlockType blockType) const;
  bool GetUnionBlockUnionOn(GridPosition position) const;
  // One falling step for every block of that kind whose FallCancel is clear.
  void BlockFall(BlockType blockType);

 protected:
  void OnCreate() override;
};

}  // namespace qt
