// The tween makers of namespace tween.
#include <algorithm>

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/tween_nodes.h"

namespace qt {

using detail::CallData;
using detail::SequenceData;
using detail::Shape;
using detail::TweenAccess;
using detail::TweenId;
using detail::TweenNode;
using detail::ValueData;
using detail::ValueTarget;

namespace {

// A value tween owned by `owner`, with its end value; null without an engine.
ValueData* NewValue(TweenId& id, ObjectRef owner, Shape shape, int dims, const float* to,
                    float duration) {
  // The node is already queued when NewNode returns; its settings are filled in here, ahead of the
  // update that first advances it. The start value is not read at this point.
  TweenNode* n = TweenAccess::NewNode<ValueData>(id);
  if (!n) return nullptr;
  n->length = std::max(duration, 0.0f);
  // Set even when `owner` is empty. Such a tween counts as having lost its owner, and the next
  // update stops it before it writes anything.
  n->hasOwner = true;
  n->owner = owner;
  ValueData& v = *n->Value();
  v.shape = shape;
  v.dims = dims;
  // Copies the end value, so callers may pass the address of a local or a parameter. `to` must
  // hold at least `dims` floats, and `dims` may be at most 4.
  for (int i = 0; i < dims; ++i) v.to[i] = to[i];
  return &v;
}

// Brings every value type down to an array of floats, so that one kind of node serves them all.
// `get` and `set` must agree with `dims` on how many floats they touch. Without an engine the
// returned handle is empty and its calls do nothing.
Tween Generic(ObjectRef owner, Shape shape, int dims, const float* to, float duration,
              std::function<void(float*)> get, std::function<void(const float*)> set) {
  TweenId id;
  if (ValueData* v = NewValue(id, owner, shape, dims, to, duration)) {
    v->target = ValueTarget::Generic;
    v->get = std::move(get);
    v->set = std::move(set);
  }
  return Tween(id);
}

// Ties the tween to the transform's own object, so the update stops it once that object is
// destroyed and the raw reference needs no care from the caller. For punches `to` carries the
// punch vector, not an end value.
ValueData* OnTransform(TweenId& id, Transform& target, ValueTarget what, Shape shape, Vec3 to,
                       float duration) {
  float end[3] = {to.x, to.y, to.z};
  ValueData* v = NewValue(id, &target.Object(), shape, 3, end, duration);
  if (!v) return nullptr;
  v->target = what;
  v->transform = &target;
  return v;
}

Tween Move(Transform& target, ValueTarget what, Vec3 to, float duration) {
  TweenId id;
  // The result can be ignored: a Lerp needs no further settings, and without an engine `id` simply
  // stays empty.
  OnTransform(id, target, what, Shape::Lerp, to, duration);
  return Tween(id);
}

// Keeps the end as a quaternion besides the angles. Turns of 350 and -10 degrees about one axis
// are the same orientation, so the angles alone would not tell the shortest way.
Tween Rotate(Transform& target, ValueTarget what, Vec3 to, float duration) {
  TweenId id;
  if (ValueData* v = OnTransform(id, target, what, Shape::Rotate, to, duration))
    v->toQ = Quat::Euler(to);
  return Tween(id);
}

Tween Jump(Transform& target, ValueTarget what, Vec3 to, float height, int jumps, float duration) {
  TweenId id;
  if (ValueData* v = OnTransform(id, target, what, Shape::Jump, to, duration)) {
    v->height = height;
    // At least one arc, so 0 or a negative number of jumps plays as 1.
    v->count = std::max(jumps, 1);
  }
  return Tween(id);
}

// Takes the shape from the caller because positions and rotations are punched differently. At
// least one vibration is kept, and elasticity is held to 0 through 1, so 1.5 acts as 1.
Tween Punch(Transform& target, ValueTarget what, Shape shape, Vec3 punch, float duration,
            int vibrations, float elasticity) {
  TweenId id;
  if (ValueData* v = OnTransform(id, target, what, shape, punch, duration)) {
    v->count = std::max(vibrations, 1);
    v->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  }
  return Tween(id);
}

}  // namespace

namespace tween {

Tween Value(ObjectRef owner, std::function<float()> get, std::function<void(float)> set, float to,
            float duration) {
  // The getter and setter are moved into the closures, which the node then owns for as long as the
  // tween needs them.
  return Generic(
      owner, Shape::Lerp, 1, &to, duration, [g = std::move(get)](float* out) { out[0] = g(); },
      [s = std::move(set)](const float* v) { s(v[0]); });
}

Tween Value(ObjectRef owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
            float duration) {
  float v[2] = {to.x, to.y};
  return Generic(
      owner, Shape::Lerp, 2, v, duration,
      [g = std::move(get)](float* out) {
        Vec2 p = g();
        out[0] = p.x;
        out[1] = p.y;
      },
      [s = std::move(set)](const float* p) {
        s(Vec2{p[0], p[1]});
      });
}

Tween Value(ObjectRef owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
            float duration) {
  float v[3] = {to.x, to.y, to.z};
  return Generic(
      owner, Shape::Lerp, 3, v, duration,
      [g = std::move(get)](float* out) {
        Vec3 p = g();
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
      },
      [s = std::move(set)](const float* p) {
        s(Vec3{p[0], p[1], p[2]});
      });
}

Tween Value(ObjectRef owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
            float duration) {
  // The order r, g, b, a has to match in this array, the getter and the setter, since the player
  // sees only four floats.
  float v[4] = {to.r, to.g, to.b, to.a};
  return Generic(
      owner, Shape::Lerp, 4, v, duration,
      [g = std::move(get)](float* out) {
        Color c = g();
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
      },
      [s = std::move(set)](const float* c) {
        s(Color{c[0], c[1], c[2], c[3]});
      });
}

// The setter's cast drops any fraction, so it relies on Shape::Round having rounded the value
// first; 2.5 arrives as 3. Values travel as floats, which hold whole numbers exactly up to
// 16777216.
Tween RoundedValue(ObjectRef owner, std::function<int()> get, std::function<void(int)> set, int to,
                   float duration) {
  float v = static_cast<float>(to);
  return Generic(
      owner, Shape::Round, 1, &v, duration,
      [g = std::move(get)](float* out) { out[0] = static_cast<float>(g()); },
      [s = std::move(set)](const float* p) { s(static_cast<int>(p[0])); });
}

Tween Position(Transform& target, Vec3 to, float duration) {
  return Move(target, ValueTarget::Position, to, duration);
}
Tween LocalPosition(Transform& target, Vec3 to, float duration) {
  return Move(target, ValueTarget::LocalPosition, to, duration);
}
Tween Scale(Transform& target, Vec3 to, float duration) {
  return Move(target, ValueTarget::Scale, to, duration);
}
Tween Rotation(Transform& target, Vec3 to, float duration) {
  return Rotate(target, ValueTarget::Rotation, to, duration);
}
Tween LocalRotation(Transform& target, Vec3 to, float duration) {
  return Rotate(target, ValueTarget::LocalRotation, to, duration);
}
Tween PositionJump(Transform& target, Vec3 to, float height, int jumps, float duration) {
  return Jump(target, ValueTarget::Position, to, height, jumps, duration);
}
Tween LocalPositionJump(Transform& target, Vec3 to, float height, int jumps, float duration) {
  return Jump(target, ValueTarget::LocalPosition, to, height, jumps, duration);
}
Tween LocalPositionPunch(Transform& target, Vec3 punch, float duration, int vibrations,
                         float elasticity) {
  return Punch(target, ValueTarget::LocalPosition, Shape::Punch, punch, duration, vibrations,
               elasticity);
}
// The punch stays in degrees in the node's `to`; unlike Rotate, no end quaternion is set.
Tween LocalRotationPunch(Transform& target, Vec3 punchDegrees, float duration, int vibrations,
                         float elasticity) {
  return Punch(target, ValueTarget::LocalRotation, Shape::PunchRotate, punchDegrees, duration,
               vibrations, elasticity);
}

// The sequence is queued at once like any other tween, so its members should be added before the
// next update starts it.
Sequence EmptySequence() {
  TweenId id;
  TweenAccess::NewNode<SequenceData>(id);
  return Sequence(id);
}

// The wait is the node's length, not its delay, so it repeats with each loop: 2 seconds with a
// loop count of 3 calls at 2, 4 and 6 seconds. No owner is set, so the call outlives any scene
// object its callback uses unless WithOwner ties it to one.
Tween CallAfter(float seconds, std::function<void()> callback, bool realTime) {
  TweenId id;
  if (TweenNode* n = TweenAccess::NewNode<CallData>(id)) {
    n->length = std::max(seconds, 0.0f);
    n->Call()->action = std::move(callback);
    n->realTime = realTime;
  }
  return Tween(id);
}

}  // namespace tween
}  // namespace qt
