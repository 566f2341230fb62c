// The board registry: every block of the stage, gathered once, and lookups by cell and kind.
// Lookups take the first block in registry (hierarchy) order. They go through an index by stored
// cell that answers exactly as a pass over `blocks` would; the union walk asks it dozens of times
// in every idle frame.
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

 private:
  // Index into `blocks` of the first block at `position` (of `blockType` when given), or -1.
  int FirstAt(GridPosition position, const BlockType* blockType) const;
  void RebuildIndex() const;

  // Hash chains over stored cells: heads_[bucket] and next_[i] hold indices into `blocks`, each
  // chain in ascending registry order. Rebuilt whenever a stored cell has changed.
  mutable std::vector<int32_t> heads_;
  mutable std::vector<int32_t> next_;
  mutable uint64_t indexedVersion_ = 0;
  mutable size_t indexedCount_ = 0;
  mutable bool indexed_ = false;
};

}  // namespace qt
