/*
 * Checks tweens by stepping an engine through frames of known length and comparing the values they
 * write with figures worked out by hand. Most tests make a tween through a tween:: function, let
 * the stepper run a number of frames, then read the target, the completion counters or the count
 * of running tweens. One table-driven test covers the kinds of tween at chosen times, and the rest
 * cover frame order, sequences, loops, stopping, destroyed owners and the two clocks. Expected
 * times rely on the frame length being exact in binary, so changing it means reworking step counts
 * throughout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/tween.h"

namespace qt {
namespace {

// An eighth of a second: exact in binary, so times add up without drift.
constexpr float kDt = 0.125f;

// Out-quadratic, written out here so the expectations do not lean on the code under test.
float OutQuadratic(float t) { return 1 - (1 - t) * (1 - t); }

// The getter and setter that tween::AnchoredPosition works through, backed by a plain field so a
// test can read the result directly. The tween writes to this very object, so it has to stay alive
// while frames are stepped.
struct Rect {
  Vec2 position;
  Vec2 AnchoredPosition() const { return position; }
  void SetAnchoredPosition(Vec2 p) { position = p; }
};

// Red, green and blue start at three different values and alpha at 1, so a fade that touched or
// mixed up the colour channels would show in the readings.
struct Tint {
  Color color{0.2f, 0.4f, 0.6f, 1};
  Color GetColor() const { return color; }
  void SetColor(Color c) { color = c; }
};

// Runs `onFrame` in its per-frame step and `onAfter` in its after-frame step.
class Hook : public ComponentOf<Hook> {
 public:
  // Either callback may be left empty, in which case that step does nothing. They can be set or
  // replaced after the component has been added, as the tests do.
  std::function<void()> onFrame;
  std::function<void()> onAfter;

 protected:
  void OnFrame() override {
    if (onFrame) onFrame();
  }
  void AfterFrame() override {
    if (onAfter) onAfter();
  }
};

// The stepper is built from the engine, so the engine has to be declared first. A test calls Step
// for a number of frames of kDt each: Step(4) is half a second.
class TweenTest : public ::testing::Test {
 protected:
  Engine engine;
  FrameStepper stepper{engine, kDt};

  SceneObject& Make(const char* name, Transform* parent = nullptr) {
    return engine.CreateObject(name, parent);
  }
  // A float that a generic tween owned by `owner` moves.
  Tween Float(SceneObject& owner, float& value, float to, float duration) {
    // The lambdas keep the float's address, not its value, so the tween reads and writes the
    // caller's variable. That variable must outlive every frame in which the tween can still
    // advance.
    float* v = &value;
    return tween::Value(&owner, std::function<float()>([v] { return *v; }),
                        std::function<void(float)>([v](float x) { *v = x; }), to, duration);
  }
  // Scaled game time in seconds, which differs from real time once gameTimeScale is not 1.
  double Now() const { return engine.GetTime().gameTime; }
};

TEST(TweenEase, EasesMatchTheirFormulas) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // Worked from the formulas: out-quadratic at 0.25 is 1 - 0.75 * 0.75 = 0.4375, in-out-quadratic
  // at 0.75 is 1 - 2 * 0.25 * 0.25 = 0.875, and out-cubic at 0.5 is 1 - 0.125 = 0.875. The
  // overshoot ease is pinned at its two ends here, with its rise above 1 checked after the loop.
  const Case cases[] = {
      {Ease::OutQuadratic, 0.25f, 0.4375f},
      {Ease::OutQuadratic, 0.5f, 0.75f},
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuadratic, 0.5f, 0.25f},
      {Ease::InOutQuadratic, 0.25f, 0.125f},
      {Ease::InOutQuadratic, 0.75f, 0.875f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::OutOvershoot, 0.0f, 0.0f},
      {Ease::OutOvershoot, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(EasedProgress(c.ease, c.t), c.expected, 1e-5f) << "t=" << c.t;
  }
  EXPECT_GT(EasedProgress(Ease::OutOvershoot, 0.8f), 1.0f);  // the overshoot
}

// --- Values at chosen times, one case per kind of tween ---------------------------------------

struct Rig {
  // Member order matters: the stepper needs the engine, and the object needs the parent, which are
  // initialised in order of declaration. Each case gets a new Rig, so nothing carries over from
  // the case before.
  Engine engine;
  FrameStepper stepper{engine, kDt};
  SceneObject& parent = engine.CreateObject("parent");
  SceneObject& object = engine.CreateObject("object", &parent.GetTransform());
  Rect rect;
  Tint tint;
  float number = 10;
  int whole = 0;
  Transform& T() { return object.GetTransform(); }
};

// One row of the table: setUp may be null, make starts the tween, and read turns the state into
// numbers to compare one by one. The times in expect must ascend, because the loop can step
// forward but not back, and should be multiples of kDt to be hit exactly.
struct ShapeCase {
  const char* name;
  std::function<void(Rig&)> setUp;
  std::function<Tween(Rig&)> make;
  std::function<std::vector<float>(Rig&)> read;
  // (seconds since the start, expected reading)
  std::vector<std::pair<float, std::vector<float>>> expect;
};

std::vector<float> V(Vec3 v) { return {v.x, v.y, v.z}; }

TEST(TweenShapes, ValuesAtChosenTimes) {
  const float e25 = OutQuadratic(0.25f), e50 = OutQuadratic(0.5f);
  // The end point is 1 high, so the eased line gives 0.4375 and the arc adds 4 * 0.4375 * 0.5625 =
  // 0.984, about 1.422 in all. The arc is 0 at both ends and peaks at 1 when eased progress is
  // 0.5.
  const float jumpY = e25 + 4 * e25 * (1 - e25);  // one arc of height 1 over eased time
  auto yaw = [](float degrees) { return Quat::Euler(0, degrees, 0); };
  // Reduces a rotation to one reading, its angle from the pose it should have, so an expected
  // value of 0 means the two agree.
  auto angleTo = [](Quat expected) {
    return [expected](Rig& r) { return std::vector<float>{Angle(r.T().Rotation(), expected)}; };
  };
  const std::vector<ShapeCase> cases = {
      {"world position under a moved parent",
       [](Rig& r) {
         // The object has no local offset, so its world position starts at x = 10. At half time
         // eased progress is 0.75, giving 10 + 2 * 0.75 = 11.5; a tween that wrote local values
         // would be off by the parent's 10.
         r.parent.GetTransform().SetPosition({10, 0, 0});
       },
       [](Rig& r) {
         return tween::Position(r.T(), {12, 0, 2}, 1);
       },
       [](Rig& r) { return V(r.T().Position()); },
       {{0.25f, {10 + 2 * e25, 0, 2 * e25}}, {0.5f, {11.5f, 0, 1.5f}}, {1, {12, 0, 2}}}},
      {"local position",
       [](Rig& r) {
         // The parent's offset must not leak into local readings: x runs from 0 to 4, so a quarter
         // of the way it is 4 * 0.4375 = 1.75.
         r.parent.GetTransform().SetPosition({10, 0, 0});
       },
       [](Rig& r) {
         return tween::LocalPosition(r.T(), {4, 0, 0}, 1);
       },
       [](Rig& r) { return V(r.T().LocalPosition()); },
       {{0.25f, {4 * e25, 0, 0}}, {1, {4, 0, 0}}}},
      {"anchored position",
       nullptr,
       [](Rig& r) {
         return tween::AnchoredPosition(&r.object, r.rect, {-8, 4}, 1);
       },
       [](Rig& r) {
         return std::vector<float>{r.rect.position.x, r.rect.position.y};
       },
       {{0.25f, {-8 * e25, 4 * e25}}, {0.5f, {-6, 3}}, {1, {-8, 4}}}},
      {"uniform scale",
       nullptr,
       [](Rig& r) { return tween::Scale(r.T(), 3.0f, 1); },
       [](Rig& r) { return V(r.T().LocalScale()); },
       {{0.5f, {2.5f, 2.5f, 2.5f}}, {1, {3, 3, 3}}}},
      {"alpha leaves red, green and blue",
       nullptr,
       [](Rig& r) { return tween::Fade(&r.object, r.tint, 0, 1); },
       [](Rig& r) {
         Color c = r.tint.color;
         return std::vector<float>{c.r, c.g, c.b, c.a};
       },
       {{0.25f, {0.2f, 0.4f, 0.6f, 1 - e25}}, {1, {0.2f, 0.4f, 0.6f, 0}}}},
      {"colour",
       [](Rig& r) {
         r.tint.color = {0, 0, 0, 0};
       },
       [](Rig& r) {
         return tween::Tint(&r.object, r.tint, {1, 0.5f, 0, 1}, 1);
       },
       [](Rig& r) {
         Color c = r.tint.color;
         return std::vector<float>{c.r, c.g, c.b, c.a};
       },
       {{0.5f, {e50, 0.5f * e50, 0, e50}}, {1, {1, 0.5f, 0, 1}}}},
      {"generic float",
       nullptr,
       [](Rig& r) {
         float* v = &r.number;
         return tween::Value(&r.object, std::function<float()>([v] { return *v; }),
                             std::function<void(float)>([v](float x) { *v = x; }), 20, 1);
       },
       [](Rig& r) { return std::vector<float>{r.number}; },
       {{0.25f, {10 + 10 * e25}}, {0.5f, {17.5f}}, {1, {20}}}},
      {"linear ease when asked",
       nullptr,
       [](Rig& r) {
         float* v = &r.number;
         return tween::Value(&r.object, std::function<float()>([v] { return *v; }),
                             std::function<void(float)>([v](float x) { *v = x; }), 20, 1)
             .WithEase(Ease::Linear);
       },
       [](Rig& r) { return std::vector<float>{r.number}; },
       {{0.5f, {15}}}},
      {"whole numbers round at every update",
       nullptr,
       [](Rig& r) {
         int* v = &r.whole;
         return tween::RoundedValue(&r.object, std::function<int()>([v] { return *v; }),
                                    std::function<void(int)>([v](int x) { *v = x; }), 5, 1);
       },
       [](Rig& r) { return std::vector<float>{static_cast<float>(r.whole)}; },
       // 5 * 0.4375 = 2.19 and 5 * 0.75 = 3.75
       {{0.25f, {2}}, {0.5f, {4}}, {1, {5}}}},
      {"rotation the short way across 0",
       [yaw](Rig& r) { r.T().SetRotation(yaw(10)); },
       [](Rig& r) {
         // From 10 to 350 the short way is -20 degrees, so eased 0.75 lands on 10 - 15 = -5.
         // Blending the raw angles would pass through 265 instead.
         return tween::Rotation(r.T(), {0, 350, 0}, 1);
       },
       angleTo(yaw(-5)),
       {{0.5f, {0}}}},
      {"rotation the short way beyond 180",
       nullptr,
       [](Rig& r) {
         // 270 is reached by turning -90, and 0.75 of that is -67.5.
         return tween::Rotation(r.T(), {0, 270, 0}, 1);
       },
       angleTo(yaw(-67.5f)),
       {{0.5f, {0}}}},
      {"local rotation under a turned parent",
       [yaw](Rig& r) { r.parent.GetTransform().SetRotation(yaw(90)); },
       [](Rig& r) {
         // Locally 0.75 of 40 is 30; the parent's 90 then makes the world yaw 120. Reading both
         // shows that the target is taken in the parent's space.
         return tween::LocalRotation(r.T(), {0, 40, 0}, 1);
       },
       [yaw](Rig& r) {
         return std::vector<float>{Angle(r.T().LocalRotation(), yaw(30)),
                                   Angle(r.T().Rotation(), yaw(120))};
       },
       {{0.5f, {0, 0}}}},
      {"jump: eased line plus one arc",
       nullptr,
       [](Rig& r) {
         // At half time the eased line is at 0.75 and the arc adds 4 * 0.75 * 0.25 = 0.75, hence y
         // = 1.5, above the end height of 1.
         return tween::LocalPositionJump(r.T(), {2, 1, 4}, 1, 1, 1);
       },
       [](Rig& r) { return V(r.T().LocalPosition()); },
       {{0.25f, {2 * e25, jumpY, 4 * e25}}, {0.5f, {1.5f, 1.5f, 3}}, {1, {2, 1, 4}}}},
      {"jump: two arcs",
       nullptr,
       [](Rig& r) {
         // Each arc takes half of eased progress, not half of the time: 0.4375 * 2 = 0.875 of the
         // first arc, and 0.75 * 2 = 1.5, the middle of the second, where the height is the full
         // 2.
         return tween::PositionJump(r.T(), {0, 0, 4}, 2, 2, 1);
       },
       [](Rig& r) { return V(r.T().Position()); },
       // eased 0.4375 is 7/8 through the first arc; eased 0.75 tops the second
       {{0.25f, {0, 2 * 4 * 0.875f * 0.125f, 4 * e25}}, {0.5f, {0, 2, 3}}, {1, {0, 0, 4}}}},
      {"punch position: out, back by the elasticity, home",
       [](Rig& r) {
         r.T().SetLocalPosition({1, 0, 0});
       },
       [](Rig& r) {
         return tween::LocalPositionPunch(r.T(), {2, 0, 0}, 1, 2, 0.5f);
       },
       [](Rig& r) { return V(r.T().LocalPosition()); },
       // (1 - t) * sin(4 pi t), the negative half scaled by 0.5
       {{0.125f, {1 + 2 * 0.875f, 0, 0}},
        {0.25f, {1, 0, 0}},
        {0.375f, {1 - 2 * 0.625f * 0.5f, 0, 0}},
        {1, {1, 0, 0}}}},
      {"punch rotation adds degrees to the start",
       [yaw](Rig& r) { r.T().SetLocalRotation(yaw(30)); },
       [](Rig& r) {
         return tween::LocalRotationPunch(r.T(), {0, 0, 40}, 1, 2, 1);
       },
       [](Rig& r) {
         // Angles from three poses: the first swing out (+35 degrees), the swing back (-25) and
         // rest. At 0.125 the object is on the first, so it reads 0, then 35 + 25 = 60, then 35.
         return std::vector<float>{Angle(r.T().LocalRotation(), Quat::Euler(0, 30, 40 * 0.875f)),
                                   Angle(r.T().LocalRotation(), Quat::Euler(0, 30, -40 * 0.625f)),
                                   Angle(r.T().LocalRotation(), Quat::Euler(0, 30, 0))};
       },
       {{0.125f, {0, 60, 35}}, {0.375f, {60, 0, 25}}, {1, {35, 25, 0}}}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto rig = std::make_unique<Rig>();
    if (c.setUp) c.setUp(*rig);
    Tween t = c.make(*rig);
    float elapsed = 0;
    for (const auto& [at, expected] : c.expect) {
      // Elapsed time carries over between expectations, so each one steps just the frames still
      // missing. The comparison with `at` needs no tolerance because both are exact multiples of
      // an eighth.
      while (elapsed < at) {
        rig->stepper.Step();
        elapsed += kDt;
      }
      std::vector<float> got = c.read(*rig);
      ASSERT_EQ(got.size(), expected.size());
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 2e-3f) << "at " << at << "s, component " << i;
    }
    // Every case lasts one second.
    for (; elapsed < 1; elapsed += kDt) rig->stepper.Step();
    EXPECT_FALSE(t.IsRunning());
  }
}

TEST_F(TweenTest, EndValuesAreExactAfterUnevenFrames) {
  // None of the durations below is a whole number of these frames, so the last frame of a tween
  // runs past its end. The 60 steps make about one second, longer than the longest tween at 0.65.
  stepper.SetFrameTime(1.0f / 60.0f);
  SceneObject& o = Make("o");
  Transform& t = o.GetTransform();
  SceneObject& p = Make("p");
  SceneObject& q = Make("q");
  SceneObject& r = Make("r");
  Tint tint;
  q.GetTransform().SetLocalRotation(Quat::Euler(0, 33, 0));
  Quat punchStart = q.GetTransform().LocalRotation();
  tween::Position(t, {0.1f, 0.7f, -2.3f}, 0.3f);
  tween::Rotation(p.GetTransform(), {0, -240, 0}, 0.37f);
  tween::LocalRotationPunch(q.GetTransform(), {0, 18, 0}, 0.65f, 10, 1);
  tween::PositionJump(r.GetTransform(), {1.3f, 0.1f, 2.7f}, 1, 3, 0.41f);
  tween::Fade(&o, tint, 0.3f, 0.29f);
  stepper.Step(60);
  // Compared with EXPECT_EQ on purpose: the last update has to write the target itself, not a
  // blend that comes close to it.
  EXPECT_EQ(t.Position(), (Vec3{0.1f, 0.7f, -2.3f}));
  EXPECT_EQ(p.GetTransform().Rotation(), Quat::Euler(0, -240, 0));
  EXPECT_EQ(q.GetTransform().LocalRotation(), punchStart);
  EXPECT_EQ(r.GetTransform().Position(), (Vec3{1.3f, 0.1f, 2.7f}));
  EXPECT_EQ(tint.color.a, 0.3f);
  EXPECT_EQ(engine.Tweens().Running(), 0);
}

// A punch started while another tween turns the same transform shakes around the turn and
// lets it finish where it was going; a punch that read its start once would freeze the turn.
TEST_F(TweenTest, PunchOverARunningTurnShakesAroundItAndTheTurnEndsOnItsTarget) {
  Transform& hinge = Make("hinge").GetTransform();
  tween::Rotation(hinge, {0, -240, 0}, 1.1f);
  tween::CallAfter(0.8f, [&hinge] { tween::LocalRotationPunch(hinge, {0, 18, 0}, 0.65f, 10, 1); });
  // Frames fall on multiples of 0.125, so this stops at 1.0, while the turn has until 1.1 and the
  // punch is under way.
  stepper.StepUntil([&] { return Now() >= 0.9; }, 1000);
  Quat turnOnly = Quat::Euler(0, -240, 0);
  EXPECT_GT(Angle(hinge.Rotation(), turnOnly), 1.0f) << "the turn is still going";
  // The punch starts no earlier than 0.8 and lasts 0.65, so it outlives the turn and writes the
  // last pose. The final check therefore depends on the punch following the turn's result.
  stepper.StepUntil([&] { return engine.Tweens().Running() == 0; }, 1000);
  EXPECT_LT(Angle(hinge.Rotation(), turnOnly), 1e-3f);
}

TEST_F(TweenTest, StartValueIsReadAtTheFirstAdvanceNotWhenMade) {
  Transform& t = Make("o").GetTransform();
  tween::Position(t, {4, 0, 0}, 1);
  t.SetPosition({2, 0, 0});  // moved after the tween was made, before it runs
  stepper.Step(4);
  // Starting from 2 gives 2 + 2 * 0.75 = 3.5; a start read when the tween was made would give 4 *
  // 0.75 = 3.
  EXPECT_NEAR(t.Position().x, 2 + 2 * OutQuadratic(0.5f), 1e-5f);
}

// --- Timing -----------------------------------------------------------------------------------

TEST_F(TweenTest, MadeInAnUpdateAdvancesInThatFrame) {
  SceneObject& o = Make("o");
  float value = 0;
  Hook& hook = o.AddComponent<Hook>();
  hook.onFrame = [&] {
    if (engine.GetTime().framesBegun == 2) Float(o, value, 1, 1);
  };
  // One advance of 0.125 gives 1 - 0.875 * 0.875 = 0.234, so the tween update must come after the
  // per-frame step and count the whole frame.
  stepper.Step(2);  // made in the second frame's per-frame step
  EXPECT_NEAR(value, OutQuadratic(kDt), 1e-6f);
}

TEST_F(TweenTest, MadeInACompletionCallbackAdvancesOneFrameLater) {
  SceneObject& o = Make("o");
  float first = 0, second = 0;
  int emptyDone = 0;
  uint64_t emptyFrame = 0;
  Float(o, first, 1, 2 * kDt).WithCompletionCallback([&] {
    Float(o, second, 1, 1);
    tween::EmptySequence().WithCompletionCallback([&] {
      ++emptyDone;
      emptyFrame = engine.GetTime().framesBegun;
    });
  });
  // The first tween ends at 0.25 in frame two and its callback makes two more. Those must stay
  // untouched until frame three, or chained tweens would gain a frame.
  stepper.Step(2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(emptyDone, 0);
  stepper.Step();
  EXPECT_NEAR(second, OutQuadratic(kDt), 1e-6f);
  EXPECT_EQ(emptyDone, 1);
  EXPECT_EQ(emptyFrame, 3u);
}

TEST_F(TweenTest, EmptySequenceAndZeroDurationCompleteAtTheFirstUpdate) {
  SceneObject& o = Make("o");
  float value = 0;
  int done = 0;
  tween::EmptySequence().WithCompletionCallback([&] { ++done; });
  Sequence fade = tween::EmptySequence();
  fade.AppendTween(Float(o, value, 1, 0));
  fade.WithCompletionCallback([&] {
    EXPECT_EQ(value, 1);
    ++done;
  });
  // Even with nothing to wait for, completion must not run while the tween is being made, so a
  // caller can still attach callbacks and members.
  EXPECT_EQ(done, 0);
  stepper.Step();
  EXPECT_EQ(done, 2);
  stepper.Step(3);
  EXPECT_EQ(done, 2);
}

TEST_F(TweenTest, CompletionRunsInsideTheTweenUpdateAfterTheFinalValue) {
  SceneObject& o = Make("o");
  std::vector<std::string> order;
  float value = 0;
  Hook& hook = o.AddComponent<Hook>();
  hook.onFrame = [&] { order.push_back("update"); };
  hook.onAfter = [&] { order.push_back("after"); };
  Float(o, value, 3, kDt).WithCompletionCallback([&] {
    order.push_back("complete " + std::to_string(value));
  });
  stepper.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"update", "complete 3.000000", "after"}));
}

// --- Sequences --------------------------------------------------------------------------------

TEST_F(TweenTest, AppendJoinPauseAndCallPlaceTweensOnOneTimeline) {
  SceneObject& o = Make("o");
  Transform& t = o.GetTransform();
  float side = 0, late = 0;
  double calledAt = -1, completedAt = -1;
  Sequence s = tween::EmptySequence();
  s.AppendTween(tween::LocalPosition(t, {1, 0, 0}, 0.5f));  // 0 to 0.5
  // A joined tween starts together with the one appended before it. Being shorter, it does not
  // move the end of the timeline, so the next append still begins at 0.5.
  s.JoinTween(Float(o, side, 1, 0.25f));                    // 0 to 0.25
  s.AppendTween(tween::LocalPosition(t, {3, 0, 0}, 0.5f));  // 0.5 to 1, from x = 1
  s.AppendPause(0.25f);                                     // 1 to 1.25
  s.AppendCall([&] { calledAt = Now(); });                  // 1.25
  s.AppendTween(Float(o, late, 1, 0.25f));                  // 1.25 to 1.5
  s.WithCompletionCallback([&] { completedAt = Now(); });

  stepper.Step(2);  // 0.25
  EXPECT_NEAR(t.LocalPosition().x, OutQuadratic(0.5f), 1e-5f);
  EXPECT_EQ(side, 1);
  stepper.Step(2);  // 0.5
  EXPECT_EQ(t.LocalPosition().x, 1);
  stepper.Step(2);  // 0.75
  // The second move takes its start when its turn comes: 1 + 2 * 0.75 = 2.5. With the start read
  // at building time, x = 0, it would be 2.25.
  EXPECT_NEAR(t.LocalPosition().x, 1 + 2 * OutQuadratic(0.5f), 1e-5f);
  stepper.Step(3);  // 1.125
  EXPECT_EQ(t.LocalPosition().x, 3);
  EXPECT_EQ(calledAt, -1);
  EXPECT_EQ(late, 0);  // a member never runs on its own
  stepper.Step(3);     // 1.5
  EXPECT_DOUBLE_EQ(calledAt, 1.25);
  EXPECT_DOUBLE_EQ(completedAt, 1.5);
  EXPECT_EQ(late, 1);
  EXPECT_FALSE(s.IsRunning());
}

TEST_F(TweenTest, TweenAppendedToAStartedSequencePlaysOnItsOwn) {
  SceneObject& o = Make("o");
  float first = 0, added = 0;
  double completedAt = -1;
  Sequence s = tween::EmptySequence();
  s.AppendTween(Float(o, first, 1, 1));
  s.WithCompletionCallback([&] { completedAt = Now(); });
  // A member is not counted apart from its sequence. The count of 2 further down shows that the
  // late tween was not taken in.
  EXPECT_EQ(engine.Tweens().Running(), 1);
  stepper.Step();  // the sequence has started
  s.AppendTween(Float(o, added, 1, 0.5f));
  EXPECT_EQ(engine.Tweens().Running(), 2);
  stepper.Step(4);  // 0.625: the added tween ran from 0.125 to 0.625
  EXPECT_EQ(added, 1);
  EXPECT_LT(first, 1);
  stepper.Step(3);
  EXPECT_DOUBLE_EQ(completedAt, 1.0);  // the timeline did not grow
}

TEST_F(TweenTest, LoopedTweenRestartsFromItsStartAndCompletesOnce) {
  SceneObject& o = Make("o");
  float value = 0;
  int done = 0;
  Tween t = Float(o, value, 1, 0.5f).WithLoopCount(3).WithCompletionCallback([&] { ++done; });
  stepper.Step(6);  // 0.75: a quarter into the second loop, not onwards from 1
  // The loop lasts 0.5, so a quarter of a second into it is half way, and eased progress is 0.75.
  EXPECT_NEAR(value, OutQuadratic(0.5f), 1e-5f);
  stepper.Step(5);  // 1.375
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(t.IsRunning());
  // Twelve frames make 1.5 = 3 * 0.5, so the loop count is the total number of plays, not the
  // repeats after the first.
  stepper.Step();  // 1.5
  EXPECT_EQ(value, 1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t.IsRunning());
  stepper.Step(8);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, LoopedSequenceReplaysItsTimelineAndItsCallbacks) {
  SceneObject& o = Make("o");
  Tint tint;
  int perLoop = 0, done = 0;
  Sequence blink = tween::EmptySequence();
  blink.AppendTween(tween::Fade(&o, tint, 0, 0.25f));
  blink.AppendTween(tween::Fade(&o, tint, 1, 0.25f));
  blink.AppendCall([&] { ++perLoop; });
  // The callback destroys the owner of the sequence's own members while the sequence is
  // completing, which must neither disturb the final alpha nor run the callback again.
  blink.WithLoopCount(3).WithCompletionCallback([&] {
    ++done;
    engine.Destroy(o);
  });
  stepper.Step(5);  // 0.625: second loop, first tween half way down again
  EXPECT_NEAR(tint.color.a, 1 - OutQuadratic(0.5f), 1e-5f);
  EXPECT_EQ(perLoop, 1);
  stepper.Step(7);  // 1.5
  EXPECT_EQ(perLoop, 3);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tint.color.a, 1);
  EXPECT_EQ(engine.Find("o"), nullptr);
}

TEST_F(TweenTest, EndlessSequenceRestartsEachLoopFromTheLoopsStartValues) {
  SceneObject& o = Make("arrow");
  Rect rect;  // rest position (0, 0)
  int done = 0;
  Sequence nudge = tween::EmptySequence();
  nudge.AppendTween(tween::AnchoredPosition(&o, rect, {4, 0}, 0.25f));
  nudge.AppendTween(tween::AnchoredPosition(&o, rect, {-4, 0}, 0.25f));
  // From -4 to -4 is a hold, which makes the loop 0.75 long, or six frames.
  nudge.AppendTween(tween::AnchoredPosition(&o, rect, {-4, 0}, 0.25f));
  nudge.WithLoopCount(-1).WithCompletionCallback([&] { ++done; });
  stepper.Step(5);  // 0.625: holding at -4
  EXPECT_EQ(rect.position.x, -4);
  for (int loop = 1; loop <= 10; ++loop) {
    SCOPED_TRACE(loop);
    // Two frames and then four make one loop, so every pass reads the same phase and an error that
    // builds up would show. The reading is 4 * 0.75 = 3; starting from -4 it would be -4 + 8 *
    // 0.75 = 2.
    stepper.Step(2);  // an eighth into the next loop, from 0 again (not from -4)
    EXPECT_NEAR(rect.position.x, 4 * OutQuadratic(0.5f), 1e-4f);
    stepper.Step(4);
  }
  EXPECT_TRUE(nudge.IsRunning());
  EXPECT_EQ(done, 0);
}

// --- Stopping ---------------------------------------------------------------------------------

TEST_F(TweenTest, StopHaltsAndFinishJumpsToTheEnd) {
  SceneObject& o = Make("o");
  float a = 0, b = 0;
  int doneA = 0, doneB = 0;
  Tween ta = Float(o, a, 1, 1).WithCompletionCallback([&] { ++doneA; });
  Sequence tb = tween::EmptySequence();
  tb.AppendTween(Float(o, b, 2, 1));
  tb.WithCompletionCallback([&] { ++doneB; });
  stepper.Step(2);
  float frozen = a;
  // Stop leaves the value where it was and skips the callback. Finish writes the end value and
  // runs the callback before it returns, which is why both are checked ahead of the next step.
  ta.Stop();
  tb.Finish();
  EXPECT_FALSE(ta.IsRunning());
  EXPECT_FALSE(tb.IsRunning());
  EXPECT_EQ(b, 2);
  EXPECT_EQ(doneB, 1);
  stepper.Step(10);
  EXPECT_EQ(a, frozen);
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(doneB, 1);
}

TEST_F(TweenTest, StaleHandleDoesNotReachTheTweenInItsSlot) {
  SceneObject& o = Make("o");
  float a = 0, b = 0;
  Tween old = Float(o, a, 1, kDt);
  stepper.Step(2);
  ASSERT_FALSE(old.IsRunning());
  Tween fresh = Float(o, b, 1, 1);
  old.Stop();
  // If this reached the new tween, it would still be looping after the eight steps below and the
  // last check would fail. A misdirected Stop would fail the check right after this line.
  old.WithLoopCount(5);
  EXPECT_TRUE(fresh.IsRunning());
  stepper.Step(8);
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(fresh.IsRunning());
}

TEST_F(TweenTest, TweenOfADestroyedObjectStopsWithoutEffect) {
  SceneObject& o = Make("o");
  float value = 0, sameFrame = 0;
  int done = 0;
  Tween t = Float(o, value, 1, 1).WithCompletionCallback([&] { ++done; });
  // Destroyed in a per-frame step: the tween update of that same frame already leaves it.
  SceneObject& other = Make("other");
  Float(other, sameFrame, 1, 1);
  stepper.Step(2);
  float frozen = value;
  float otherFrozen = sameFrame;
  // The hook is added after the two steps, so the other tween has already moved when its owner
  // goes. This covers destruction inside a frame, and the next line covers it between frames.
  other.AddComponent<Hook>().onFrame = [&] { engine.Destroy(other); };
  engine.Destroy(o);
  stepper.Step(10);
  EXPECT_EQ(value, frozen);
  EXPECT_EQ(sameFrame, otherFrozen);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(engine.Tweens().Running(), 0);
}

TEST_F(TweenTest, SequenceSkipsMembersOfDestroyedObjectsAndStopsWhenAllAreGone) {
  SceneObject& a = Make("a");
  SceneObject& b = Make("b");
  float va = 0, vb = 0;
  int done = 0;
  Sequence s = tween::EmptySequence();
  s.AppendTween(Float(a, va, 1, 1));
  s.JoinTween(Float(b, vb, 1, 1));
  s.WithCompletionCallback([&] { ++done; });
  stepper.Step(2);
  float frozen = va;
  engine.Destroy(a);
  // These bring the total to eight frames, the full second. The surviving member ends on its
  // target and the sequence still completes, although its other member has lost its object.
  stepper.Step(6);
  EXPECT_EQ(va, frozen);
  EXPECT_EQ(vb, 1);
  EXPECT_EQ(done, 1);

  SceneObject& c = Make("c");
  float vc = 0;
  Sequence gone = tween::EmptySequence();
  gone.AppendTween(Float(c, vc, 1, 1));
  gone.WithCompletionCallback([&] { ++done; });
  stepper.Step(2);
  engine.Destroy(c);
  stepper.Step(10);
  // Still 1 from the first sequence: one whose members have all lost their objects stops without
  // completing.
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(gone.IsRunning());
}

TEST_F(TweenTest, LinkedDelayedCallStopsWithItsObject) {
  SceneObject& o = Make("o");
  int linked = 0, free = 0;
  // The delay has no object of its own, so WithOwner is what ties it to one. The object goes after
  // a single frame, well before the call is due at 0.5.
  tween::CallAfter(0.5f, [&] { ++linked; }).WithOwner(&o);
  tween::CallAfter(0.5f, [&] { ++free; });
  stepper.Step();
  engine.Destroy(o);
  stepper.Step(8);
  EXPECT_EQ(linked, 0);
  EXPECT_EQ(free, 1);
}

// --- Time -------------------------------------------------------------------------------------

TEST_F(TweenTest, UnscaledTweensAndDelayedCallsFollowRealTime) {
  engine.GetTime().gameTimeScale = 0.5f;
  SceneObject& o = Make("o");
  float scaled = 0, unscaled = 0;
  double realCall = -1, gameCall = -1;
  Float(o, scaled, 1, 1);
  Float(o, unscaled, 1, 1).WithRealTime();
  tween::CallAfter(
      0.5f, [&] { realCall = engine.GetTime().realTime; }, true);
  tween::CallAfter(0.5f, [&] { gameCall = engine.GetTime().realTime; });
  // The scaled tween is a quarter through, at 0.4375, and the unscaled one half way, at 0.75. The
  // game-time call needs 0.5 of game time, which at half speed arrives at 1.0 of real time.
  stepper.Step(4);  // half a second of real time, a quarter of game time
  EXPECT_NEAR(scaled, OutQuadratic(0.25f), 1e-5f);
  EXPECT_NEAR(unscaled, OutQuadratic(0.5f), 1e-5f);
  EXPECT_DOUBLE_EQ(realCall, 0.5);
  EXPECT_EQ(gameCall, -1);
  stepper.Step(4);
  EXPECT_DOUBLE_EQ(gameCall, 1.0);
}

}  // namespace
}  // namespace qt
