#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/time.h"
#include "engine/tween_nodes.h"

namespace qt {

using detail::kNoNode;
using detail::NodeKind;
using detail::Shape;
using detail::TweenId;
using detail::TweenNode;
using detail::ValueTarget;

namespace {
using Entry = TweenNode::Entry;
constexpr double kEndless = std::numeric_limits<double>::infinity();
}  // namespace

struct TweenSystem::Impl {
  explicit Impl(const Time& t) : time(t) {
    running.reserve(256);
    pending.reserve(64);
    nodes.reserve(256);
  }

  const Time& time;
  // Nodes live behind pointers so that a callback that makes new tweens never moves them.
  std::vector<std::unique_ptr<TweenNode>> nodes;
  std::vector<uint32_t> freeNodes;
  std::vector<TweenId> running;  // stand-alone nodes, in the order they were made
  std::vector<TweenId> pending;  // made since the last update began
  uint32_t advancing = kNoNode;  // the stand-alone node being advanced right now

  TweenNode* Find(TweenId id) {
    if (id.generation == 0 || id.index >= nodes.size()) return nullptr;
    TweenNode* n = nodes[id.index].get();
    return n->inUse && n->generation == id.generation ? n : nullptr;
  }
  TweenNode* At(uint32_t index) { return nodes[index].get(); }

  TweenNode& New(NodeKind kind, TweenId& id) {
    uint32_t index;
    if (!freeNodes.empty()) {
      index = freeNodes.back();
      freeNodes.pop_back();
    } else {
      index = static_cast<uint32_t>(nodes.size());
      nodes.push_back(std::make_unique<TweenNode>());
    }
    TweenNode& n = *nodes[index];
    n.inUse = true;
    n.kind = kind;
    id = {index, n.generation};
    pending.push_back(id);
    return n;
  }

  void Free(uint32_t index) {
    TweenNode& n = *nodes[index];
    for (const Entry& e : n.entries)
      if (Find(e.id)) Free(e.id.index);
    uint32_t generation = n.generation + 1;
    if (generation == 0) generation = 1;
    std::vector<Entry> keep = std::move(n.entries);
    keep.clear();
    n = TweenNode{};
    n.entries = std::move(keep);  // keeps its capacity for the next sequence
    n.generation = generation;
    freeNodes.push_back(index);
  }

  void MarkKilled(TweenNode& n) {
    n.killed = true;
    for (const Entry& e : n.entries)
      if (TweenNode* c = Find(e.id)) MarkKilled(*c);
  }

  // 0: tied to no object; 1: tied to a live one; 2: every object it is tied to is gone.
  // A sequence's own link, when it has one, decides alone.
  int OwnState(TweenNode& n) {
    if (n.hasOwner) {
      SceneObject* o = n.owner.Get();
      return !o || o->IsDestroying() ? 2 : 1;
    }
    int state = 0;
    for (const Entry& e : n.entries) {
      TweenNode* c = Find(e.id);
      if (!c || c->killed) continue;
      int s = OwnState(*c);
      if (s == 1) return 1;
      if (s == 2) state = 2;
    }
    return state;
  }

  double Total(TweenNode& n) {
    if (n.kind == NodeKind::Sequence && !n.laidOut) Layout(n);
    if (n.loops < 0) return kEndless;
    return n.delay + n.length * std::max(n.loops, 1);
  }

  void Layout(TweenNode& n) {
    n.laidOut = true;
    double end = 0, lastStart = 0;
    for (Entry& e : n.entries) {
      TweenNode* c = Find(e.id);
      double total = c ? Total(*c) : 0;
      e.start = e.join ? lastStart : end;
      if (!e.join) lastStart = e.start;
      end = std::max(end, e.start + total);
    }
    n.length = end;
  }

  // --- Advancing --------------------------------------------------------------------------

  // Plays `n` at `pos` seconds from its first advance (delay and loops included). Returns
  // whether it has played all of its loops.
  bool Render(TweenNode& n, double pos) {
    if (pos < n.delay) return false;
    if (!n.started) {
      n.started = true;
      if (n.kind == NodeKind::Sequence && !n.laidOut) Layout(n);
    }
    double local = pos - n.delay;
    double d = n.length;
    bool endless = n.loops < 0;
    int loops = std::max(n.loops, 1);
    if (d <= 0) {
      // A zero-length timeline plays all of its loops at once, or one loop per update.
      if (endless) {
        Apply(n, 0);
        if (!n.killed) Restart(n);
        return false;
      }
      while (n.loop < loops - 1) {
        Apply(n, 0);
        if (n.killed) return false;
        Restart(n);
      }
      Apply(n, 0);
      return true;
    }
    bool all = !endless && local >= d * loops;
    double target = all ? loops - 1 : std::floor(local / d);
    double t = all ? d : local - target * d;
    while (n.loop < target) {
      Apply(n, d);
      if (n.killed) return false;
      Restart(n);
    }
    Apply(n, t);
    return all;
  }

