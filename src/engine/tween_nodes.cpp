/*
 * Frees nodes, marks them stopped and works out whether their owners still exist, in each case
 * recursing from a sequence into its members.
 */
#include "engine/tween_nodes.h"

namespace qt::detail {

void TweenNodes::Free(TweenId id) {
  TweenNode& node = At(id);
  std::vector<SequenceData::Entry> keep;
  if (SequenceData* sequence = node.Sequence()) {
    for (const SequenceData::Entry& e : sequence->entries)
      if (Find(e.id)) Free(e.id);
    keep = std::move(sequence->entries);
    keep.clear();
  }
  // Resets the node before its id is released; the emptied entries are carried across the reset so
  // that their storage can be reused.
  node = TweenNode{};
  if (keep.capacity() > 0) node.data.emplace<SequenceData>().entries = std::move(keep);
  pool_.Release(id);
}

void TweenNodes::MarkStopped(TweenNode& node) {
  node.stopped = true;
  if (SequenceData* sequence = node.Sequence())
    for (const SequenceData::Entry& e : sequence->entries)
      if (TweenNode* member = Find(e.id)) MarkStopped(*member);
}

OwnerState TweenNodes::Owners(TweenNode& node) {
  if (node.hasOwner) {
    SceneObject* o = node.owner.Get();
    return !o || o->IsDestroying() ? OwnerState::Gone : OwnerState::Alive;
  }
  OwnerState state = OwnerState::None;
  if (SequenceData* sequence = node.Sequence())
    for (const SequenceData::Entry& e : sequence->entries) {
      TweenNode* member = Find(e.id);
      // Stopped members have no say. One living owner keeps the whole sequence going; it is Gone
      // only when no member is Alive and at least one is Gone.
      if (!member || member->stopped) continue;
      OwnerState s = Owners(*member);
      if (s == OwnerState::Alive) return OwnerState::Alive;
      if (s == OwnerState::Gone) state = OwnerState::Gone;
    }
  return state;
}

}  // namespace qt::detail
