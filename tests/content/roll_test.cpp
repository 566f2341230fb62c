// The rolling move: the pivot on the leading bottom edge, the quarter turn, the character's jump
// and drop, the settle onto whole cells; and the wobble of a refused move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math.h"
#include "stage_fixture.h"

namespace qt {
namespace {

using testing_stage::Layer;
using testing_stage::StageText;
using testing_stage::StageWorld;

// Each test loads a small text-drawn stage into its own StageWorld, steps it so that the starting
// shape settles, then starts a move and reads back the transforms, cells, move count and log
// lines. One runs a table of shapes through whole accepted rolls, one samples a roll part way to
// pin its timing, and one follows a blocked move frame by frame. The log is cleared just before a
// move wherever its lines are counted.
const std::string kFloor3 = "###\n###\n###\n";
// The last text row is z = 0 and x runs from the left, so P stands at (1, 0, 1), with floor on
// every side for a roll in any direction.
const std::string kCentre3 = "...\n.P.\n...\n";

struct RollCase {
  const char* name;
  std::vector<Layer> layers;
  Vec3 direction;
  // Read before and after the roll. They differ only in the two overhang cases: with one cell of
  // overhang the pivot ends at (0, 0.5, 0.5), and the root, half a cell above and beyond it after
  // the turn, lands on (0, 1, 1).
  Vec3 pivotStart, pivotEnd;
  std::vector<GridPosition> cellsAfter;  // root first, then members in joining order
  Vec3 characterAfter;                   // the jump target, lowered by any drop
  // The world direction the root's own up axis points in after the turn, which tells a real roll
  // from a slide to the same cell.
  GridPosition rootUp;
};

TEST(Roll, PivotCellsAndCharacterOfEachShape) {
  const RollCase cases[] = {
      {"single forward",
       {{-1, kFloor3}, {0, kCentre3}},
       Vec3::Forward(),
       {1, -0.5f, 1.5f},
       {1, -0.5f, 1.5f},
       {{1, 0, 2}},
       {1, 1, 2},
       {0, 0, 1}},
      {"single back",
       {{-1, kFloor3}, {0, kCentre3}},
       Vec3::Back(),
       {1, -0.5f, 0.5f},
       {1, -0.5f, 0.5f},
       {{1, 0, 0}},
       {1, 1, 0},
       {0, 0, -1}},
      {"single right",
       {{-1, kFloor3}, {0, kCentre3}},
       Vec3::Right(),
       {1.5f, -0.5f, 1},
       {1.5f, -0.5f, 1},
       {{2, 0, 1}},
       {2, 1, 1},
       {1, 0, 0}},
      {"single left",
       {{-1, kFloor3}, {0, kCentre3}},
       Vec3::Left(),
       {0.5f, -0.5f, 1},
       {0.5f, -0.5f, 1},
       {{0, 0, 1}},
       {0, 1, 1},
       {-1, 0, 0}},
      {"upright pair lies down",
       {{-1, "#\n#\n#\n"}, {0, ".\n.\nP\n"}, {1, ".\n.\nu\n"}},
       Vec3::Forward(),
       {0, -0.5f, 0.5f},
       {0, -0.5f, 0.5f},
       {{0, 0, 1}, {0, 0, 2}},
       {0, 1, 1},
       {0, 0, 1}},
      {"lying pair stands up",
       {{-1, "#\n#\n#\n#\n"}, {0, ".\nu\nP\n.\n"}},
       Vec3::Forward(),
       {0, -0.5f, 2.5f},
       {0, -0.5f, 2.5f},
       {{0, 1, 3}, {0, 0, 3}},
       {0, 2, 3},
       {0, 0, 1}},
      {"overhang of one lifts the pivot",
       {{-1, kFloor3}, {0, "...\n...\nP..\n"}, {1, "...\nu..\nu..\n"}},
       Vec3::Forward(),
       {0, -0.5f, 0.5f},
       {0, 0.5f, 0.5f},
       {{0, 1, 1}, {0, 1, 2}, {0, 0, 2}},
       {0, 2, 1},
       {0, 0, 1}},
      {"overhang of two also carries it a cell on",
       {{-1, "#\n#\n#\n#\n"}, {0, ".\n.\n.\nP\n"}, {1, ".\nu\nu\nu\n"}},
       Vec3::Forward(),
       {0, -0.5f, 0.5f},
       {0, 1.5f, 1.5f},
       {{0, 2, 2}, {0, 2, 3}, {0, 1, 3}, {0, 0, 3}},
       {0, 3, 2},
       {0, 0, 1}},
      {"the character drops onto a lower column",
       {{-1, "#\n#\n#\n#\n"}, {0, ".\n.\nP\n.\n"}, {1, ".\n.\nu\nu\n"}},
       Vec3::Forward(),
       {0, -0.5f, 1.5f},
       {0, -0.5f, 1.5f},
       {{0, 0, 2}, {0, 0, 3}, {0, 1, 3}},
       {0, 1, 2},
       {0, 0, 1}},
  };
  for (const RollCase& c : cases) {
    SCOPED_TRACE(c.name);
    StageWorld w;
    ASSERT_TRUE(w.Load(StageText(c.layers)));
    // Neighbouring union cubes join during this step; moving before it would roll the root alone.
    w.stepper.Step();
    // The piece's list leaves out the root, hence the + 1.
    ASSERT_EQ(w.Piece().blocks.size() + 1, c.cellsAfter.size()) << "the starting shape joined";
    w.log.Clear();
    w.StartMove(c.direction);
    // A refused move sets ismove too, so this only shows that something started; the move count
    // and log line below prove a roll.
    ASSERT_TRUE(w.Move().ismove) << "accepted or wobbling";
    EXPECT_EQ(w.Pivot().Position(), c.pivotStart);
    EXPECT_EQ(w.Root().Parent(), &w.Pivot());
    w.Settle();
    EXPECT_EQ(w.Pivot().Position(), c.pivotEnd);
    // The pivot must be back at identity with the root detached, so the turn stays in the root
    // alone.
    EXPECT_EQ(w.Pivot().Rotation(), Quat::Identity());
    EXPECT_EQ(w.Root().Parent(), nullptr);
    EXPECT_EQ(w.Cells(), c.cellsAfter);
    EXPECT_EQ(Utility::ToGridPosition(w.Root().Up()), c.rootUp);
    Vec3 angles = w.Root().EulerAngles();
    // Compared exactly, so a leftover such as 89.9999 degrees fails.
    EXPECT_EQ(RoundHalfEven(angles), angles) << "whole degrees read back whole";
    EXPECT_EQ(w.Character().Position(), c.characterAfter);
    EXPECT_EQ(w.Moves(), 1);
    EXPECT_EQ(w.CountLines("（block）ないです"), 1);
  }
}

TEST(Roll, QuarterTurnTakesMoveSpeedWithTheDefaultEase) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor3}, {0, kCentre3}}, 0.5)));
  w.stepper.Step();
  w.StartMove(Vec3::Forward());
  w.stepper.Step(15);  // half of 0.5 s: out-quadratic has covered three quarters
  // Out-quadratic at half time gives 1 - 0.5 * 0.5 = 0.75, and 0.75 * 90 = 67.5 degrees.
  EXPECT_NEAR(Angle(w.Pivot().Rotation(), Quat::Identity()), 67.5f, 0.05f);
  EXPECT_GT(w.Root().Up().z, 0.9f) << "the top tips towards the swipe";
  // The roll should take 30 frames: 28 have passed here and 32 after the next step, leaving two
  // frames of slack either side.
  w.stepper.Step(13);
  EXPECT_TRUE(w.Move().ismove);
  w.stepper.Step(4);
  EXPECT_FALSE(w.Move().ismove);
  EXPECT_EQ(w.Root().EulerAngles(), (Vec3{90, 0, 0}));
}

