// Sequences: where each member starts on the timeline, and which tweens may join one.
#include <algorithm>
#include <limits>

#include "engine/tween_nodes.h"

namespace qt::detail {

double TotalLength(TweenNodes& nodes, TweenNode& node) {
  if (SequenceData* sequence = node.Sequence(); sequence && !sequence->laidOut)
    LayOut(nodes, node, *sequence);
  if (node.loops < 0) return std::numeric_limits<double>::infinity();
  return node.delay + node.length * std::max(node.loops, 1);
}

void LayOut(TweenNodes& nodes, TweenNode& node, SequenceData& sequence) {
  sequence.laidOut = true;
  double end = 0, lastStart = 0;
  for (SequenceData::Entry& e : sequence.entries) {
    TweenNode* member = nodes.Find(e.id);
    double total = member ? TotalLength(nodes, *member) : 0;
    e.start = e.join ? lastStart : end;
    if (!e.join) lastStart = e.start;
    end = std::max(end, e.start + total);
  }
  node.length = end;
}

void Insert(TweenNodes& nodes, TweenId sequenceId, TweenId memberId, bool join) {
  TweenNode* s = nodes.Find(sequenceId);
  TweenNode* m = nodes.Find(memberId);
  if (!s || !m || s == m) return;
  SequenceData* sequence = s->Sequence();
  if (!sequence) return;
  if (s->stopped || s->finished || sequence->laidOut || s->started) return;
  // A tween that runs already, or belongs elsewhere, keeps playing as it does.
  if (m->stopped || m->finished || m->started || m->InSequence()) return;
  for (TweenNode* p = s; p->InSequence();) {
    if (p->parent == memberId) return;  // would hold itself
    p = &nodes.At(p->parent);
  }
  sequence->entries.push_back({memberId, join, false, 0});
  m->parent = sequenceId;
}

}  // namespace qt::detail
