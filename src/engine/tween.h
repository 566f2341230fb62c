// Tweens: values animated over time, sequences of them, and delayed calls.
// Shapes and timing rules are written down in docs/tweening.md.
//
//   Sequence s = tween::NewSequence();
//   s.Append(tween::RotateTo(pivot, {90, 0, 0}, 0.5f));
//   s.Join(tween::MoveTo(pivot, end, 0.5f));
//   s.OnComplete([this] { MoveEnd(); });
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

enum class Ease { OutQuad, Linear, InQuad, InOutQuad, OutCubic, OutBack };

// Eased progress for t in [0, 1].
float Evaluate(Ease ease, float t);

namespace detail {
struct TweenId {
  uint32_t index = 0;
  uint32_t generation = 0;
  friend constexpr bool operator==(TweenId, TweenId) = default;
};
struct TweenAccess;
}  // namespace detail

// Handle to a tween or a sequence. Empty once the tween has completed or was killed.
class Tween {
 public:
  Tween() = default;
  explicit Tween(detail::TweenId id) : id_(id) {}

  // Runs once, inside the tween update, when the tween (all of its loops) completes.
  Tween& OnComplete(std::function<void()> callback);
  // Number of times to play; -1 plays without end. Each loop restarts from the beginning.
  Tween& SetLoops(int loops);
  // No effect on a sequence, whose members keep their own eases.
  Tween& SetEase(Ease ease);
  // Runs on real time, unaffected by the time scale.
  Tween& SetUnscaled(bool unscaled = true);
  Tween& SetDelay(float seconds);
  // Ties the tween to a scene object: once that object is destroyed the tween stops without
  // effect, callbacks included. Useful for sequences and delayed calls, which have no target.
  Tween& SetLink(ObjectRef owner);

  bool IsActive() const;
  // Stops the tween; with `complete` it first jumps to its end and runs its callback (on a
  // member of a sequence, `complete` is ignored).
  void Kill(bool complete = false);
  detail::TweenId Id() const { return id_; }

 protected:
  detail::TweenId id_;
};

// A tween made of other tweens on one timeline. Append places a tween after everything
// before it; Join starts it together with the last appended one. Once the sequence has started,
// a tween appended or joined to it is not inserted and plays on its own instead.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(detail::TweenId id) : Tween(id) {}

  Sequence& Append(Tween tween);
  Sequence& Join(Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
};

namespace tween {

// Generic values through a getter and a setter. `owner` ties the tween to a scene object: once
// that object is destroyed the tween stops without effect.
Tween To(ObjectRef owner, std::function<float()> get, std::function<void(float)> set, float to,
         float duration);
Tween To(ObjectRef owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
         float duration);
Tween To(ObjectRef owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
         float duration);
Tween To(ObjectRef owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
         float duration);
// Whole numbers: the value is rounded (halves away from zero) at every update.
Tween ToInt(ObjectRef owner, std::function<int()> get, std::function<void(int)> set, int to,
            float duration);

// Transforms.
Tween MoveTo(Transform& target, Vec3 to, float duration);       // world position
Tween LocalMoveTo(Transform& target, Vec3 to, float duration);  // local position
// Turns to the Euler angles `to` (degrees) the shortest way.
Tween RotateTo(Transform& target, Vec3 to, float duration);
Tween LocalRotateTo(Transform& target, Vec3 to, float duration);
Tween ScaleTo(Transform& target, Vec3 to, float duration);
inline Tween ScaleTo(Transform& target, float to, float duration) {
  return ScaleTo(target, Vec3{to, to, to}, duration);
}
// Moves to `to` along `jumps` arcs of height `height` (see docs/tweening.md).
Tween JumpTo(Transform& target, Vec3 to, float height, int jumps, float duration);
Tween LocalJumpTo(Transform& target, Vec3 to, float height, int jumps, float duration);
// Shakes around the current value and comes back to it.
Tween PunchPosition(Transform& target, Vec3 punch, float duration, int vibrations = 10,
                    float elasticity = 1);
Tween PunchRotation(Transform& target, Vec3 punchDegrees, float duration, int vibrations = 10,
                    float elasticity = 1);

// Anything with GetColor and SetColor (images, sprite renderers, materials).
template <class T>
Tween ColorTo(ObjectRef owner, T& target, Color to, float duration) {
  T* t = &target;
  return To(owner, std::function<Color()>([t] { return t->GetColor(); }),
            std::function<void(Color)>([t](Color c) { t->SetColor(c); }), to, duration);
}
// Only the alpha moves; red, green and blue keep whatever they are.
template <class T>
Tween AlphaTo(ObjectRef owner, T& target, float to, float duration) {
  T* t = &target;
  return To(owner, std::function<float()>([t] { return t->GetColor().a; }),
            std::function<void(float)>([t](float a) {
              Color c = t->GetColor();
              c.a = a;
              t->SetColor(c);
            }),
            to, duration);
}
// Anything with AnchoredPosition and SetAnchoredPosition (UI rectangles).
template <class T>
Tween AnchorPosTo(ObjectRef owner, T& target, Vec2 to, float duration) {
  T* t = &target;
  return To(owner, std::function<Vec2()>([t] { return t->AnchoredPosition(); }),
            std::function<void(Vec2)>([t](Vec2 p) { t->SetAnchoredPosition(p); }), to, duration);
}

Sequence NewSequence();
// Calls `callback` once `seconds` have passed, on game time or on real time.
Tween DelayedCall(float seconds, std::function<void()> callback, bool unscaled = false);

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
