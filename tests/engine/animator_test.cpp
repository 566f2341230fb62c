/*
 * Drives one Animator through engine frames and checks its boolean parameters: the value, how
 * often it changed, and the game time since it last did. Reading an unknown name gives false and
 * does not add it, while setting one does.
 */
#include "engine/animator.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace qt {
namespace {

TEST(AnimatorTest, BooleanParametersCountChangesAndTimeSinceTheLast) {
  Engine engine;
  Animator& anim = engine.CreateObject("char").AddComponent<Animator>();
  EXPECT_FALSE(anim.GetBool("JumpStart"));
  EXPECT_FALSE(anim.HasParameter("JumpStart"));
  anim.AddBool("hurimuki");

  anim.SetBool("JumpStart", true);
  EXPECT_TRUE(anim.GetBool("JumpStart"));
  EXPECT_EQ(anim.ChangeCount("JumpStart"), 1u);
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  EXPECT_NEAR(anim.TimeSinceChange("JumpStart"), 0.2f, 1e-6f);

  anim.SetBool("JumpStart", true);  // no change: the pose goes on
  EXPECT_EQ(anim.ChangeCount("JumpStart"), 1u);
  engine.GetTime().gameTimeScale = 0.5f;
  engine.Frame(0.1f);
  // Two full frames and one at half scale: 0.1 + 0.1 + 0.1 * 0.5 = 0.25.
  EXPECT_NEAR(anim.TimeSinceChange("JumpStart"), 0.25f, 1e-6f) << "timers run on game time";

  anim.SetBool("JumpStart", false);
  EXPECT_EQ(anim.ChangeCount("JumpStart"), 2u);
  EXPECT_EQ(anim.TimeSinceChange("JumpStart"), 0);
  EXPECT_FALSE(anim.GetBool("hurimuki"));
  // Never changed, so its time runs from when it was added, before the first frame.
  EXPECT_NEAR(anim.TimeSinceChange("hurimuki"), 0.25f, 1e-6f);
  EXPECT_EQ(anim.Parameters().size(), 2u);
}

}  // namespace
}  // namespace qt
