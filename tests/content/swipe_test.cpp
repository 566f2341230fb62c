// Swipes into board directions, the one-deep buffer, the lock and the press that restarts the
// drag count.
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "stage_fixture.h"

namespace qt {
namespace {

using testing_stage::Layer;
using testing_stage::StageText;
using testing_stage::StageWorld;

const std::string kFloor5 = "#####\n#####\n#####\n#####\n#####\n";
const std::string kPieceAt22 = ".....\n.....\n..P..\n.....\n.....\n";
const std::string kUnionAbove = ".....\n.....\n..u..\n.....\n.....\n";

const Vec3 kNone{};

struct DragCase {
  const char* name;
  Vec3 cameraEuler;
  Vec2 drag;
  Vec3 expected;
};

TEST(Swipe, DragsClassifiedWithTheCameraRotation) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}})));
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
  EXPECT_EQ(w.Move().touchCount, 0);
  EXPECT_EQ(w.Move().MoveBuffer, kNone);
  // Held away from the press position, then released where it began: counted, no direction.
  w.stepper.Press({540, 960});
  w.stepper.Step();
  w.stepper.MoveTo({600, 960});
  w.stepper.Step();
  w.stepper.Release({540, 960});
  w.stepper.Step(40);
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
  w.Swipe('R');
  ASSERT_TRUE(w.Move().ismove) << "the second swipe came within the roll";
  EXPECT_EQ(w.Move().MoveBuffer, Vec3::Right());
  w.Settle();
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
  w.stepper.Step(60);
  EXPECT_FALSE(w.Move().ismove);
  EXPECT_EQ(w.Cells()[0], (GridPosition{1, 0, 3}));
  EXPECT_EQ(w.Moves(), 2);
}

TEST(Swipe, LockDiscardsSwipesAndStopsTheUnionWalk) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor5}, {0, kPieceAt22}, {1, kUnionAbove}})));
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
