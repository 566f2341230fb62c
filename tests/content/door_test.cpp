// The goal door: its key parts, the opening timeline and the real-time punch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "clear_fixture.h"
#include "engine/tween.h"

namespace qt {
namespace {

using testing_clear::GameWorld;
using testing_clear::kFrame;
using testing_clear::Layer;
using testing_clear::StageText;

// A door on the goal; a key stage also has a key cube and a keyhole.
GameWorld& OpenStage(GameWorld& w, bool needsKey) {
  EXPECT_TRUE(
      w.LoadStage(needsKey ? StageText({{0, "GH\nPk\n"}}, true) : StageText({{0, "G\nP\n"}})));
  w.stepper.Step();  // the door's start shows or hides its key parts
  return w;
}

float Yaw(const SceneObject& o) { return o.GetTransform().EulerAngles().y; }

// The door turning alone: out-quadratic from 0 to 120 degrees (the short way to -240).
float TurnYaw(float elapsed) {
  float t = std::min(1.0f, std::max(0.0f, elapsed / 1.1f));
  return 120 * (1 - (1 - t) * (1 - t));
}

TEST(Door, OpensWithThePlateFirstInKeyStagesAndAtOnceOtherwise) {
  for (bool needsKey : {true, false}) {
    SCOPED_TRACE(needsKey ? "key stage" : "no key");
    GameWorld w;
    Door& door = OpenStage(w, needsKey).GoalDoor();
    SceneObject& plate = *door.DoorKeyAna;
    SceneObject& haze = *door.Moyamoya;
    SceneObject& pivot = *door.DoorPivot;
    EXPECT_EQ(plate.ActiveFlag(), needsKey);
    EXPECT_EQ(haze.ActiveFlag(), needsKey);
    const Vec3 plateAt = plate.GetTransform().Position();
    const float hazeScale = haze.GetTransform().LocalScale().x;
    const float turnStart = needsKey ? 0.25f : 0;

    door.Open();
    for (int frame = 1; frame * kFrame <= 0.75f; ++frame) {
      w.stepper.Step();
      const float t = static_cast<float>(frame) * kFrame;
      SCOPED_TRACE(t);
      const float plateDrop = plateAt.y - plate.GetTransform().Position().y;
      if (!needsKey) {
        EXPECT_EQ(plateDrop, 0);
      } else if (t < 0.25f) {
        EXPECT_GT(plateDrop, 0);
        EXPECT_LT(plateDrop, 1.5f);
      } else {
        EXPECT_NEAR(plateDrop, 1.5f, 1e-5);
      }
      // Up to the punch at 0.8 s the turn alone moves the hinge.
      EXPECT_NEAR(Yaw(pivot), TurnYaw(t - turnStart), 0.01f);
      const float scale = haze.GetTransform().LocalScale().x;
      if (t <= turnStart) {
        EXPECT_EQ(scale, hazeScale);
      } else if (t < turnStart + 0.42f) {
        EXPECT_LT(scale, hazeScale);
        EXPECT_GT(scale, 0);
      } else {
        EXPECT_EQ(scale, 0);
      }
    }
  }
}

TEST(Door, ThePunchStartsAfterPointEightSecondsOfRealTime) {
  for (float gameTimeScale : {1.0f, 0.5f, 2.0f}) {
    SCOPED_TRACE(gameTimeScale);
    GameWorld w;
    Door& door = OpenStage(w, false).GoalDoor();
    SceneObject& pivot = *door.DoorPivot;
    w.engine.GetTime().gameTimeScale = gameTimeScale;
    door.Open();
    // The punch takes over the hinge: the first frame that leaves the turn's own curve.
    std::optional<float> punchSeen;
    for (int frame = 1; frame * kFrame <= 1 && !punchSeen; ++frame) {
      w.stepper.Step();
      const float real = static_cast<float>(frame) * kFrame;
      if (std::abs(Yaw(pivot) - TurnYaw(real * gameTimeScale)) > 1) punchSeen = real;
    }
    ASSERT_TRUE(punchSeen);
    // Called at the first frame past 0.8 s; its first step comes a frame later.
    EXPECT_GT(*punchSeen, 0.8f);
    EXPECT_LE(*punchSeen, 0.8f + 2 * kFrame);
  }
}

TEST(Door, WithoutAHingeOpenDoesNothing) {
  GameWorld w;
  Door& door = OpenStage(w, true).GoalDoor();
  SceneObject& plate = *door.DoorKeyAna;
  const Vec3 plateAt = plate.GetTransform().Position();
  const int running = w.engine.Tweens().Running();
  door.DoorPivot = ObjectRef();
  door.Open();
  EXPECT_EQ(w.engine.Tweens().Running(), running);
  w.stepper.Step(64);
  EXPECT_EQ(plate.GetTransform().Position(), plateAt);
}

// A shake is a punch that ends where it began. One that starts while the last one still has the
// door aside must still end where the door rests, however often it comes.
TEST(Door, ShakesCloseTogetherEndWhereTheDoorRests) {
  GameWorld w;
  Door& door = OpenStage(w, true).GoalDoor();
  const Vec3 rest = door.GetTransform().LocalPosition();
  for (float gap : {0.3f, 0.05f, 0.79f}) {
    SCOPED_TRACE(gap);
    for (int pair = 0; pair < 3; ++pair) {
      door.Rock();
      float aside = 0;
      for (int frame = 0; frame * kFrame < gap; ++frame) {
        w.stepper.Step();
        aside = std::max(aside, std::abs(door.GetTransform().LocalPosition().x - rest.x));
      }
      EXPECT_GT(aside, 0.01f) << "the first shake moved the door";
      door.Rock();
      w.stepper.StepSeconds(1);
      EXPECT_EQ(door.GetTransform().LocalPosition(), rest) << "after pair " << pair;
    }
  }
  door.Rock();  // alone, it comes back too
  w.stepper.StepSeconds(1);
  EXPECT_EQ(door.GetTransform().LocalPosition(), rest);
}

}  // namespace
}  // namespace qt
