#include "game/board/block_observer.h"

namespace qt {

void BlockObserver::OnCreate() {
  std::vector<Block*> found;
  Object().GetComponentsInChildren(found);
  blocks.assign(found.begin(), found.end());
}

Block* BlockObserver::GetBlock(GridPosition position) const {
  for (const Ref<Block>& ref : blocks) {
    Block* b = ref.Get();
    if (b && b->position == position) return b;
  }
  return nullptr;
}

Block* BlockObserver::GetBlock(GridPosition position, BlockType blockType) const {
  for (const Ref<Block>& ref : blocks) {
    Block* b = ref.Get();
    if (b && b->position == position && b->blockType == blockType) return b;
  }
  return nullptr;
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

}  // namespace qt
