// Swipes into board directions, the one-deep buffer, the lock and the press that restarts the
// drag count.
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "game/flow/music.h"
#include "stage_fixture.h"

namespace qt {
namespace {

using testing_stage::Layer;
using testing_stage::StageText;
using testing_stage::StageWorld;

const std::string kFloor5 = "#####\n#####\n#####\n#####\n#####\n";
const std::string kPieceAt22 = ".....\n.....\n..P..\n.....\n.....\n";
// Loaded as layer 1, this puts a loose union cube at (2, 1, 2), face to face with the top of the
// piece, so the first union walk that runs must join it.
const std::string kUnionAbove = ".....\n.....\n..u..\n.....\n.....\n";

const Vec3 kNone{};

// One drag in screen pixels, seen through a camera with the given Euler angles in degrees, and the
// board direction it must give; kNone means no move.
struct DragCase {
  const char* name;
  Vec3 cameraEuler;
  Vec2 drag;
  Vec3 expected;
};

TEST(Swipe, DragsClassifiedWithTheCameraRotation) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
  // The rotated drag picks the axis, the raw screen drag picks the sign. Vertical needs |y| of at
  // least 1.2 |x|: 120 against 100 just reaches it, 119 does not. A 60 degree pitch halves 150 to
  // 75, below 120, so that drag is horizontal. A 90 degree roll swaps the parts of (100, 50), so
  // it turns vertical, and the screen's +50 makes it forward. The same roll makes (0, 100)
  // horizontal, but with a screen dx of 0 there is no sign to take, hence kNone.
  const DragCase cases[] = {
      {"flatter than 1.2 goes horizontal", {0, 0, 0}, {100, 50}, Vec3::Right()},
      {"equality goes vertical", {0, 0, 0}, {100, 120}, Vec3::Forward()},
      {"just steeper than 1.2 stays horizontal the other way",
       {0, 0, 0},
       {-100, 119},
       Vec3::Left()},
      {"straight down", {0, 0, 0}, {0, -80}, Vec3::Back()},
      {"no drag", {0, 0, 0}, {0, 0}, kNone},
      {"a pitched camera shortens vertical drags", {60, 0, 0}, {100, 150}, Vec3::Right()},
      {"a rolled camera turns a flat drag vertical", {0, 0, 90}, {100, 50}, Vec3::Forward()},
      {"a turned camera keeps the screen's sign", {0, 180, 0}, {100, 50}, Vec3::Right()},
      {"horizontal after rotation but no screen dx", {0, 0, 90}, {0, 100}, kNone},
  };
  Camera* camera = Camera::Main();
  ASSERT_NE(camera, nullptr);
  PlayerMove4& move = w.Move();
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    camera->GetTransform().SetRotation(Quat::Euler(c.cameraEuler));
    // The touch points are written straight into the controller and no frame runs in the loop, so
    // only the camera rotation and the drag differ between cases.
    move.touchStartPos = {500, 900, 0};
    move.touchEndPos = {500 + c.drag.x, 900 + c.drag.y, 0};
    EXPECT_EQ(move.GetDirection(), c.expected);
  }
}

TEST(Swipe, TapsAndDragsBackToTheStartNeverMove) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
  w.stepper.Step(2);
  w.stepper.Tap({540, 960});
  w.stepper.Step(40);
  // A tap has no held frame away from its press, so nothing is counted.
  EXPECT_EQ(w.Move().touchCount, 0);
  EXPECT_EQ(w.Move().MoveBuffer, kNone);
  // Held away from the press position, then released where it began: counted, no direction.
  w.stepper.Press({540, 960});
  w.stepper.Step();
  w.stepper.MoveTo({600, 960});
  w.stepper.Step();
  w.stepper.Release({540, 960});
  w.stepper.Step(40);
  // The one held frame at x = 600 counted. The count outlives the release, but start and end
  // coincide, so no direction comes of it.
  EXPECT_EQ(w.Move().touchCount, 1);
  EXPECT_EQ(w.Cells()[0], (GridPosition{2, 0, 2}));
  EXPECT_EQ(w.Moves(), 0);
  EXPECT_TRUE(w.log.Debug().empty()) << "not even a refused move";
}

TEST(Swipe, ReleasedDuringARollRunsRightAfterIt) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
  w.stepper.Step(2);
  w.Swipe('F');
  ASSERT_TRUE(w.Move().ismove);
  // A swipe takes seven frames, few enough to end inside the first roll; the asserts on both sides
  // of it guard that timing.
  w.Swipe('R');
  ASSERT_TRUE(w.Move().ismove) << "the second swipe came within the roll";
  EXPECT_EQ(w.Move().MoveBuffer, Vec3::Right());
  w.Settle();
  // Settle stops on the first frame without a roll, before the buffered move has begun, so one
  // more step is needed to start it.
  w.stepper.Step();
  EXPECT_TRUE(w.Move().ismove) << "the buffered swipe starts in the first idle frame";
  EXPECT_EQ(w.Move().MoveBuffer, kNone);
  w.Settle();
  EXPECT_EQ(w.Cells()[0], (GridPosition{3, 0, 3}));
  EXPECT_EQ(w.Moves(), 2);
}