  // One loop of `n` at `t` seconds into it.
  void Apply(TweenNode& n, double t) {
    switch (n.kind) {
      case NodeKind::Value:
        ApplyValue(n, t);
        break;
      case NodeKind::Call:
        if (t >= n.length && n.action) n.action();
        break;
      case NodeKind::Sequence:
        ApplySequence(n, t);
        break;
    }
  }

  void ApplySequence(TweenNode& n, double t) {
    for (size_t i = 0; i < n.entries.size(); ++i) {
      Entry& e = n.entries[i];
      if (e.done) continue;
      if (t < e.start) break;  // entries are in order of their start
      TweenNode* c = Find(e.id);
      if (!c || c->killed || OwnState(*c) == 2) {
        e.done = true;
        continue;
      }
      bool finished = Render(*c, t - e.start);
      if (n.killed) return;
      if (finished) {
        n.entries[i].done = true;
        if (c->onComplete) c->onComplete();
        if (n.killed) return;
      }
    }
  }

  void Restart(TweenNode& n) {
    ++n.loop;
    RewindEntries(n);
  }
  void RewindEntries(TweenNode& n) {
    for (Entry& e : n.entries) {
      e.done = false;
      if (TweenNode* c = Find(e.id)) {
        c->loop = 0;
        RewindEntries(*c);
      }
    }
  }

  void Capture(TweenNode& n) {
    n.captured = true;
    n.wrote = false;
    if (n.target == ValueTarget::Generic) {
      if (n.get) n.get(n.from);
      return;
    }
    Transform* tr = n.transform.Get();
    if (!tr) return;
    Vec3 v;
    switch (n.target) {
      case ValueTarget::Position:
        v = tr->Position();
        break;
      case ValueTarget::LocalPosition:
        v = tr->LocalPosition();
        break;
      case ValueTarget::Scale:
        v = tr->LocalScale();
        break;
      case ValueTarget::Rotation:
        n.fromQ = tr->Rotation();
        v = n.fromQ.EulerAngles();
        break;
      case ValueTarget::LocalRotation:
        n.fromQ = tr->LocalRotation();
        v = n.fromQ.EulerAngles();
        break;
      case ValueTarget::Generic:
        break;
    }
    n.from[0] = v.x;
    n.from[1] = v.y;
    n.from[2] = v.z;
  }

  // A punch shakes around whatever the value is: when another tween has written the value since
  // the punch's last write, the shake moves on with it instead of pulling it back.
  static void FollowOtherWrites(TweenNode& n) {
    Transform* tr = n.transform.Get();
    if (!n.wrote || !tr) return;
    if (n.shape == Shape::Punch && tr->LocalPosition() != n.written) {
      Vec3 now = tr->LocalPosition();
      n.from[0] = now.x;
      n.from[1] = now.y;
      n.from[2] = now.z;
    } else if (n.shape == Shape::PunchRotate && !(tr->LocalRotation() == n.writtenQ)) {
      n.fromQ = tr->LocalRotation();
      Vec3 e = n.fromQ.EulerAngles();
      n.from[0] = e.x;
      n.from[1] = e.y;
      n.from[2] = e.z;
    }
  }

  void ApplyValue(TweenNode& n, double t) {
    if (!n.captured) Capture(n);
    if (n.shape == Shape::Punch || n.shape == Shape::PunchRotate) FollowOtherWrites(n);
    bool atEnd = n.length <= 0 || t >= n.length;
    float linear = atEnd ? 1.0f : static_cast<float>(t / n.length);
    float u = atEnd ? 1.0f : Evaluate(n.ease, linear);
    float v[4] = {};
    Quat q;
    switch (n.shape) {
      case Shape::Lerp:
      case Shape::Round:
        for (int i = 0; i < n.dims; ++i)
          v[i] = atEnd ? n.to[i] : n.from[i] + (n.to[i] - n.from[i]) * u;
        if (n.shape == Shape::Round) v[0] = static_cast<float>(std::lround(v[0]));
        break;
      case Shape::Jump:
        for (int i = 0; i < 3; ++i) v[i] = atEnd ? n.to[i] : n.from[i] + (n.to[i] - n.from[i]) * u;
        if (!atEnd) v[1] += n.height * detail::JumpArc(u, n.count);
        break;
      case Shape::Punch: {
        float f = atEnd ? 0.0f : detail::PunchCurve(linear, n.count, n.elasticity);
        for (int i = 0; i < 3; ++i) v[i] = n.from[i] + n.to[i] * f;
        break;
      }
      case Shape::Rotate:
        q = atEnd ? n.toQ : Slerp(n.fromQ, n.toQ, u);
        break;
      case Shape::PunchRotate: {
        float f = atEnd ? 0.0f : detail::PunchCurve(linear, n.count, n.elasticity);
        q = atEnd ? n.fromQ
                  : Quat::Euler(Vec3{n.from[0] + n.to[0] * f, n.from[1] + n.to[1] * f,
                                     n.from[2] + n.to[2] * f});
        break;
      }
    }
    Write(n, v, q);
    if (Transform* tr = n.transform.Get(); tr && (n.shape == Shape::Punch || n.shape == Shape::PunchRotate)) {
      n.wrote = true;
      n.written = tr->LocalPosition();
      n.writtenQ = tr->LocalRotation();
    }
  }

