/*
 * Gathers the blocks below this object once, then answers every cell lookup through a hash index
 * built on demand. Each lookup ends in FirstAt, which rebuilds the index when the shared cell
 * version or the block count has moved on. Lookups see the cells stored by Block::Sample, while
 * the falling step moves transforms directly, so a fallen block is found at its new cell only
 * after its next sample.
 */
#include "game/board/block_observer.h"

#include "engine/physics.h"
#include "game/common/utility.h"

namespace qt {

void BlockObserver::OnCreate() {
  std::vector<Block*> found;
  Object().CollectBelow(found);
  blocks.assign(found.begin(), found.end());
}

namespace {

// The mask must be a power of two minus one. Negative coordinates wrap through uint32_t, so they
// hash as well as positive ones.
size_t Bucket(GridPosition p, size_t mask) {
  uint64_t h = static_cast<uint32_t>(p.x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint32_t>(p.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<uint32_t>(p.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return static_cast<size_t>(h ^ (h >> 29)) & mask;
}

}  // namespace

void BlockObserver::RebuildIndex() const {
  // At least twice as many buckets as blocks keeps the chains short: for 20 blocks, 16 grows to 32
  // and then 64.
  size_t buckets = 16;
  while (buckets < blocks.size() * 2) buckets *= 2;
  heads_.assign(buckets, -1);
  next_.assign(blocks.size(), -1);
  // Pushed on the chain fronts from the last block to the first, so each chain runs in
  // ascending registry order and the first match on it is the first in `blocks`.
  for (size_t i = blocks.size(); i-- > 0;) {
    const Block* b = blocks[i].Get();
    if (!b) continue;
    int32_t& head = heads_[Bucket(b->position, buckets - 1)];
    next_[i] = head;
    head = static_cast<int32_t>(i);
  }
  indexedVersion_ = Block::cellsVersion;
  indexedCount_ = blocks.size();
  indexed_ = true;
}

int BlockObserver::FirstAt(GridPosition position, const BlockType* blockType) const {
  if (!indexed_ || indexedVersion_ != Block::cellsVersion || indexedCount_ != blocks.size())
    RebuildIndex();
  for (int32_t i = heads_[Bucket(position, heads_.size() - 1)]; i >= 0;
       i = next_[static_cast<size_t>(i)]) {
    // Different cells can share a bucket and a block can vanish after indexing, so each entry is
    // checked again.
    const Block* b = blocks[static_cast<size_t>(i)].Get();
    if (b && b->position == position && (!blockType || b->blockType == *blockType)) return i;
  }
  return -1;
}

Block* BlockObserver::GetBlock(GridPosition position) const {
  int i = FirstAt(position, nullptr);
  return i < 0 ? nullptr : blocks[static_cast<size_t>(i)].Get();
}

Block* BlockObserver::GetBlock(GridPosition position, BlockType blockType) const {
  int i = FirstAt(position, &blockType);
  return i < 0 ? nullptr : blocks[static_cast<size_t>(i)].Get();
}

bool BlockObserver::BlockCheck(GridPosition position) const { return GetBlock(position); }

bool BlockObserver::BlockTypeCheck(GridPosition position, BlockType blockType) const {
  return GetBlock(position, blockType);
}

SceneObject* BlockObserver::BlockObject(GridPosition position, BlockType blockType) const {
  Block* b = GetBlock(position, blockType);
  return b ? &b->Object() : nullptr;
}

bool BlockObserver::GetUnionBlockUnionOn(GridPosition position) const {
  Block* b = GetBlock(position, BlockType::Union);
  return b && b->Unionon;
}

void BlockObserver::BlockFall(BlockType blockType) {
  for (const Ref<Block>& ref : blocks) {
    Block* b = ref.Get();
    if (!b || b->blockType != blockType || b->FallCancel) continue;
    Transform& t = b->GetTransform();
    RayHit hit;
    // Half a unit is probed along the block's own down. A hit snaps it to its cell and a miss
    // lowers it by 0.1, so a fall takes repeated calls.
    if (CastRay(t.Position(), t.DirectionToWorld(Vec3::Down()), 0.5f, hit)) {
      t.SetPosition(Utility::ToGridPosition(t.Position()).ToVector());
    } else {
      t.SetPosition(t.Position() + Vec3{0, -0.1f, 0});
    }
  }
}

}  // namespace qt
