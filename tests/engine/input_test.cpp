/*
 * Checks how queued pointer and key events turn into the state that one frame sees. Each Sample
 * takes pointer events in order but stops after one press or release, leaving the rest for later
 * frames, so a quick tap still shows as a press frame followed by a release frame. Keys do not
 * wait this way: those queued together show together for one frame. The last test sends a tap
 * through the engine's frames and reads it from a component.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/frame_stepper.h"

namespace qt {
namespace {

// One frame's view of the pointer, as a short string: p(ressed) h(eld) r(eleased) and the
// position.
std::string State(const Input& in) {
  std::string s;
  s += in.PointerPressed() ? 'p' : '-';
  s += in.PointerHeld() ? 'h' : '-';
  s += in.PointerReleased() ? 'r' : '-';
  // The casts drop fractions, so the cases use whole coordinates.
  s += " " + std::to_string(static_cast<int>(in.PointerPosition().x)) + "," +
       std::to_string(static_cast<int>(in.PointerPosition().y));
  return s;
}

struct QueueCase {
  const char* name;
  std::vector<PointerEvent> events;  // all queued before the first frame
  std::vector<std::string> frames;   // State after each Sample
};

PointerEvent Press(float x, float y) { return {PointerEventKind::Press, {x, y}}; }
PointerEvent Move(float x, float y) { return {PointerEventKind::Move, {x, y}}; }
PointerEvent Release(float x, float y) { return {PointerEventKind::Release, {x, y}}; }

// Moves are read through, while a press or release that counts ends the frame. In the case with
// moves, the first frame stops at the press at 3,3, and the second takes both later moves and ends
// at 5,5. A dropped event does not end the frame: with two presses, the second frame passes the
// one at 3,4 and reaches the release at 5,6.
TEST(Input, TakesAtMostOnePressOrReleasePerFrame) {
  const QueueCase cases[] = {
      {"tap inside one frame", {Press(5, 6), Release(5, 6)}, {"ph- 5,6", "--r 5,6", "--- 5,6"}},
      {"two taps",
       {Press(1, 1), Release(1, 1), Press(2, 2), Release(2, 2)},
       {"ph- 1,1", "--r 1,1", "ph- 2,2", "--r 2,2", "--- 2,2"}},
      {"moves before a press are passed, the press's position counts",
       {Move(1, 1), Move(2, 2), Press(3, 3), Move(4, 4), Move(5, 5)},
       {"ph- 3,3", "-h- 5,5", "-h- 5,5"}},
      {"held until released", {Press(0, 0)}, {"ph- 0,0", "-h- 0,0", "-h- 0,0"}},
      {"a release without a press is dropped",
       {Release(7, 7), Press(8, 8), Release(9, 9)},
       {"ph- 8,8", "--r 9,9", "--- 9,9"}},
      {"a second press while held is dropped",
       {Press(1, 2), Press(3, 4), Release(5, 6)},
       {"ph- 1,2", "--r 5,6", "--- 5,6"}},
  };
  for (const QueueCase& c : cases) {
    Input input;
    for (const PointerEvent& e : c.events) input.Queue(e);
    std::vector<std::string> seen;
    // The expected list sets how many frames are sampled, so entries beyond the last event check
    // what remains once the queue is empty.
    for (size_t i = 0; i < c.frames.size(); ++i) {
      input.Sample();
      seen.push_back(State(input));
    }
    EXPECT_EQ(seen, c.frames) << c.name;
  }
}

TEST(Input, DeltaIsTheMoveSinceTheLastFrameAndZeroOnThePressFrame) {
  Input input;
  input.Queue(Move(10, 10));
  input.Sample();
  input.Queue(Press(40, 50));
  input.Sample();
  // The pointer last stood at 10,10, but a press starts afresh, so the jump to 40,50 does not
  // count as a drag.
  EXPECT_EQ(input.PointerDelta(), (Vec2{0, 0}));
  input.Queue(Move(45, 50));
  input.Queue(Move(50, 70));
  input.Sample();
  // Both moves fall into one frame, so the delta runs from 40,50 to 50,70.
  EXPECT_EQ(input.PointerDelta(), (Vec2{10, 20}));
  input.Sample();
  EXPECT_EQ(input.PointerDelta(), (Vec2{0, 0}));
}

TEST(Input, SafeAreaFollowsTheScreenUntilSetOnItsOwn) {
  Input input;
  input.SetScreenSize({390, 844});
  EXPECT_EQ(input.SafeArea(), (Rect{0, 0, 390, 844}));
  input.SetSafeArea({0, 34, 390, 763});
  // Once set on its own, the safe area keeps its value when the screen size changes.
  input.SetScreenSize({400, 900});
  EXPECT_EQ(input.SafeArea(), (Rect{0, 34, 390, 763}));
  EXPECT_EQ(input.ScreenSize(), (Vec2{400, 900}));
}

TEST(Input, KeysPressedBetweenFramesAreSeenTogetherForOneFrame) {
  Input input;
  input.QueueKey(Key::Up);
  input.QueueKey(Key::Enter);
  input.Queue(Press(1, 1));
  input.Queue(Release(1, 1));
  input.Sample();
  EXPECT_TRUE(input.KeyPressed(Key::Up));
  EXPECT_TRUE(input.KeyPressed(Key::Enter));
  EXPECT_FALSE(input.KeyPressed(Key::Down));
  input.Sample();  // the pointer's release waits a frame; the keys are gone
  EXPECT_TRUE(input.PointerReleased());
  EXPECT_FALSE(input.AnyKeyPressed());
  input.QueueKey(Key::Back);
  input.Sample();
  EXPECT_TRUE(input.KeyPressed(Key::Back));
}

TEST(Input, ASecondFingerMarksThePressAsAPinchUntilTheNextPress) {
  Input input;
  input.Queue({PointerEventKind::SecondFinger, {9, 9}});  // no press held: nothing
  input.Queue(Press(10, 10));
  input.Sample();
  EXPECT_FALSE(input.PointerPinched());
  input.Queue({PointerEventKind::SecondFinger, {90, 90}});
  input.Queue(Move(50, 10));
  input.Queue(Release(60, 10));
  input.Sample();
  // The mark still holds in the release frame, so code that acts on a release can tell a pinch
  // from a tap.
  EXPECT_TRUE(input.PointerPinched());
  EXPECT_EQ(input.PointerPosition(), (Vec2{60, 10})) << "the second finger never moves it";
  EXPECT_TRUE(input.PointerReleased()) << "nor takes a frame of its own";
  input.Queue(Press(20, 20));
  input.Sample();
  EXPECT_FALSE(input.PointerPinched());
}

TEST(Input, TapSlopIsEightPointsInScreenPixels) {
  Input input;
  EXPECT_EQ(input.TapSlop(), 8);
  // Eight points at 2.5 pixels each make 20 pixels. A ratio of zero counts as one, which gives 8
  // again.
  input.SetPixelsPerPoint(2.5f);
  EXPECT_EQ(input.TapSlop(), 20);
  input.SetPixelsPerPoint(0);  // a platform that knows no ratio
  EXPECT_EQ(input.TapSlop(), 8);
}

// Game code reads the pointer in its per-frame step; a tap queued between frames reaches it.
class PointerReader : public ComponentOf<PointerReader> {
 public:
  std::vector<std::string> frames;

 protected:
  void OnFrame() override { frames.push_back(State(Object().GetEngine().GetInput())); }
};

TEST(Input, ComponentsSeeATapAsAPressFrameThenAReleaseFrame) {
  Engine engine;
  engine.RegisterScene("S",
                       [](Engine& e) { e.CreateObject("reader").AddComponent<PointerReader>(); });
  engine.LoadSceneNow("S");
  FrameStepper stepper(engine);
  stepper.Tap({100, 200});
  stepper.Step();
  // Tap and Step together run three frames, and the third has no event left to show.
  EXPECT_EQ(engine.FindComponent<PointerReader>()->frames,
            (std::vector<std::string>{"ph- 100,200", "--r 100,200", "--- 100,200"}));
}

}  // namespace
}  // namespace qt
