// A cube of the board that takes part in the puzzle: its kind and the cell it occupies.
#pragma once

#include <cstdint>

#include "engine/object.h"
#include "game/common/grid.h"

namespace qt {

class Block : public ComponentOf<Block> {
 public:
  bool FallCancel = false;  // exempt from BlockFall
  bool Unionon = false;     // a union cube that has joined the piece
  bool FCheck = false;      // visited by this frame's union walk
  bool GCheck = false;      // visited by this frame's goal search
  BlockType blockType = BlockType::Block;
  GridPosition position;  // the cell at the last per-frame update; written only by OnFrame

  // Counts changes of any block's stored cell, so that the registry's index by cell knows when
  // to rebuild.
  static inline uint64_t cellsVersion = 0;

  GridPosition BlockPosition() const { return position; }
  BlockType GetBlockType() const { return blockType; }
  // What each per-frame update does: clears the walk marks and stores the current cell. The
  // undo's replay calls it where frames would have passed.
  void Sample();

 protected:
  void OnFrame() override;
};

}  // namespace qt
