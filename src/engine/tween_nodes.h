// Inside the tween system: the node pool shared by the handles, the makers and the update.
// Not part of the engine's public interface.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/tween.h"

namespace qt {

struct Time;

namespace detail {

constexpr uint32_t kNoNode = std::numeric_limits<uint32_t>::max();

enum class NodeKind : uint8_t { Value, Sequence, Call };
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

struct TweenNode {
  // Identity.
  uint32_t generation = 1;
  bool inUse = false;
  NodeKind kind = NodeKind::Value;

  // Settings.
  double length = 0;  // one loop, in seconds (for a sequence: set when it is laid out)
  float delay = 0;
  int loops = 1;  // negative: without end
  Ease ease = Ease::OutQuad;
  bool unscaled = false;
  bool hasOwner = false;
  ObjectRef owner;
  std::function<void()> onComplete;
  std::function<void()> action;  // Call: runs at the end of each loop

  // Play state.
  bool started = false;   // advanced at least once
  bool captured = false;  // start values read
  bool killed = false;
  bool finished = false;
  bool completeRequested = false;  // Kill(true) while the node was being advanced
  int loop = 0;
  double position = 0;  // seconds since the first advance (stand-alone nodes only)
  uint32_t parent = kNoNode;

  // Value tweens.
  ValueTarget target = ValueTarget::Generic;
  Shape shape = Shape::Lerp;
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
  // Punches: what they wrote last, to tell whether another tween has moved the value since.
  bool wrote = false;
  Vec3 written;
  Quat writtenQ;

  // Sequences.
  struct Entry {
    TweenId id;
    bool join = false;
    bool done = false;  // finished (or skipped) in the current loop
    double start = 0;
  };
  std::vector<Entry> entries;
  bool laidOut = false;
};

// Punch offset factor for linear progress t in [0, 1] (see docs/tweening.md).
float PunchCurve(float t, int vibrations, float elasticity);
// Height factor of `jumps` arcs for progress u in [0, 1].
float JumpArc(float u, int jumps);

// Reaches the system's internals for the handles and the tween makers.
struct TweenAccess {
  static TweenSystem::Impl* Current();
  // A new node, queued to first advance at the next update. Null without an engine.
  static TweenNode* NewNode(NodeKind kind, TweenId& id);
  static TweenNode* Find(TweenId id);
};

}  // namespace detail
}  // namespace qt
