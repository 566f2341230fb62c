// Playing a node at a time: its delay, its loops, and one loop of each kind.
#include <algorithm>
#include <cmath>

#include "engine/tween_nodes.h"

namespace qt::detail {
namespace {

void PlayLoopAt(TweenNodes& nodes, TweenNode& node, double t);

void RewindMembers(TweenNodes& nodes, TweenNode& node) {
  SequenceData* sequence = node.Sequence();
  if (!sequence) return;
  for (SequenceData::Entry& e : sequence->entries) {
    e.done = false;
    if (TweenNode* member = nodes.Find(e.id)) {
      member->loop = 0;
      RewindMembers(nodes, *member);
    }
  }
}

void Restart(TweenNodes& nodes, TweenNode& node) {
  ++node.loop;
  RewindMembers(nodes, node);
}

// The members of a sequence at `t` seconds into one of its loops, in timeline order.
void PlayMembersAt(TweenNodes& nodes, TweenNode& node, SequenceData& sequence, double t) {
  for (size_t i = 0; i < sequence.entries.size(); ++i) {
    SequenceData::Entry& e = sequence.entries[i];
    if (e.done) continue;
    if (t < e.start) break;  // entries are in order of their start
    TweenNode* member = nodes.Find(e.id);
    if (!member || member->stopped || nodes.Owners(*member) == OwnerState::Gone) {
      e.done = true;
      continue;
    }
    bool finished = PlayAt(nodes, *member, t - e.start);
    if (node.stopped) return;
    if (finished) {
      // Indexed again: a callback may have made tweens, but never grows a started sequence.
      sequence.entries[i].done = true;
      if (member->onCompletion) member->onCompletion();
      if (node.stopped) return;
    }
  }
}

// One loop of `node` at `t` seconds into it.
void PlayLoopAt(TweenNodes& nodes, TweenNode& node, double t) {
  if (ValueData* value = node.Value()) {
    WriteValueAt(*value, t, node.length);
  } else if (SequenceData* sequence = node.Sequence()) {
    PlayMembersAt(nodes, node, *sequence, t);
  } else if (CallData* call = node.Call()) {
    if (t >= node.length && call->action) call->action();
  }
}

}  // namespace

bool PlayAt(TweenNodes& nodes, TweenNode& node, double position) {
  if (position < node.delay) return false;
  if (!node.started) {
    node.started = true;
    if (SequenceData* sequence = node.Sequence(); sequence && !sequence->laidOut)
      LayOut(nodes, node, *sequence);
  }
  double local = position - node.delay;
  double d = node.length;
  bool endless = node.loops < 0;
  int loops = std::max(node.loops, 1);
  if (d <= 0) {
    // A zero-length timeline plays all of its loops at once, or one loop per update.
    if (endless) {
      PlayLoopAt(nodes, node, 0);
      if (!node.stopped) Restart(nodes, node);
      return false;
    }
    while (node.loop < loops - 1) {
      PlayLoopAt(nodes, node, 0);
      if (node.stopped) return false;
      Restart(nodes, node);
    }
    PlayLoopAt(nodes, node, 0);
    return true;
  }
  bool all = !endless && local >= d * loops;
  double target = all ? loops - 1 : std::floor(local / d);
  double t = all ? d : local - target * d;
  while (node.loop < target) {
    PlayLoopAt(nodes, node, d);
    if (node.stopped) return false;
    Restart(nodes, node);
  }
  PlayLoopAt(nodes, node, t);
  return all;
}

void FinishNow(TweenNodes& nodes, TweenNode& node) {
  if (!node.started) PlayAt(nodes, node, node.delay);
  if (node.stopped) return;
  if (node.loops < 0) {
    if (std::isfinite(node.length)) PlayLoopAt(nodes, node, node.length);
  } else {
    PlayAt(nodes, node, TotalLength(nodes, node));
  }
  if (node.stopped) return;
  node.finished = true;
  if (node.onCompletion) node.onCompletion();
}

}  // namespace qt::detail
