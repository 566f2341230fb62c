#include <gtest/gtest.h>

#include "engine/frame_stepper.h"
#include "engine/ui/shine.h"
#include "ui_test_scene.h"

namespace qt {
namespace {

TEST(ShineTest, SweepsThenRestsAndReadsOffWhileSwitchedOff) {
  Engine engine;
  FrameStepper stepper(engine, 0.25f);
  SceneObject& canvas = ui_test::MakeCanvas(engine, "Canvas");
  Shine& shine =
      ui_test::MakeImage(engine, "Button", canvas, {}, {100, 100}).Object().AddComponent<Shine>();
  shine.duration = 1;
  shine.interval = 1;
  // Phase after each quarter-second frame: a one-second sweep, a one-second rest, again.
  const float expected[] = {0.25f, 0.5f, 0.75f, -1, -1, -1, -1, 0, 0.25f};
  for (float phase : expected) {
    stepper.Step();
    EXPECT_FLOAT_EQ(shine.Phase(), phase);
  }
  shine.SetEnabled(false);
  stepper.Step();
  EXPECT_LT(shine.Phase(), 0);
  shine.SetEnabled(true);  // switching on starts a fresh sweep
  EXPECT_FLOAT_EQ(shine.Phase(), 0);
  stepper.Step();
  EXPECT_FLOAT_EQ(shine.Phase(), 0.25f);
}

}  // namespace
}  // namespace qt
