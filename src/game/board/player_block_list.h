// The piece's set of joined cubes and its geometric queries. The root cube (this component's
// own object) is never a member, but every query counts it. Answers are computed afresh from the
// cubes' current world positions at every call.
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "game/board/block.h"

namespace qt {

class BlockObserver;

class PlayerBlockList : public ComponentOf<PlayerBlockList> {
 public:
  std::vector<Ref<Block>> blocks;  // joined cubes in joining order
  Ref<BlockObserver> blockObserver;

  void AddBlock(Block& block) { blocks.emplace_back(&block); }
  std::vector<Ref<Block>>& GetBlocks() { return blocks; }

  GridPosition SelfPosition() const;

  GridPosition GetForwardPosition() const;
  GridPosition GetBackPosition() const;
  GridPosition GetRightPosition() const;
  GridPosition GetLeftPosition() const;
  GridPosition GetTopPosition() const;
  GridPosition GetBottomPosition() const;

  std::vector<Block*> GetForwardBlocks() const;
  std::vector<Block*> GetBackBlocks() const;
  std::vector<Block*> GetRightBlocks() const;
  std::vector<Block*> GetLeftBlocks() const;
  std::vector<Block*> GetTopBlocks() const;
  std::vector<Block*> GetBottomBlocks() const;
  // Members standing in the resting layer y = 0.
  std::vector<Block*> GetBottomBlocks2() const;

  GridPosition GetForwardBottomPosition() const;
  GridPosition GetBackBottomPosition() const;
  GridPosition GetRightBottomPosition() const;
  GridPosition GetLeftBottomPosition() const;

  int pivotForwardblockCount() const;
  int pivotbackblockCount() const;
  int pivotRightblockCount() const;
  int pivotLeftblockCount() const;
  float pivotForwardTopPosition() const;
  float pivotbackTopPosition() const;
  float pivotRightTopPosition() const;
  float pivotLeftTopPosition() const;
  int pivotForwardblockCount2() const;
  int pivotbackblockCount2() const;
  int pivotRightblockCount2() const;
  int pivotLeftblockCount2() const;

  // The same queries with the side as a value; the named ones above call these.
  enum class Side { Forward, Back, Right, Left, Top, Bottom };
  GridPosition Outermost(Side side) const;
  std::vector<Block*> Layer(Side side) const;
  GridPosition OutermostFooting(Side side) const;  // forward, back, right and left only
  int Overhang(Side side) const;                   // forward, back, right and left only
};

}  // namespace qt