TEST(Roll, RefusedMoveWobblesTenDegreesAndBack) {
  StageWorld w;
  // The wall at (2, 0, 1) fills the cell the piece would roll into.
  ASSERT_TRUE(w.Load(StageText({{-1, kFloor3}, {0, "...\n.P#\n...\n"}}, 0.5)));
  w.stepper.Step(2);
  w.log.Clear();
  w.Swipe('R');
  PlayerMove4& move = w.Move();
  ASSERT_TRUE(move.ismove);
  // The swipe is used up even though it is refused, so it cannot start another move later.
  EXPECT_EQ(move.MoveBuffer, Vec3{});
  EXPECT_EQ(w.Character().Parent(), &w.Root()) << "the character tilts with the piece";
  EXPECT_EQ(w.Pivot().Position(), (Vec3{1.5f, -0.5f, 1}));
  float peak = 0;
  int peakFrame = 0, endFrame = 0;
  // The cap of 70 frames, above the 60 expected, keeps a wobble that never ends from hanging the
  // test.
  for (int frame = 1; frame <= 70 && move.ismove; ++frame) {
    w.stepper.Step();
    float angle = Angle(w.Pivot().Rotation(), Quat::Identity());
    // Strictly greater, so peakFrame stays at the first frame of the largest tilt and the
    // direction is checked only while the tilt grows.
    if (angle > peak) {
      peak = angle;
      peakFrame = frame;
      EXPECT_GT(w.Root().Up().x, 0) << "tipped towards the swipe";
    }
    endFrame = frame;
  }
  EXPECT_NEAR(peak, 10, 0.01f);
  EXPECT_NEAR(peakFrame, 29, 1) << "the first half lasts MoveSpeed";
  EXPECT_NEAR(endFrame, 59, 1) << "the whole wobble lasts 2 x MoveSpeed";
  EXPECT_FALSE(move.ismove);
  EXPECT_EQ(w.Cells(), (std::vector<GridPosition>{{1, 0, 1}}));
  EXPECT_EQ(w.Root().Rotation(), Quat::Identity());
  EXPECT_EQ(w.Moves(), 0);
  EXPECT_EQ(w.CountLines("（block）ないです"), 0);
  EXPECT_EQ(w.CountLines("ありますねぇ！"), 1);
  EXPECT_EQ(w.Character().Parent(), nullptr);
  // Refused or not, the swipe turns the character to face it, here along +x.
  Vec3 facing = w.Character().Forward();
  EXPECT_NEAR(facing.x, 1, 1e-5f);
  EXPECT_NEAR(facing.z, 0, 1e-5f);
}

}  // namespace
}  // namespace qt
