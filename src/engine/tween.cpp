// The tween system (its update, stopping and the handles' calls) and the eases.
#include "engine/tween.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/time.h"
#include "engine/tween_nodes.h"

namespace qt {

using detail::CallData;
using detail::OwnerState;
using detail::SequenceData;
using detail::TweenId;
using detail::TweenNode;

// Ids wait in `pending` until the next update moves them to `running`; both lists hold ids rather
// than pointers, so an entry whose node has gone is found out by a lookup.
struct TweenSystem::Impl {
  explicit Impl(const Time& t) : time(t) {
    running.reserve(256);
    pending.reserve(64);
  }

  const Time& time;
  detail::TweenNodes nodes;
  std::vector<TweenId> running;  // stand-alone nodes, in the order they were made
  std::vector<TweenId> pending;  // made since the last update began
  TweenId advancing;             // the stand-alone node being advanced right now

  bool Ended(const TweenNode& n) const { return n.stopped || n.finished; }

  // Works in two passes. The first plays nodes and may run callbacks; the second frees what has
  // ended. Freeing waits for the second pass so that `n` stays valid while callbacks stop or
  // finish tweens.
  void Update() {
    // Tweens made before this point advance now; those made by callbacks below wait a frame.
    for (TweenId id : pending) running.push_back(id);
    // Emptied before any callback runs, because a tween made by a callback is pushed here and has
    // to survive until the next update.
    pending.clear();

    for (size_t i = 0; i < running.size(); ++i) {
      TweenId id = running[i];
      TweenNode* n = nodes.Find(id);
      // A tween is queued when it is made, so one later put into a sequence still has its entry
      // here. Skipping it keeps it from advancing on its own as well as through the sequence.
      if (!n || n->InSequence() || Ended(*n)) continue;
      if (nodes.Owners(*n) == OwnerState::Gone) {
        nodes.MarkStopped(*n);
        continue;
      }
      // The clock is chosen anew each frame. With a real delta of 0.02 and a time scale of 0.5, a
      // node gains 0.01 seconds, or 0.02 on real time.
      n->position += n->realTime ? time.realDelta : time.gameDelta;
      // Lets Stop recognise a Finish that a callback makes on the very node being played.
      advancing = id;
      bool finished = detail::PlayAt(nodes, *n, n->position);
      advancing = {};
      // A stop made during play wins over both a requested finish and a normal end, so no
      // completion callback runs.
      if (n->stopped) continue;
      if (n->finishRequested) {
        detail::FinishNow(nodes, *n);
        continue;
      }
      if (finished) {
        // Set before the callback, so that Stop or Finish called from inside it finds the tween
        // ended and does nothing.
        n->finished = true;
        if (n->onCompletion) n->onCompletion();
      }
    }

    // Drop what has ended, and stand-alone entries of tweens that were put into a sequence.
    size_t kept = 0;
    // Compacts in place and keeps the order; `kept` never passes `i`. If the second of three
    // entries has ended, the third moves to slot 1 and the size becomes 2.
    for (size_t i = 0; i < running.size(); ++i) {
      TweenId id = running[i];
      TweenNode* n = nodes.Find(id);
      if (!n || n->InSequence()) continue;
      if (Ended(*n)) {
        nodes.Free(id);
        continue;
      }
      running[kept++] = id;
    }
    running.resize(kept);
  }

  // With `finish`, a stand-alone tween first jumps to its end and runs its callback.
  void Stop(TweenId id, bool finish) {
    TweenNode* n = nodes.Find(id);
    if (!n || Ended(*n)) return;
    if (finish && !n->InSequence()) {
      // Finishing here would play the node again from within its own PlayAt, so only a flag is
      // left and Update finishes it once PlayAt returns.
      if (advancing == id) {
        n->finishRequested = true;
        return;
      }
      detail::FinishNow(nodes, *n);
      if (n->stopped) return;
    }
    nodes.MarkStopped(*n);
  }