  static void Write(TweenNode& n, const float* v, Quat q) {
    if (n.target == ValueTarget::Generic) {
      if (n.set) n.set(v);
      return;
    }
    Transform* tr = n.transform.Get();
    if (!tr) return;
    Vec3 p{v[0], v[1], v[2]};
    switch (n.target) {
      case ValueTarget::Position:
        tr->SetPosition(p);
        break;
      case ValueTarget::LocalPosition:
        tr->SetLocalPosition(p);
        break;
      case ValueTarget::Scale:
        tr->SetLocalScale(p);
        break;
      case ValueTarget::Rotation:
        tr->SetRotation(q);
        break;
      case ValueTarget::LocalRotation:
        tr->SetLocalRotation(q);
        break;
      case ValueTarget::Generic:
        break;
    }
  }

  // Jumps a stand-alone node to its end (the end of the current loop when it loops without
  // end) and runs its completion callback.
  void CompleteNow(TweenNode& n) {
    if (!n.started) Render(n, n.delay);
    if (n.killed) return;
    if (n.loops < 0) {
      if (std::isfinite(n.length)) Apply(n, n.length);
    } else {
      Render(n, Total(n));
    }
    if (n.killed) return;
    n.finished = true;
    if (n.onComplete) n.onComplete();
  }

  void Update() {
    // Tweens made before this point advance now; those made by callbacks below wait a frame.
    for (TweenId id : pending) running.push_back(id);
    pending.clear();

    for (size_t i = 0; i < running.size(); ++i) {
      TweenId id = running[i];
      TweenNode* n = Find(id);
      if (!n || n->parent != kNoNode || n->killed || n->finished) continue;
      if (OwnState(*n) == 2) {
        MarkKilled(*n);
        continue;
      }
      n->position += n->unscaled ? time.realDelta : time.gameDelta;
      advancing = id.index;
      bool finished = Render(*n, n->position);
      advancing = kNoNode;
      if (n->killed) continue;
      if (n->completeRequested) {
        CompleteNow(*n);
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
      TweenNode* n = Find(id);
      if (!n || n->parent != kNoNode) continue;
      if (n->killed || n->finished) {
        Free(id.index);
        continue;
      }
      running[kept++] = id;
    }
    running.resize(kept);
  }

  void Kill(TweenId id, bool complete) {
    TweenNode* n = Find(id);
    if (!n || n->killed || n->finished) return;
    if (complete && n->parent == kNoNode) {
      if (advancing == id.index) {
        n->completeRequested = true;
        return;
      }
      CompleteNow(*n);
      if (n->killed) return;
    }
    MarkKilled(*n);
  }

  bool IsActive(TweenId id) {
    TweenNode* n = Find(id);
    if (!n || n->killed || n->finished) return false;
    // A member is active as long as the sequence holding it.
    for (TweenNode* p = n; p->parent != kNoNode;) {
      p = At(p->parent);
      if (p->killed || p->finished) return false;
    }
    return true;
  }

  void Insert(TweenId seqId, TweenId childId, bool join) {
    TweenNode* s = Find(seqId);
    TweenNode* c = Find(childId);
    if (!s || !c || s == c || s->kind != NodeKind::Sequence) return;
    if (s->killed || s->finished || s->laidOut || s->started) return;
    // A tween that runs already, or belongs elsewhere, keeps playing as it does.
    if (c->killed || c->finished || c->started || c->parent != kNoNode) return;
    for (TweenNode* p = s; p->parent != kNoNode;) {
      if (p->parent == childId.index) return;  // would hold itself
      p = At(p->parent);
    }
    s->entries.push_back({childId, join, false, 0});
    c->parent = seqId.index;
  }
};

// --- Access for the makers --------------------------------------------------------------------

namespace detail {

TweenSystem::Impl* TweenAccess::Current() {
  return Engine::HasCurrent() ? Engine::Current().Tweens().impl_.get() : nullptr;
}

TweenNode* TweenAccess::NewNode(NodeKind kind, TweenId& id) {
  TweenSystem::Impl* impl = Current();
  if (!impl) return nullptr;
  return &impl->New(kind, id);
}

TweenNode* TweenAccess::Find(TweenId id) {
  TweenSystem::Impl* impl = Current();
  return impl ? impl->Find(id) : nullptr;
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
  if (TweenNode* n = FindNode(id_)) n->ease = ease;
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
    impl->Insert(id_, tween.Id(), false);
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (TweenSystem::Impl* impl = detail::TweenAccess::Current()) impl->Insert(id_, tween.Id(), true);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  TweenId id;
  if (TweenNode* n = detail::TweenAccess::NewNode(NodeKind::Call, id)) {
    n->length = std::max(seconds, 0.0f);
    Append(Tween(id));
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  TweenId id;
  if (TweenNode* n = detail::TweenAccess::NewNode(NodeKind::Call, id)) {
    n->action = std::move(callback);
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
      TweenNode* n = impl_->Find(id);
      if (n && n->parent == kNoNode && !n->killed && !n->finished) ++count;
    }
  return count;
}

}  // namespace qt
