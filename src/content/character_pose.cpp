#include "content/character_pose.h"

#include <algorithm>
#include <cmath>

#include "engine/animator.h"
#include "engine/engine.h"

namespace qt {
namespace {
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
}  // namespace

CharacterPose::Pose CharacterPose::PoseFor(bool jumping, float sinceJump, bool turned,
                                           float sinceTurn, float time) {
  Pose pose;
  // A slow breath while idle keeps the figure alive.
  float breath = 0.02f * std::sin(time * 3.0f);
  pose.scale = {1 - breath * 0.5f, 1 + breath, 1 - breath * 0.5f};
  if (jumping) {
    // A quick crouch, then a stretch that eases back over the jump.
    float crouch = 1 - Smooth(sinceJump / 0.08f);
    float stretch = Smooth(sinceJump / 0.08f) * (1 - Smooth((sinceJump - 0.08f) / 0.35f));
    float sy = 1 - 0.25f * crouch + 0.18f * stretch;
    float sxz = 1 + 0.18f * crouch - 0.08f * stretch;
    pose.scale = {sxz, sy, sxz};
  } else if (sinceJump < 0.15f) {
    // Landing squash.
    float squash = 1 - Smooth(sinceJump / 0.15f);
    pose.scale = {1 + 0.15f * squash, 1 - 0.2f * squash, 1 + 0.15f * squash};
  }
  if (turned) {
    pose.turn = 180 * Smooth(sinceTurn / 0.35f);
    // Happy hops once turned.
    float hop = std::max(0.0f, std::sin((sinceTurn - 0.35f) * 9.0f));
    pose.lift = sinceTurn > 0.35f ? 0.12f * hop : 0;
  }
  return pose;
}

void CharacterPose::OnFrame() {
  if (!anim_) anim_ = Object().FindAbove<Animator>();
  Animator* anim = anim_.Get();
  if (!anim) return;
  clock_ += Object().GetEngine().GetTime().gameDelta;
  // Before the first jump there is no landing to squash for.
  float sinceJump = anim->ChangeCount("JumpStart") > 0 ? anim->TimeSinceChange("JumpStart") : 1;
  Pose pose = PoseFor(anim->GetBool("JumpStart"), sinceJump, anim->GetBool("hurimuki"),
                      anim->TimeSinceChange("hurimuki"), clock_);
  Transform& t = GetTransform();
  t.SetLocalScale(pose.scale * size);
  t.SetLocalRotation(Quat::Euler(0, pose.turn, 0));
  t.SetLocalPosition({0, footHeight + pose.lift, 0});
}

}  // namespace qt