  // Walks up through nested sequences, since stopping or completing an outer one ends the members
  // too.
  bool IsRunning(TweenId id) {
    TweenNode* n = nodes.Find(id);
    if (!n || Ended(*n)) return false;
    // A member runs as long as the sequence holding it.
    for (TweenNode* p = n; p->InSequence();) {
      p = &nodes.At(p->parent);
      if (Ended(*p)) return false;
    }
    return true;
  }
};

// --- Access for the makers --------------------------------------------------------------------

namespace detail {

TweenSystem::Impl* TweenAccess::Current() {
  return Engine::HasCurrent() ? Engine::Current().Tweens().impl_.get() : nullptr;
}

TweenNodes* TweenAccess::Nodes() {
  TweenSystem::Impl* impl = Current();
  return impl ? &impl->nodes : nullptr;
}

// Needs a current engine: NewNode calls it only after Nodes() has returned a pool.
void TweenAccess::Queue(TweenId id) { Current()->pending.push_back(id); }

// Gives null both without an engine and for an id that is no longer live, which makes the setters
// below do nothing on an empty handle.
TweenNode* TweenAccess::Find(TweenId id) {
  TweenNodes* nodes = Nodes();
  return nodes ? nodes->Find(id) : nullptr;
}

}  // namespace detail

// --- Eases ------------------------------------------------------------------------------------

float EasedProgress(Ease ease, float t) {
  // Every curve gives 0 at 0 and 1 at 1. At t = 0.5, OutQuadratic gives 0.75, InQuadratic 0.25 and
  // OutCubic 0.875, while the two halves of InOutQuadratic meet at 0.5.
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuadratic:
      return 1 - (1 - t) * (1 - t);
    case Ease::InQuadratic:
      return t * t;
    case Ease::InOutQuadratic:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutCubic: {
      float s = 1 - t;
      return 1 - s * s * s;
    }
    case Ease::OutOvershoot: {
      // Overshoots by about 10% before settling; the usual constant for that overshoot.
      constexpr float kBack = 1.70158f;
      // `s` runs from -1 to 0. At t = 0.5 the result is about 1.09, already past the end value.
      float s = t - 1;
      return 1 + (kBack + 1) * s * s * s + kBack * s * s;
    }
  }
  return t;
}

// --- Handles ----------------------------------------------------------------------------------

namespace {
TweenNode* FindNode(TweenId id) { return detail::TweenAccess::Find(id); }
}  // namespace

Tween& Tween::WithCompletionCallback(std::function<void()> callback) {
  if (TweenNode* n = FindNode(id_)) n->onCompletion = std::move(callback);
  return *this;
}

Tween& Tween::WithLoopCount(int loops) {
  // Any negative count becomes -1 and 0 becomes 1, so -5 loops without end and 0 still plays once.
  if (TweenNode* n = FindNode(id_)) n->loops = loops < 0 ? -1 : std::max(loops, 1);
  return *this;
}

Tween& Tween::WithEase(Ease ease) {
  if (TweenNode* n = FindNode(id_))
    if (detail::ValueData* value = n->Value()) value->ease = ease;
  return *this;
}

Tween& Tween::WithRealTime(bool realTime) {
  if (TweenNode* n = FindNode(id_)) n->realTime = realTime;
  return *this;
}

Tween& Tween::WithDelay(float seconds) {
  if (TweenNode* n = FindNode(id_)) n->delay = std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::WithOwner(ObjectRef owner) {
  if (TweenNode* n = FindNode(id_)) {
    n->owner = owner;
    // Kept apart from the reference, so that a tween whose owner has been destroyed can be told
    // from one that never had an owner.
    n->hasOwner = true;
  }
  return *this;
}

bool Tween::IsRunning() const {
  TweenSystem::Impl* impl = detail::TweenAccess::Current();
  return impl && impl->IsRunning(id_);
}

void Tween::Stop() {
  if (TweenSystem::Impl* impl = detail::TweenAccess::Current()) impl->Stop(id_, false);
}

void Tween::Finish() {
  if (TweenSystem::Impl* impl = detail::TweenAccess::Current()) impl->Stop(id_, true);
}

Sequence& Sequence::AppendTween(Tween tween) {
  if (TweenSystem::Impl* impl = detail::TweenAccess::Current())
    detail::Insert(impl->nodes, id_, tween.Id(), false);
  return *this;
}

Sequence& Sequence::JoinTween(Tween tween) {
  if (TweenSystem::Impl* impl = detail::TweenAccess::Current())
    detail::Insert(impl->nodes, id_, tween.Id(), true);
  return *this;
}

Sequence& Sequence::AppendPause(float seconds) {
  TweenId id;
  // A pause is a call node with a length but no action.
  if (TweenNode* n = detail::TweenAccess::NewNode<CallData>(id)) {
    n->length = std::max(seconds, 0.0f);
    AppendTween(Tween(id));
  }
  return *this;
}

Sequence& Sequence::AppendCall(std::function<void()> callback) {
  TweenId id;
  if (TweenNode* n = detail::TweenAccess::NewNode<CallData>(id)) {
    n->Call()->action = std::move(callback);
    AppendTween(Tween(id));
  }
  return *this;
}

// --- System -----------------------------------------------------------------------------------

TweenSystem::TweenSystem(const Time& time) : impl_(std::make_unique<Impl>(time)) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
TweenSystem::~TweenSystem() = default;

void TweenSystem::Update() { impl_->Update(); }

// Counts pending tweens too, so a new tween counts before its first update.
int TweenSystem::Running() const {
  int count = 0;
  for (const auto* list : {&impl_->running, &impl_->pending})
    for (TweenId id : *list) {
      TweenNode* n = impl_->nodes.Find(id);
      if (n && !n->InSequence() && !impl_->Ended(*n)) ++count;
    }
  return count;
}

}  // namespace qt
