#include "game/board/block_observer.h"

#include "engine/physics.h"
#include "game/common/utility.h"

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

void BlockObserver::BlockFall(BlockType blockType) {
  for (const Ref<Block>& ref : blocks) {
    Block* b = ref.Get();
    if (!b || b->blockType != blockType || b->FallCancel) continue;
    Transform& t = b->GetTransform();
    RaycastHit hit;
    if (Raycast(t.Position(), t.TransformDirection(Vec3::Down()), 0.5f, hit)) {
      t.SetPosition(Utility::ToGridPosition(t.Position()).ToVector());
    } else {
      t.SetPosition(t.Position() + Vec3{0, -0.1f, 0});
    }
  }
}

}  // namespace qt
