// The board's blocks by the cells they start in: what the registry's lookups answer before any
// union cube has moved, and the tables the rules model reads to skip work. Built once per stage.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "puzzle/block_kind.h"
#include "puzzle/box.h"
#include "puzzle/cell.h"
#include "puzzle/stage.h"

namespace qt::puzzle {

class BoardIndex {
 public:
  struct Block {
    BlockKind kind;
    Cell cell;  // where it stands until its union cube joins the piece
    int owner;  // the union cube it moves with (itself for a union cube), else -1
    int child;  // a union cube's ghost or key block, else -1
  };

  // A lookup for any kind of block.
  static constexpr int kAnyKind = -1;
  // What a lookup that finds nothing answers: it loses every comparison with a block.
  static constexpr int kNoBlock = INT_MAX;

  explicit BoardIndex(const Stage& stage);

  int BlockCount() const { return static_cast<int>(blocks_.size()); }
  const Block& At(int block) const { return blocks_[static_cast<size_t>(block)]; }
  // The box that holds every block and the piece's starting cell.
  const Box& Bounds() const { return bounds_; }

  // The first block in registry order, of `kind` or of any kind, that still stands in its
  // starting cell `c` (kNoBlock: none). `joined(unionCube)` tells whether a union cube travels
  // with the piece, and so its child with it. `c` by reference: a cell just built and passed in
  // registers is slow to read back whole.
  template <typename Joined>
  int FirstStanding(const Cell& c, int kind, const Joined& joined) const {
    size_t at;
    if (!bounds_.Find(c, at)) return kNoBlock;
    if (kind == kAnyKind && first_[at] != kDependsOnPiece) return first_[at];
    const uint8_t wanted = kind == kAnyKind ? 0xFF : static_cast<uint8_t>(1u << kind);
    if (!(kinds_[at] & wanted)) return kNoBlock;
    for (uint32_t i = start_[at]; i < start_[at + 1]; ++i) {
      const int index = blocksIn_[i];
      const Block& b = At(index);
      if (kind != kAnyKind && static_cast<int>(b.kind) != kind) continue;
      if (b.owner >= 0 && joined(b.owner)) continue;
      return index;
    }
    return kNoBlock;
  }

  // Goals, keyholes, walls and prohibited cells never move: their starting cells say it all.
  bool HasFixed(Cell c, BlockKind kind) const {
    size_t at;
    return bounds_.Find(c, at) && (kinds_[at] & (1u << static_cast<int>(kind)));
  }

  // Whether a union cube for which `joined` is false starts in `c` or next to it.
  template <typename Joined>
  bool NearLooseUnion(Cell c, const Joined& joined) const {
    return AnyUnionNear(c, [&joined](int cube) { return !joined(cube); });
  }
  // Whether `found` is true of one of the union cubes that start in `c` or next to it; it is
  // asked of them in turn until it is.
  template <typename Found>
  bool AnyUnionNear(Cell c, const Found& found) const {
    size_t at;
    if (!nearBox_.Find(c, at)) return false;
    for (int32_t i = nearStart_[at]; i < nearStart_[at + 1]; ++i)
      if (found(nearUnions_[static_cast<size_t>(i)])) return true;
    return false;
  }
  // Whether no other union cube starts in the cell of union cube `cube` or next to it.
  bool AloneNear(int cube) const {
    const size_t at = nearBox_.Index(At(cube).cell);
    return nearStart_[at + 1] - nearStart_[at] == 1;
  }

  // A goal stands somewhere in the row of layer y at depth z.
  bool GoalInRow(int y, int z) const {
    size_t at;
    return goalRowBox_.Find({goalRowBox_.lo.x, y, z}, at) && goalRows_[at];
  }

 private:
  // A cell's first block when a lookup's answer there depends on what has joined the piece.
  static constexpr int32_t kDependsOnPiece = -1;

  std::vector<Block> blocks_;
  Box bounds_;
  // Per cell of bounds_: where its blocks begin in blocksIn_ (one more entry at the end), one
  // bit per kind present, and the block any lookup finds there (kNoBlock for none).
  std::vector<uint32_t> start_;
  std::vector<int32_t> blocksIn_;
  std::vector<uint8_t> kinds_;
  std::vector<int32_t> first_;
  // Per cell of bounds_ grown by one: the union cubes that start in it or next to it.
  Box nearBox_;
  std::vector<int32_t> nearStart_, nearUnions_;
  // Per (y, z) of bounds_.
  Box goalRowBox_;
  std::vector<uint8_t> goalRows_;
};

}  // namespace qt::puzzle
