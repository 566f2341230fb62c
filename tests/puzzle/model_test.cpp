#include "puzzle/model.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qt::puzzle {

static void PrintTo(const Cell& c, std::ostream* os) {
  *os << "(" << c.x << ", " << c.y << ", " << c.z << ")";
}

namespace {

constexpr const char* kTaken = "ありますねぇ！";
constexpr const char* kNoFloor = "は下ないです";
constexpr const char* kRolled = "（block）ないです";
constexpr const char* kGoalTest = "<PlayerMove4>ゴール判定が呼ばれましたわ";
constexpr const char* kGoalFound = "<PlayerMove4>:ゴールしました";
constexpr const char* kNoKey = "<PlayerMove4>:鍵がありませんわよ～><";

using Layers = std::vector<std::pair<int, std::string>>;

// A stage from its layers' maps (rows from the farthest forward down to z = 0).
Stage MakeStage(const Layers& layers, bool needsKey = false) {
  std::string text = "par = 9\n";
  if (needsKey) text += "needs_key = true\n";
  for (const auto& [y, map] : layers)
    text += "[[layer]]\ny = " + std::to_string(y) + "\nmap = \"\"\"\n" + map + "\"\"\"\n";
  StageResult r = ParseStage(text, "t.stage");
  EXPECT_TRUE(r) << r.error;
  return r ? *r.stage : Stage{};
}

std::vector<Cell> CellsOf(const Piece& p) {
  std::vector<Cell> out{p.root};
  for (const JoinedCube& c : p.cubes) out.push_back(c.cell);
  return out;
}

// One swipe from the start: what it did, where the cubes stand, what it marked and logged.
struct OneSwipe {
  StepOutcome outcome;
  Piece piece;
  Trace trace;
};

OneSwipe SwipeOnce(const Stage& stage, Swipe swipe, ModelOptions options = {}) {
  Model model(stage, options);
  Model::Scratch scratch = model.NewScratch();
  OneSwipe r;
  Piece start = model.Start(scratch);
  r.outcome = model.Step(scratch, start, swipe, r.piece, &r.trace);
  return r;
}

// --- Orientations -------------------------------------------------------------------------

TEST(Orientations, TwentyFourDistinctTurnsWithRollsAsTheFrameTurns) {
  const auto& all = Orientations();
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      EXPECT_FALSE(all[i].up == all[j].up && all[i].forward == all[j].forward) << i << " " << j;
  // +90 about x takes up to forward; -90 about z takes up to right.
  EXPECT_EQ(all[Rolled(0, Swipe::F)].up, (Cell{0, 0, 1}));
  EXPECT_EQ(all[Rolled(0, Swipe::F)].forward, (Cell{0, -1, 0}));
  EXPECT_EQ(all[Rolled(0, Swipe::R)].up, (Cell{1, 0, 0}));
  EXPECT_EQ(all[Rolled(0, Swipe::B)].up, (Cell{0, 0, -1}));
  EXPECT_EQ(all[Rolled(0, Swipe::L)].up, (Cell{-1, 0, 0}));
  // Each roll undoes its opposite.
  for (OrientationId o = 0; o < 24; ++o) {
    EXPECT_EQ(Rolled(Rolled(o, Swipe::F), Swipe::B), o);
    EXPECT_EQ(Rolled(Rolled(o, Swipe::R), Swipe::L), o);
  }
}

// --- Checks and rolls ---------------------------------------------------------------------

struct RollCase {
  const char* name;
  Layers layers;
  Swipe swipe;
  bool rolled;
  std::vector<Cell> cells;  // root first, then joined cubes in joining order
  std::vector<Cell> markers;
  std::vector<std::string> checkLines;  // the lines before the goal test
};

class Rolls : public ::testing::TestWithParam<RollCase> {};

TEST_P(Rolls, CheckThenRollOrStay) {
  const RollCase& c = GetParam();
  OneSwipe r = SwipeOnce(MakeStage(c.layers), c.swipe);
  EXPECT_EQ(r.outcome.rolled, c.rolled);
  EXPECT_EQ(CellsOf(r.piece), c.cells);
  EXPECT_EQ(r.trace.markers, c.markers);
  std::vector<std::string> expected = c.checkLines;
  expected.push_back(kGoalTest);
  EXPECT_EQ(r.trace.log, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Model, Rolls,
    ::testing::Values(
        RollCase{"SingleForward",
                 {{-1, "#\n#\n"}, {0, ".\nP\n"}},
                 Swipe::F,
                 true,
                 {{0, 0, 1}},
                 {},
                 {kRolled}},
        RollCase{
            "SingleRight", {{-1, "##\n"}, {0, "P.\n"}}, Swipe::R, true, {{1, 0, 0}}, {}, {kRolled}},
        RollCase{"SingleBackOffTheFloor",
                 {{-1, "#\n"}, {0, "P\n"}},
                 Swipe::B,
                 false,
                 {{0, 0, 0}},
                 {{0, -1, -1}},
                 {kNoFloor}},
        RollCase{"NoFloorAhead",
                 {{-1, ".\n#\n"}, {0, ".\nP\n"}},
                 Swipe::F,
                 false,
                 {{0, 0, 0}},
                 {{0, -1, 1}},
                 {kNoFloor}},
        RollCase{"WallAhead",
                 {{-1, "#\n#\n"}, {0, "#\nP\n"}},
                 Swipe::F,
                 false,
                 {{0, 0, 0}},
                 {},
                 {kTaken}},
        // Forward tests the landing before the support; the other sides the other way round.
        RollCase{"WallOverAHoleForward",
                 {{-1, ".\n#\n"}, {0, "#\nP\n"}},
                 Swipe::F,
                 false,
                 {{0, 0, 0}},
                 {{0, -1, 1}},
                 {kTaken, kNoFloor}},
        RollCase{"WallOverAHoleRight",
                 {{-1, "#.\n"}, {0, "P#\n"}},
                 Swipe::R,
                 false,
                 {{0, 0, 0}},
                 {{1, -1, 0}},
                 {kNoFloor, kTaken}},
        // Upright column: only the member leads; the root's own landing and floor count too.
        RollCase{"UprightColumnForward",
                 {{-1, "#\n#\n#\n"}, {0, ".\n.\nP\n"}, {1, ".\n.\nu\n"}},
                 Swipe::F,
                 true,
                 {{0, 0, 1}, {0, 0, 2}},
                 {},
                 {kRolled}},
        RollCase{"UprightColumnWithoutItsRootFloor",
                 {{-1, "#\n.\n#\n"}, {0, ".\n.\nP\n"}, {1, ".\n.\nu\n"}},
                 Swipe::F,
                 false,
                 {{0, 0, 0}, {0, 1, 0}},
                 {{0, -1, 1}},
                 {kNoFloor}},
        // A loose cube in the member's landing cell refuses; it touches the piece only at an edge.
        RollCase{"LooseCubeInTheLanding",
                 {{-1, "#\n#\n#\n"}, {0, "u\n.\nP\n"}, {1, ".\n.\nu\n"}},
                 Swipe::F,
                 false,
                 {{0, 0, 0}, {0, 1, 0}},
                 {},
                 {kTaken}},
        // A joined cube in the root's landing cell does not.
        RollCase{"LyingPairForward",
                 {{-1, "#\n#\n#\n#\n"}, {0, ".\n.\nu\nP\n"}},
                 Swipe::F,
                 true,
                 {{0, 1, 2}, {0, 0, 2}},
                 {},
                 {kRolled}},
        RollCase{"LyingPairStandsUp",
                 {{-1, "#\n#\n#\n#\n"}, {0, ".\nu\nP\n.\n"}},
                 Swipe::F,
                 true,
                 {{0, 1, 3}, {0, 0, 3}},
                 {},
                 {kRolled}},
        // Overhang of one: the pivot lifts by half a cell while it turns.
        RollCase{"OverhangForward",
                 {{-1, "#\n#\n#\n"}, {0, ".\n.\nP\n"}, {1, ".\nu\nu\n"}},
                 Swipe::F,
                 true,
                 {{0, 1, 1}, {0, 1, 2}, {0, 0, 2}},
                 {},
                 {kRolled}},
        // Every leading cube's floor is tested and marked in order, then the root's.
        RollCase{"RowOfThreeOverNothing",
                 {{-1, "...\n###\n"}, {0, "...\nPuu\n"}},
                 Swipe::F,
                 false,
                 {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                 {{1, -1, 1}, {2, -1, 1}, {0, -1, 1}},
                 {kNoFloor, kNoFloor, kNoFloor}},
        // The root's landing cell is tested once per leading cube.
        RollCase{"RootLandingTestedPerLeadingCube",
                 {{-1, "##\n##\n##\n"}, {0, "..\n#.\nPu\n"}, {1, "..\n..\n.u\n"}},
                 Swipe::F,
                 false,
                 {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                 {},
                 {kTaken, kTaken}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The union walk -----------------------------------------------------------------------

TEST(UnionWalk, JoinsFaceNeighboursAndChainsDepthFirstButNotDiagonals) {
  // Root at (1, 0, 0); a chain to the right and up, one diagonal, one below.
  Model model(MakeStage({{-1, "...\n.u.\n"}, {0, "u..\n.Pu\n"}, {1, "..u\n...\n"}}));
  Model::Scratch scratch = model.NewScratch();
  Piece p = model.Start(scratch);
  // Forward, back, right (then its chain), left, up, down from the root.
  std::vector<Cell> expected{{1, 0, 0}, {2, 0, 0}, {1, -1, 0}};
  EXPECT_EQ(CellsOf(p), expected);
}

TEST(UnionWalk, ALooseCubeTouchingOnlyAJoinedCubeJoinsAndGhostsLogOnce) {
  Model model(MakeStage({{-1, "####\n"}, {0, "Pugu\n"}}));
  Model::Scratch scratch = model.NewScratch();
  Trace trace;
  Piece p = model.Start(scratch, &trace);
  EXPECT_EQ(CellsOf(p), (std::vector<Cell>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(trace.log, std::vector<std::string>{"よばれた"});
  // Walked again in every idle frame, never joined twice.
  Piece next;
  trace = {};
  model.Step(scratch, p, Swipe::B, next, &trace);
  EXPECT_EQ(next, p);
  EXPECT_EQ(trace.log,
            (std::vector<std::string>{kNoFloor, kNoFloor, kNoFloor, kNoFloor, kGoalTest}));
}

TEST(UnionWalk, CubesTouchedOnLandingJoinAfterTheGoalTestAndARefusalTestsAgain) {
  // The loose cube two cells ahead touches the piece once it has rolled; joined, it would carry
  // the search to the goal in front of it.
  Model model(MakeStage({{-1, ".\n#\n#\n#\n"}, {0, "G\nu\n.\nP\n"}}));
  Model::Scratch scratch = model.NewScratch();
  Piece start = model.Start(scratch), rolled, refused;
  EXPECT_TRUE(start.cubes.empty());
  StepOutcome roll = model.Step(scratch, start, Swipe::F, rolled);
  EXPECT_TRUE(roll.rolled);
  EXPECT_FALSE(roll.goalFound);
  EXPECT_EQ(CellsOf(rolled), (std::vector<Cell>{{0, 0, 1}, {0, 0, 2}}));
  // Right is refused (no floor), costs nothing, and its goal test finds the goal.
  StepOutcome refusal = model.Step(scratch, rolled, Swipe::R, refused);
  EXPECT_FALSE(refusal.rolled);
  EXPECT_TRUE(refusal.cleared);
  EXPECT_EQ(refused, rolled);
}

// --- Goal and keys ------------------------------------------------------------------------

struct GoalCase {
  const char* name;
  Layers layers;
  Swipe swipe;
  bool needsKey;
  bool found;
  bool cleared;
};

class Goals : public ::testing::TestWithParam<GoalCase> {};

TEST_P(Goals, SearchFromTheFrontRowOfTheTopLayer) {
  const GoalCase& c = GetParam();
  OneSwipe r = SwipeOnce(MakeStage(c.layers, c.needsKey), c.swipe);
  EXPECT_EQ(r.outcome.goalFound, c.found);
  EXPECT_EQ(r.outcome.keyRefused, c.found && !c.cleared);
  EXPECT_EQ(r.outcome.cleared, c.cleared);
}

INSTANTIATE_TEST_SUITE_P(
    Model, Goals,
    ::testing::Values(
        GoalCase{"FacingFromTheOwnCell",
                 {{-1, ".\n#\n#\n"}, {0, "G\n.\nP\n"}},
                 Swipe::F,
                 false,
                 true,
                 true},
        GoalCase{"OneRowBack",
                 {{-1, ".\n.\n#\n#\n"}, {0, "G\n.\n.\nP\n"}},
                 Swipe::F,
                 false,
                 false,
                 false},
        // A row of union cubes carries the search sideways; a gap ends it.
        GoalCase{"AlongAUnionRow",
                 {{-1, "...\n###\n###\n"}, {0, "..G\n...\nPuu\n"}},
                 Swipe::F,
                 false,
                 true,
                 true},
        GoalCase{"RowWithAGap",
                 {{-1, "....\n####\n####\n"}, {0, "...G\n....\nPu.u\n"}},
                 Swipe::F,
                 false,
                 false,
                 false},
        // Behind the front row the search starts only from the own cell or a union cube.
        GoalCase{"BehindTheFrontRowFromTheOwnCell",
                 {{-1, "##\n##\n"}, {0, "Gu\nPu\n"}},
                 Swipe::B,
                 false,
                 true,
                 true},
        GoalCase{"BehindTheFrontRowFromAnEmptyCell",
                 {{-1, "##\n##\n##\n"}, {0, "Gu\n.u\nPu\n"}},
                 Swipe::B,
                 false,
                 false,
                 false},
        // Only the top layer is searched: the root below a cube faces the goal in vain.
        GoalCase{"LowerLayerFacesTheGoal",
                 {{-1, "#\n#\n#\n"}, {0, "G\nP\n.\n"}, {1, ".\nu\n.\n"}},
                 Swipe::L,
                 false,
                 false,
                 false},
        GoalCase{"TopLayerFacesTheGoal",
                 {{-1, "#\n#\n#\n"}, {0, "G\nP\n.\n"}},
                 Swipe::L,
                 false,
                 true,
                 true},
        // Key stages: a carried key must face a keyhole.
        GoalCase{"KeyWithoutKeyhole",
                 {{-1, "..\n##\n##\n"}, {0, "G.\n..\nPk\n"}},
                 Swipe::F,
                 true,
                 true,
                 false},
        GoalCase{"KeyFacingKeyhole",
                 {{-1, "..\n##\n##\n"}, {0, "GH\n..\nPk\n"}},
                 Swipe::F,
                 true,
                 true,
                 true},
        GoalCase{"KeyholeWithoutKey",
                 {{-1, "..\n##\n##\n"}, {0, "GH\n..\nPu\n"}},
                 Swipe::F,
                 true,
                 true,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Goals, ARefusedKeyCountsNothingAndARefusedSwipeStillTestsTheGoal) {
  // The key cube is touched only on landing: the landing's goal test sees no key carried.
  Stage stage = MakeStage({{-1, "..\n#.\n#.\n"}, {0, "GH\n.k\nP.\n"}}, true);
  Model model(stage);
  Model::Scratch scratch = model.NewScratch();
  Trace trace;
  Piece start = model.Start(scratch), rolled, again;
  StepOutcome first = model.Step(scratch, start, Swipe::F, rolled, &trace);
  EXPECT_TRUE(first.rolled);
  EXPECT_TRUE(first.keyRefused);
  EXPECT_EQ(rolled.cubes.size(), 1u);  // joined in the idle frame after the test
  EXPECT_EQ(trace.log, (std::vector<std::string>{kRolled, kGoalTest, kGoalFound, kNoKey}));
  // Forward is refused now (no floor), yet its goal test sees the key facing the keyhole.
  StepOutcome second = model.Step(scratch, rolled, Swipe::F, again);
  EXPECT_FALSE(second.rolled);
  EXPECT_TRUE(second.cleared);

  Replay r = model.Run("FFB");
  EXPECT_EQ(r.moves, 1);
  EXPECT_TRUE(r.goal && r.cleared);
  EXPECT_EQ(r.swipesRun, 2);  // nothing moves after the clear
}

TEST(Goals, ARefusedMoveReadsTheCubesWhereTheyLeanedAFrameBeforeItEnded) {
  // A column of four stands facing a goal in its top layer; forward is refused (no floor four
  // cells ahead). At 20 frames a second a 0.05 s wobble still leans 10 degrees a frame before
  // it ends, and the top cube is seen a cell further forward; at 60 it leans about 1 degree.
  Stage stage =
      MakeStage({{-1, ".\n#\n"}, {0, ".\nP\n"}, {1, ".\nu\n"}, {2, ".\nu\n"}, {3, "G\nu\n"}});
  EXPECT_LT(Model(stage, {60}).WobbleLagDegrees(), 0.02);  // half a second a roll
  stage.moveSpeed = 0.05;
  EXPECT_DOUBLE_EQ(Model(stage, {20}).WobbleLagDegrees(), 10);
  EXPECT_NEAR(Model(stage, {60}).WobbleLagDegrees(), 10.0 / 9, 1e-5);

  OneSwipe slow = SwipeOnce(stage, Swipe::F, {20});
  EXPECT_FALSE(slow.outcome.rolled);
  EXPECT_FALSE(slow.outcome.goalFound);
  OneSwipe fast = SwipeOnce(stage, Swipe::F, {60});
  EXPECT_FALSE(fast.outcome.rolled);
  EXPECT_TRUE(fast.outcome.cleared);
}

TEST(Replay, MovesSaturateAt999AndParComesFromTheStage) {
  Stage stage = MakeStage({{-1, "##\n"}, {0, "P.\n"}});
  std::string swipes;
  for (int i = 0; i < 1002; ++i) swipes += i % 2 ? 'L' : 'R';
  Replay r = Model(stage).Run(swipes);
  EXPECT_EQ(r.moves, 999);
  EXPECT_EQ(r.par, 9);
  EXPECT_EQ(r.piece.root, (Cell{0, 0, 0}));
  EXPECT_EQ(r.piece.orientation, 0);
}

}  // namespace
}  // namespace qt::puzzle