TEST(Swipe, OnlyTheLastOfTwoSwipesDuringARollRuns) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
  w.stepper.Step(2);
  w.Swipe('F');
  w.Swipe('R');
  w.Swipe('L');
  ASSERT_TRUE(w.Move().ismove);
  w.Settle();
  w.stepper.Step();
  w.Settle();
  // Sixty idle frames give an overwritten swipe time to show itself. Forward then left ends at (1,
  // 0, 3); had the right swipe run too, the count would be 3.
  w.stepper.Step(60);
  EXPECT_FALSE(w.Move().ismove);
  EXPECT_EQ(w.Cells()[0], (GridPosition{1, 0, 3}));
  EXPECT_EQ(w.Moves(), 2);
}

TEST(Swipe, LockDiscardsSwipesAndStopsTheUnionWalk) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}, {1, kUnionAbove}})));
  // The lock must be on before the first frame, because that is when the walk would join the cube
  // above.
  w.Move().PlayerRock(true);
  w.stepper.Step(3);
  Block& above = *w.Board().GetBlock({2, 1, 2}, BlockType::Union);
  EXPECT_FALSE(above.Unionon) << "no walk runs while locked";
  w.Swipe('F');
  EXPECT_EQ(w.Move().MoveBuffer, kNone);
  EXPECT_FALSE(w.Move().ismove);
  w.Move().PlayerRock(false);
  w.stepper.Step(60);
  EXPECT_TRUE(above.Unionon) << "the walk resumes with the lock off";
  EXPECT_FALSE(w.Move().ismove) << "the swipe made under the lock never runs";
  EXPECT_EQ(w.Moves(), 0);
  w.Swipe('F');
  EXPECT_TRUE(w.Move().ismove);
  w.Settle();
  // Rolling about the front bottom edge moves the root one cell to z = 3 and lays the cube that
  // stood on it down in front, at z = 4.
  EXPECT_EQ(w.Cells(), (std::vector<GridPosition>{{2, 0, 3}, {2, 0, 4}}));
}

TEST(Swipe, LockDoesNotStopARunningRoll) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
  w.stepper.Step(2);
  w.Swipe('F');
  w.Move().PlayerRock(true);
  w.Settle();
  EXPECT_EQ(w.Cells()[0], (GridPosition{2, 0, 3}));
}

TEST(Swipe, SecondPressBeforeABufferedMoveRestartsTheDragCount) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
  w.stepper.Step(2);
  w.Swipe('F');
  w.Swipe('R');
  ASSERT_TRUE(w.Move().ismove);
  w.stepper.Press({300, 300});
  w.stepper.Step();
  // The new press zeroes the drag count but leaves the buffered direction alone, and a buffered
  // move does not start while the count is zero.
  EXPECT_EQ(w.Move().touchCount, 0);
  w.Settle();
  w.stepper.Step(20);  // held still: the buffered move waits
  EXPECT_FALSE(w.Move().ismove);
  EXPECT_EQ(w.Move().MoveBuffer, Vec3::Right());
  EXPECT_EQ(w.Cells()[0], (GridPosition{2, 0, 3}));
  w.stepper.MoveTo({310, 300});
  w.stepper.Step();
  EXPECT_TRUE(w.Move().ismove) << "one held frame away from the press lets it run";
  w.Settle();
  EXPECT_EQ(w.Cells()[0], (GridPosition{3, 0, 3}));
}

}  // namespace
}  // namespace qt

