/*
 * Turns a stage's block list into flat per-cell tables. The blocks come first, then the box around
 * them and the root, since that box sizes and numbers the tables. Cell `at` owns the entries from
 * start[at] up to start[at + 1] of a shared list, in ascending block index, so a lookup's first
 * match is the earliest block.
 */
#include "puzzle/board_index.h"

#include <array>

namespace qt::puzzle {

BoardIndex::BoardIndex(const Stage& stage) {
  blocks_.reserve(stage.blocks.size());
  for (size_t i = 0; i < stage.blocks.size(); ++i) {
    const StageBlock& b = stage.blocks[i];
    const int index = static_cast<int>(i);
    const int owner = b.kind == BlockKind::Union ? index : b.parent;
    blocks_.push_back({b.kind, b.cell, owner, -1});
    // The parent must come before its child in the stage: blocks_ holds only the entries up to `i`
    // here.
    if (b.parent >= 0) blocks_[static_cast<size_t>(b.parent)].child = index;
  }

  bounds_ = Box::Of(stage.root);
  for (const StageBlock& b : stage.blocks) bounds_ = bounds_.With(b.cell);
  const size_t cells = bounds_.Count();
  start_.assign(cells + 1, 0);
  // Counted one entry late, so the running sum gives starts: cells holding 2, 0 and 1 blocks give
  // 0, 2, 2, 3.
  for (const Block& b : blocks_) ++start_[bounds_.Index(b.cell) + 1];
  for (size_t i = 1; i <= cells; ++i) start_[i] += start_[i - 1];
  blocksIn_.assign(blocks_.size(), 0);
  kinds_.assign(cells, 0);
  // Write cursors, one per cell; start_ itself must stay intact for lookups.
  std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const size_t at = bounds_.Index(blocks_[i].cell);
    blocksIn_[fill[at]++] = static_cast<int32_t>(i);
    kinds_[at] |= static_cast<uint8_t>(1u << static_cast<int>(blocks_[i].kind));
  }
  // A cell's first block answers any lookup for it when it never moves.
  first_.assign(cells, kNoBlock);
  for (size_t at = 0; at < cells; ++at)
    if (start_[at] < start_[at + 1]) {
      const int32_t first = blocksIn_[start_[at]];
      first_[at] = At(first).owner < 0 ? first : kDependsOnPiece;
    }

  goalRowBox_ = {bounds_.lo, {1, bounds_.size.y, bounds_.size.z}};
  goalRows_.assign(goalRowBox_.Count(), 0);
  for (const Block& b : blocks_)
    if (b.kind == BlockKind::Goal)
      goalRows_[goalRowBox_.Index({bounds_.lo.x, b.cell.y, b.cell.z})] = 1;

  // The margin gives neighbours of blocks on the box's edge a valid index.
  nearBox_ = bounds_.Grown({1, 1, 1}, {1, 1, 1});
  std::vector<std::vector<int32_t>> near(nearBox_.Count());
  static constexpr std::array<Cell, 7> kSelfAndNeighbours{
      Cell{0, 0, 0},  Cell{0, 0, 1}, Cell{0, 0, -1}, Cell{1, 0, 0},
      Cell{-1, 0, 0}, Cell{0, 1, 0}, Cell{0, -1, 0}};
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].kind != BlockKind::Union) continue;
    for (Cell d : kSelfAndNeighbours)
      near[nearBox_.Index(blocks_[i].cell + d)].push_back(static_cast<int32_t>(i));
  }
  nearStart_.assign(near.size() + 1, 0);
  for (size_t i = 0; i < near.size(); ++i)
    nearStart_[i + 1] = nearStart_[i] + static_cast<int32_t>(near[i].size());
  for (const auto& list : near) nearUnions_.insert(nearUnions_.end(), list.begin(), list.end());
}

}  // namespace qt::puzzle
