// Value tweens: reading their start, the shapes between start and end, and writing the result.
#include <algorithm>
#include <cmath>

#include "engine/tween_nodes.h"

namespace qt::detail {
namespace {

// In both punch shapes `to` is an amount added to `from`, not an end value, so the value finishes
// where it started.
bool IsPunch(const ValueData& v) {
  return v.shape == Shape::Punch || v.shape == Shape::PunchRotate;
}

void SetFrom(ValueData& v, Vec3 from) {
  v.from[0] = from.x;
  v.from[1] = from.y;
  v.from[2] = from.z;
}

// Runs at the first write, not when the tween is set up, so the start is whatever the value is by
// then.
void Capture(ValueData& v) {
  v.captured = true;
  v.wrote = false;
  if (v.target == ValueTarget::Generic) {
    if (v.get) v.get(v.from);
    return;
  }
  Transform* tr = v.transform.Get();
  if (!tr) return;
  switch (v.target) {
    case ValueTarget::Position:
      SetFrom(v, tr->Position());
      break;
    case ValueTarget::LocalPosition:
      SetFrom(v, tr->LocalPosition());
      break;
    case ValueTarget::Scale:
      SetFrom(v, tr->LocalScale());
      break;
    case ValueTarget::Rotation:
      // The start is kept in two forms: Rotate slerps from the quaternion, while PunchRotate adds
      // its offsets to the Euler angles.
      v.fromQ = tr->Rotation();
      SetFrom(v, v.fromQ.EulerAngles());
      break;
    case ValueTarget::LocalRotation:
      v.fromQ = tr->LocalRotation();
      SetFrom(v, v.fromQ.EulerAngles());
      break;
    case ValueTarget::Generic:
      break;
  }
}

// A punch shakes around whatever the value is: when another tween has written the value since
// the punch's last write, the shake moves on with it instead of pulling it back.
void FollowOtherWrites(ValueData& v) {
  Transform* tr = v.transform.Get();
  // Before the first write there is nothing to compare with, and the captured start stands.
  if (!v.wrote || !tr) return;
  if (v.shape == Shape::Punch && tr->LocalPosition() != v.written) {
    SetFrom(v, tr->LocalPosition());
  } else if (v.shape == Shape::PunchRotate && !(tr->LocalRotation() == v.writtenQ)) {
    v.fromQ = tr->LocalRotation();
    SetFrom(v, v.fromQ.EulerAngles());
  }
}

// The rotation targets take only `q`; all the others take only `values`.
void Write(ValueData& v, const float* values, Quat q) {
  if (v.target == ValueTarget::Generic) {
    if (v.set) v.set(values);
    return;
  }
  Transform* tr = v.transform.Get();
  if (!tr) return;
  Vec3 p{values[0], values[1], values[2]};
  switch (v.target) {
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

}  // namespace

void WriteValueAt(ValueData& v, double t, double length) {
  if (!v.captured) Capture(v);
  if (IsPunch(v)) FollowOtherWrites(v);
  // A length of zero counts as the end, which also keeps the division below from a zero divisor.
  bool atEnd = length <= 0 || t >= length;
  float linear = atEnd ? 1.0f : static_cast<float>(t / length);
  float u = atEnd ? 1.0f : EasedProgress(v.ease, linear);
  float out[4] = {};
  Quat q;
  switch (v.shape) {
    case Shape::Lerp:
    case Shape::Round:
      // The end writes `to` itself, since the blend at u = 1 could miss it by a rounding error.
      for (int i = 0; i < v.dims; ++i)
        out[i] = atEnd ? v.to[i] : v.from[i] + (v.to[i] - v.from[i]) * u;
      // Halves round away from zero: from 0 to 5 at u = 0.5 gives 2.5, written as 3.
      if (v.shape == Shape::Round) out[0] = static_cast<float>(std::lround(out[0]));
      break;
    case Shape::Jump:
      for (int i = 0; i < 3; ++i) out[i] = atEnd ? v.to[i] : v.from[i] + (v.to[i] - v.from[i]) * u;
      if (!atEnd) out[1] += v.height * JumpArc(u, v.count);
      break;
    case Shape::Punch: {
      // Punches take the linear progress, so the ease has no effect on them.
      float f = atEnd ? 0.0f : PunchCurve(linear, v.count, v.elasticity);
      for (int i = 0; i < 3; ++i) out[i] = v.from[i] + v.to[i] * f;
      break;
    }
    case Shape::Rotate:
      q = atEnd ? v.toQ : Slerp(v.fromQ, v.toQ, u);
      break;
    case Shape::PunchRotate: {
      float f = atEnd ? 0.0f : PunchCurve(linear, v.count, v.elasticity);
      q = atEnd ? v.fromQ
                : Quat::Euler(Vec3{v.from[0] + v.to[0] * f, v.from[1] + v.to[1] * f,
                                   v.from[2] + v.to[2] * f});
      break;
    }
  }
  Write(v, out, q);
  // Read back from the transform, so that the next FollowOtherWrites compares like with like.
  if (Transform* tr = v.transform.Get(); tr && IsPunch(v)) {
    v.wrote = true;
    v.written = tr->LocalPosition();
    v.writtenQ = tr->LocalRotation();
  }
}

// A sine of `vibrations` full waves that fades linearly to 0, its negative swings scaled by
// `elasticity`. With 1 vibration and elasticity 0.5, t = 0.25 gives 0.75 and t = 0.75 gives 0.25 *
// -0.5 = -0.125.
float PunchCurve(float t, int vibrations, float elasticity) {
  if (t <= 0 || t >= 1) return 0;
  float v = static_cast<float>(std::max(vibrations, 1));
  float e = std::clamp(elasticity, 0.0f, 1.0f);
  float wave = std::sin(2 * kPi * v * t);
  if (wave < 0) wave *= e;
  return (1 - t) * wave;
}

// One parabola per jump, 0 at each landing and 1 halfway. With 2 jumps, u = 0.25 gives s = 0.5 and
// height 1, and u = 0.5 gives s = 0, the landing between them.
float JumpArc(float u, int jumps) {
  u = std::clamp(u, 0.0f, 1.0f);
  if (u >= 1) return 0;
  float n = static_cast<float>(std::max(jumps, 1));
  float s = n * u - std::floor(n * u);
  return 4 * s * (1 - s);
}

}  // namespace qt::detail