namespace qt {
namespace {

// A finger that lifts close to where it landed meant a tap; the slop is eight points, in screen
// pixels at the platform's pixel ratio. The drags run through the whole pointer path.
TEST(Swipe, ReleasesWithinTheTapSlopAreTaps) {
  // The slop is 8 times the pixel ratio, measured as a distance and inclusive: (5.6, 5.6) is about
  // 7.9 pixels long, and at ratio 3 the limit is 24.
  const struct {
    const char* name;
    float pixelsPerPoint;
    Vec2 drag;
    GridPosition expected;
  } cases[] = {
      {"2 px of jitter", 1, {2, 1}, {2, 0, 2}},
      {"exactly 8 px", 1, {8, 0}, {2, 0, 2}},
      {"8 px diagonal is under the slop's circle", 1, {5.6f, 5.6f}, {2, 0, 2}},
      {"9 px rolls", 1, {9, 0}, {3, 0, 2}},
      {"20 px at ratio 3 is under 24", 3, {0, 20}, {2, 0, 2}},
      {"25 px at ratio 3 rolls", 3, {0, 25}, {2, 0, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StageWorld w;
    ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
    w.engine.GetInput().SetPixelsPerPoint(c.pixelsPerPoint);
    w.stepper.Step(2);
    w.stepper.Drag({540, 960}, Vec2{540, 960} + c.drag, 2);
    w.Settle();
    EXPECT_EQ(w.Cells()[0], c.expected);
    // The count must agree with the cell: a tap may not cost a move even though the piece stays
    // put.
    EXPECT_EQ(w.Moves(), c.expected == (GridPosition{2, 0, 2}) ? 0 : 1);
  }
}

TEST(Swipe, APressThatASecondFingerJoinedIsAPinchNotARoll) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
  w.stepper.Step(2);
  Input& input = w.engine.GetInput();
  input.Queue({PointerEventKind::Press, {540, 960}});
  w.stepper.Step();
  // The second finger is queued without a step of its own, so it arrives in the same frame as the
  // first move, before any drag has been counted.
  input.Queue({PointerEventKind::SecondFinger, {540, 1300}});
  for (int i = 1; i <= 5; ++i) {
    input.Queue({PointerEventKind::Move, {540, 960 - 40.0f * static_cast<float>(i)}});
    w.stepper.Step();
  }
  // The first finger has gone 200 pixels down, as far as Swipe('B') goes below, so only the second
  // finger can be what keeps the piece still.
  input.Queue({PointerEventKind::Release, {540, 760}});
  w.stepper.Step();
  w.Settle();
  EXPECT_EQ(w.Cells()[0], (GridPosition{2, 0, 2}));
  EXPECT_EQ(w.Moves(), 0);
  w.Swipe('B');  // the next one-finger swipe rolls as ever
  w.Settle();
  EXPECT_EQ(w.Cells()[0], (GridPosition{2, 0, 1}));
}

// Arrows and WASD by their screen direction: up is forward, right is right.
TEST(Swipe, KeysRollByTheirScreenDirection) {
  const struct {
    Key key;
    GridPosition expected;
  } cases[] = {{Key::Up, {2, 0, 3}},    {Key::W, {2, 0, 3}},    {Key::Down, {2, 0, 1}},
               {Key::S, {2, 0, 1}},     {Key::Left, {1, 0, 2}}, {Key::A, {1, 0, 2}},
               {Key::Right, {3, 0, 2}}, {Key::D, {3, 0, 2}}};
  // A fresh world for each key keeps the start at (2, 0, 2) and the move count at zero.
  for (const auto& c : cases) {
    StageWorld w;
    ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
    w.stepper.Step(2);
    w.engine.GetInput().QueueKey(c.key);
    w.stepper.Step();
    w.Settle();
    EXPECT_EQ(w.Cells()[0], c.expected) << static_cast<int>(c.key);
    EXPECT_EQ(w.Moves(), 1);
  }
}

TEST(Swipe, AKeyDuringARollWaitsForItAndALockedPieceIgnoresKeys) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
  w.stepper.Step(2);
  Input& input = w.engine.GetInput();
  input.QueueKey(Key::Up);
  w.stepper.Step();
  ASSERT_TRUE(w.Move().ismove);
  input.QueueKey(Key::Right);
  w.stepper.Step();
  w.Settle();
  w.stepper.Step();
  w.Settle();
  EXPECT_EQ(w.Cells()[0], (GridPosition{3, 0, 3}));
  w.Move().PlayerRock(true);
  input.QueueKey(Key::Up);
  // This step lets the key be read while the lock is on; unlocking first would test an ordinary
  // key press instead.
  w.stepper.Step();
  w.Move().PlayerRock(false);
  w.stepper.Step(5);
  EXPECT_FALSE(w.Move().ismove);
  EXPECT_EQ(w.Cells()[0], (GridPosition{3, 0, 3}));
  EXPECT_EQ(w.Moves(), 2);
}

// A refused roll buzzes the device once, an accepted one never; switched off in the engine or
// by the game's effects setting, it stays still.
TEST(Swipe, ARefusedRollBuzzesWhereVibrationIsOn) {
  // Pass 0 leaves vibration on, pass 1 switches it off in the engine, pass 2 through the game's
  // effects setting.
  for (int off = 0; off < 3; ++off) {
    const bool enabled = off == 0;
    StageWorld w;
    ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
    std::vector<int> buzzes;
    w.engine.SetVibrator([&](int ms) { buzzes.push_back(ms); });
    w.engine.SetVibrationEnabled(off != 1);
    w.stepper.Step(2);
    if (off == 2) {
      ASSERT_TRUE(Music::Instance());
      Music::Instance()->SetEffectsOn(false);
    }
    w.Swipe('F');  // onto row 3
    w.Settle();
    EXPECT_TRUE(buzzes.empty());
    w.Swipe('F');  // row 4, the last
    w.Settle();
    w.Swipe('F');  // off the board: refused
    w.Settle();
    EXPECT_EQ(w.Cells()[0], (GridPosition{2, 0, 4}));
    // Comparing the whole list also proves that the second accepted roll added no buzz and that
    // the refusal did not repeat its own.
    const std::vector<int> expected =
        enabled ? std::vector<int>{PlayerMove4::kRefusalBuzzMilliseconds} : std::vector<int>{};
    EXPECT_EQ(buzzes, expected);
  }
}

}  // namespace
}  // namespace qt
