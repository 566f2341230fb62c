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

  bool Ended(const TweenNode& n) const { return n.killed || n.finished; }

  void Update() {
    // Tweens made before this point advance now; those made by callbacks below wait a frame.
    for (TweenId id : pending) running.push_back(id);
    pending.clear();

    for (size_t i = 0; i < running.size(); ++i) {
      TweenId id = running[i];
      TweenNode* n = nodes.Find(id);
      if (!n || n->InSequence() || Ended(*n)) continue;
      if (nodes.Owners(*n) == OwnerState::Gone) {
        nodes.MarkKilled(*n);
        continue;
      }
      n->position += n->unscaled ? time.realDelta : time.gameDelta;
      advancing = id;
      bool finished = detail::PlayAt(nodes, *n, n->position);
      advancing = {};
      if (n->killed) continue;
      if (n->completeRequested) {
        detail::CompleteNow(nodes, *n);
        continue;
      }
      if (finished) {
        n->finished = true;
        if (n->onComplete) n->onComplete();
      }
    }

    // Drop what has ended, and stand-alone entries of tweens that were put into a sequence.
    size_t kept = 0;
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

  void Kill(TweenId id, bool complete) {
    TweenNode* n = nodes.Find(id);
    if (!n || Ended(*n)) return;
    if (complete && !n->InSequence()) {
      if (advancing == id) {
        n->completeRequested = true;
        return;
      }
      detail::CompleteNow(nodes, *n);
      if (n->killed) return;
    }
    nodes.MarkKilled(*n);
  }

  bool IsActive(TweenId id) {
    TweenNode* n = nodes.Find(id);
    if (!n || Ended(*n)) return false;
    // A member is active as long as the sequence holding it.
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

void TweenAccess::Queue(TweenId id) { Current()->pending.push_back(id); }

TweenNode* TweenAccess::Find(TweenId id) {
  TweenNodes* nodes = Nodes();
  return nodes ? nodes->Find(id) : nullptr;
}

}  // namespace detail

// --- Eases ------------------------------------------------------------------------------------

float Evaluate(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutCubic: {
      float s = 1 - t;
      return 1 - s * s * s;
    }
    case Ease::OutBack: {
      // Overshoots by about 10% before settling; the usual constant for that overshoot.
      constexpr float kBack = 1.70158f;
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

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (TweenNode* n = FindNode(id_)) n->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::SetLoops(int loops) {
  if (TweenNode* n = FindNode(id_)) n->loops = loops < 0 ? -1 : std::max(loops, 1);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenNode* n = FindNode(id_))
    if (detail::ValueData* value = n->Value()) value->ease = ease;
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (TweenNode* n = FindNode(id_)) n->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (TweenNode* n = FindNode(id_)) n->delay = std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::SetLink(ObjectRef owner) {
  if (TweenNode* n = FindNode(id_)) {
    n->owner = owner;
    n->hasOwner = true;
  }
  return *this;
}

bool Tween::IsActive() const {
  TweenSystem::Impl* impl = detail::TweenAccess::Current();
  return impl && impl->IsActive(id_);
}

void Tween::Kill(bool complete) {
  if (TweenSystem::Impl* impl = detail::TweenAccess::Current()) impl->Kill(id_, complete);
}

Sequence& Sequence::Append(Tween tween) {
  if (TweenSystem::Impl* impl = detail::TweenAccess::Current())
    detail::Insert(impl->nodes, id_, tween.Id(), false);
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (TweenSystem::Impl* impl = detail::TweenAccess::Current())
    detail::Insert(impl->nodes, id_, tween.Id(), true);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  TweenId id;
  if (TweenNode* n = detail::TweenAccess::NewNode<CallData>(id)) {
    n->length = std::max(seconds, 0.0f);
    Append(Tween(id));
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  TweenId id;
  if (TweenNode* n = detail::TweenAccess::NewNode<CallData>(id)) {
    n->Call()->action = std::move(callback);
    Append(Tween(id));
  }
  return *this;
}

// --- System -----------------------------------------------------------------------------------

TweenSystem::TweenSystem(const Time& time) : impl_(std::make_unique<Impl>(time)) {}
TweenSystem::~TweenSystem() = default;

void TweenSystem::Update() { impl_->Update(); }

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
