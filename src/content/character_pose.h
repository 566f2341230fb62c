// Poses the character's model from its animator's parameters, since the engine's animator has
// no clips: "JumpStart" crouches and then stretches the model through the jump, "hurimuki"
// turns it round to face the camera with a happy hop. The component sits on the model object,
// a child of the character's root, so the game's own tweens on the root are left alone.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class Animator;

class CharacterPose : public ComponentOf<CharacterPose> {
 public:
  // Where the model's origin (its feet) sits below the character's root: squashes keep the
  // feet on the ground.
  float footHeight = -0.5f;
  float size = 1;  // the model's scale at rest

  // The model's scale and turn for parameter timers (seconds since each last changed).
  struct Pose {
    Vec3 scale{1, 1, 1};
    float turn = 0;  // degrees about the vertical axis
    float lift = 0;  // units up
  };
  static Pose PoseFor(bool jumping, float sinceJump, bool turned, float sinceTurn, float time);

 protected:
  void OnFrame() override;

 private:
  Ref<Animator> anim_;
  float clock_ = 0;
};

}  // namespace qt
