// Inside the tween system: the nodes behind the handles, the pool that holds them, and the
// functions that lay out, play and write them. Not part of the engine's public interface.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/handle_pool.h"
#include "engine/object.h"
#include "engine/tween.h"

namespace qt::detail {

// Whether the scene objects a tween is tied to are still there.
enum class OwnerState : uint8_t {
  None,   // tied to no object
  Alive,  // tied to at least one object that is alive
  Gone,   // every object it is tied to is destroyed, or being destroyed
};

// What a value tween writes.
enum class ValueTarget : uint8_t {
  Generic,
  Position,
  LocalPosition,
  Rotation,
  LocalRotation,
  Scale
};
// How a value tween moves between its start and its end.
enum class Shape : uint8_t { Lerp, Round, Jump, Punch, Rotate, PunchRotate };

// A tween of a value: a generic one through a getter and a setter, or one of a transform.
struct ValueData {
  ValueTarget target = ValueTarget::Generic;
  Shape shape = Shape::Lerp;
  Ease ease = Ease::OutQuadratic;
  int dims = 0;
  float from[4] = {};
  float to[4] = {};  // the end value; for punches, the punch vector
  Quat fromQ, toQ;
  std::function<void(float*)> get;
  std::function<void(const float*)> set;
  Ref<Transform> transform;
  float height = 0;  // jump height
  int count = 1;     // jumps, or punch vibrations
  float elasticity = 1;
  bool captured = false;  // start values read
  // Punches: what they wrote last, to tell whether another tween has moved the value since.
  bool wrote = false;
  Vec3 written;
  Quat writtenQ;
};

// A sequence: its members on one timeline.
struct SequenceData {
  struct Entry {
    TweenId id;
    bool join = false;
    bool done = false;  // finished (or skipped) in the current loop
    double start = 0;
  };
  std::vector<Entry> entries;  // in order of their start once laid out
  bool laidOut = false;
};

// A call at the end of a length of time: a delayed call, or a sequence's interval or callback.
struct CallData {
  std::function<void()> action;  // runs at the end of each loop
};

struct TweenNode {
  // Settings.
  double length = 0;  // one loop, in seconds (for a sequence: set when it is laid out)
  float delay = 0;
  int loops = 1;          // negative: without end
  bool realTime = false;  // advances by real time instead of game time
  bool hasOwner = false;
  ObjectRef owner;
  std::function<void()> onCompletion;

  // Play state.
  bool started = false;  // advanced at least once
  bool stopped = false;
  bool finished = false;
  bool finishRequested = false;  // Finish() while the node was being advanced
  int loop = 0;
  double position = 0;  // seconds since the first advance (stand-alone nodes only)
  TweenId parent;       // the sequence holding the node; none for a stand-alone one

  std::variant<ValueData, SequenceData, CallData> data;

  ValueData* Value() { return std::get_if<ValueData>(&data); }
  SequenceData* Sequence() { return std::get_if<SequenceData>(&data); }
  CallData* Call() { return std::get_if<CallData>(&data); }
  bool InSequence() const { return parent.generation != 0; }
};

// The nodes, reached by their ids. Nodes live behind pointers so that a callback that makes new
// tweens never moves the ones being played.
class TweenNodes {
 public:
  TweenNodes() {
    pool_.Reserve(256);
    spareEntries_.reserve(64);
  }

  // A node of kind `Data`, with its settings at their defaults.
  template <class Data>
  TweenNode& New(TweenId& id) {
    id = pool_.Take();
    std::unique_ptr<TweenNode>& node = pool_.At(id);
    if (!node) node = std::make_unique<TweenNode>();
    // A freed sequence's node keeps its (emptied) entries, to reuse their storage; a node made
    // into another kind hands them to the next new sequence, so that sequences made every
    // roll stop allocating once as many have been made as run at a time.
    if (!std::holds_alternative<Data>(node->data)) {
      if (SequenceData* old = node->Sequence(); old && old->entries.capacity() > 0)
        spareEntries_.push_back(std::move(old->entries));
      Data& data = node->data.template emplace<Data>();
      if constexpr (std::is_same_v<Data, SequenceData>)
        if (!spareEntries_.empty()) {
          data.entries = std::move(spareEntries_.back());
          spareEntries_.pop_back();
        }
    }
    return *node;
  }
  TweenNode* Find(TweenId id) {
    std::unique_ptr<TweenNode>* node = pool_.Get(id);
    return node ? node->get() : nullptr;
  }
  // The node of an id that is live, such as a live member's parent.
  TweenNode& At(TweenId id) { return *pool_.At(id); }
  // Frees the node and, for a sequence, its members.
  void Free(TweenId id);

  // Marks the node and all of its members stopped.
  void MarkStopped(TweenNode& node);
  // A sequence's own owner, when it has one, decides alone; otherwise its members decide.
  OwnerState Owners(TweenNode& node);

 private:
  HandlePool<std::unique_ptr<TweenNode>, TweenId> pool_;
  std::vector<std::vector<SequenceData::Entry>> spareEntries_;  // emptied, with their storage
};

// --- Sequence layout (tween_sequence.cpp) ---------------------------------------------------

// How long the node plays in all: its delay and all of its loops. Lays a sequence out first.
double TotalLength(TweenNodes& nodes, TweenNode& node);
// Places the members of a sequence on its timeline, fixing its length.
void LayOut(TweenNodes& nodes, TweenNode& node, SequenceData& sequence);
// Puts `member` into the sequence `sequence` after its timeline (or, with `join`, together
// with its last appended member), unless one of them has started or cannot take part.
void Insert(TweenNodes& nodes, TweenId sequence, TweenId member, bool join);

// --- Playing (tween_play.cpp) ---------------------------------------------------------------

// Plays `node` at `position` seconds from its first advance (delay and loops included).
// Returns whether it has played all of its loops.
bool PlayAt(TweenNodes& nodes, TweenNode& node, double position);
// Jumps a stand-alone node to its end (the end of the current loop when it loops without end)
// and runs its completion callback.
void FinishNow(TweenNodes& nodes, TweenNode& node);

// --- Values (tween_value.cpp) ---------------------------------------------------------------

// Writes a value tween's value at `t` seconds into a loop of `length` seconds.
void WriteValueAt(ValueData& value, double t, double length);
// Punch offset factor for linear progress t in [0, 1] (see docs/tweening.md).
float PunchCurve(float t, int vibrations, float elasticity);
// Height factor of `jumps` arcs for progress u in [0, 1].
float JumpArc(float u, int jumps);

// Reaches the system's nodes for the handles and the tween makers.
struct TweenAccess {
  static TweenSystem::Impl* Current();
  // A new node of kind `Data`, queued to first advance at the next update. Null without an
  // engine.
  template <class Data>
  static TweenNode* NewNode(TweenId& id) {
    TweenNodes* nodes = Nodes();
    if (!nodes) return nullptr;
    TweenNode& node = nodes->New<Data>(id);
    Queue(id);
    return &node;
  }
  static TweenNode* Find(TweenId id);

 private:
  static TweenNodes* Nodes();
  static void Queue(TweenId id);
};

}  // namespace qt::detail
