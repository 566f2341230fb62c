// Tweens: values animated over time, sequences of them, and delayed calls.
// Shapes and timing rules are written down in docs/tweening.md.
//
//   Sequence s = tween::EmptySequence();
//   s.AppendTween(tween::Rotation(pivot, {90, 0, 0}, 0.5f));
//   s.JoinTween(tween::Position(pivot, end, 0.5f));
//   s.WithCompletionCallback([this] { MoveEnd(); });
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace qt {

struct Time;
class Transform;
class TweenSystem;

enum class Ease { OutQuadratic, Linear, InQuadratic, InOutQuadratic, OutCubic, OutOvershoot };

// Eased progress for t in [0, 1].
float EasedProgress(Ease ease, float t);

namespace detail {
struct TweenId {
  uint32_t index = 0;
  uint32_t generation = 0;
  friend constexpr bool operator==(TweenId, TweenId) = default;
};
struct TweenAccess;
}  // namespace detail

// Handle to a tween or a sequence. Empty once the tween has completed or was stopped.
class Tween {
 public:
  Tween() = default;
  explicit Tween(detail::TweenId id) : id_(id) {}

  // Runs once, inside the tween update, when the tween (all of its loops) completes.
  Tween& WithCompletionCallback(std::function<void()> callback);
  // Number of times to play; -1 plays without end. Each loop restarts from the beginning.
  Tween& WithLoopCount(int loops);
  // No effect on a sequence, whose members keep their own eases.
  Tween& WithEase(Ease ease);
  // Runs on real time, unaffected by the time scale.
  Tween& WithRealTime(bool realTime = true);
  Tween& WithDelay(float seconds);
  // Ties the tween to a scene object: once that object is destroyed the tween stops without
  // effect, callbacks included. Useful for sequences and delayed calls, which have no target.
  Tween& WithOwner(ObjectRef owner);

  bool IsRunning() const;
  // Stops the tween where it is, without its callback.
  void Stop();
  // Jumps the tween to its end, runs its callback, and stops it. On a member of a sequence this
  // is Stop: the member is dropped from the timeline.
  void Finish();
  detail::TweenId Id() const { return id_; }

 protected:
  detail::TweenId id_;
};

// A tween made of other tweens on one timeline. AppendTween places a tween after everything
// before it; JoinTween starts it together with the last appended one. Once the sequence has
// started, a tween appended or joined to it is not inserted and plays on its own instead.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(detail::TweenId id) : Tween(id) {}

  Sequence& AppendTween(Tween tween);
  Sequence& JoinTween(Tween tween);
  // Appends `seconds` of nothing.
  Sequence& AppendPause(float seconds);
  // Appends a call of length 0.
  Sequence& AppendCall(std::function<void()> callback);
};

namespace tween {

// Generic values through a getter and a setter. `owner` ties the tween to a scene object: once
// that object is destroyed the tween stops without effect.
Tween Value(ObjectRef owner, std::function<float()> get, std::function<void(float)> set, float to,
            float duration);
Tween Value(ObjectRef owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
            float duration);
Tween Value(ObjectRef owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
            float duration);
Tween Value(ObjectRef owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
            float duration);
// Whole numbers: the value is rounded (halves away from zero) at every update.
Tween RoundedValue(ObjectRef owner, std::function<int()> get, std::function<void(int)> set, int to,
                   float duration);

// Transforms, each to the value `to`.
Tween Position(Transform& target, Vec3 to, float duration);       // world position
Tween LocalPosition(Transform& target, Vec3 to, float duration);  // local position
// Turns to the Euler angles `to` (degrees) the shortest way.
Tween Rotation(Transform& target, Vec3 to, float duration);
Tween LocalRotation(Transform& target, Vec3 to, float duration);
Tween Scale(Transform& target, Vec3 to, float duration);  // local scale
inline Tween Scale(Transform& target, float to, float duration) {
  return Scale(target, Vec3{to, to, to}, duration);
}
// Moves to `to` along `jumps` arcs of height `height` (see docs/tweening.md).
Tween PositionJump(Transform& target, Vec3 to, float height, int jumps, float duration);
Tween LocalPositionJump(Transform& target, Vec3 to, float height, int jumps, float duration);
// Shakes around the current value by the punch vector and comes back to it.
Tween LocalPositionPunch(Transform& target, Vec3 punch, float duration, int vibrations = 10,
                         float elasticity = 1);
Tween LocalRotationPunch(Transform& target, Vec3 punchDegrees, float duration, int vibrations = 10,
                         float elasticity = 1);

// The colour of anything with GetColor and SetColor (images, sprite renderers, materials).
template <class T>
Tween Tint(ObjectRef owner, T& target, Color to, float duration) {
  T* t = &target;
  return Value(owner, std::function<Color()>([t] { return t->GetColor(); }),
               std::function<void(Color)>([t](Color c) { t->SetColor(c); }), to, duration);
}
// Only the alpha moves; red, green and blue keep whatever they are.
template <class T>
Tween Fade(ObjectRef owner, T& target, float to, float duration) {
  T* t = &target;
  return Value(owner, std::function<float()>([t] { return t->GetColor().a; }),
               std::function<void(float)>([t](float a) {
                 Color c = t->GetColor();
                 c.a = a;
                 t->SetColor(c);
               }),
               to, duration);
}
// Anything with AnchoredPosition and SetAnchoredPosition (UI rectangles).
template <class T>
Tween AnchoredPosition(ObjectRef owner, T& target, Vec2 to, float duration) {
  T* t = &target;
  return Value(owner, std::function<Vec2()>([t] { return t->AnchoredPosition(); }),
               std::function<void(Vec2)>([t](Vec2 p) { t->SetAnchoredPosition(p); }), to, duration);
}

// A sequence with nothing in it yet.
Sequence EmptySequence();
// A delayed call: calls `callback` once `seconds` have passed, on game time or on real time.
Tween CallAfter(float seconds, std::function<void()> callback, bool realTime = false);

}  // namespace tween

class TweenSystem {
 public:
  explicit TweenSystem(const Time& time);
  ~TweenSystem();
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // Advances every running tween by one frame.
  void Update();
  // Tweens that are running (sequences count as one; their members are not counted).
  int Running() const;

 private:
  friend class Tween;
  friend class Sequence;
  friend struct detail::TweenAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qt
