// The hint and the undo in shipped stages, played through the pointer: the rules model sees the
// board the swipes left, hints followed from the start clear a stage in its par, a dead end and a
// way past the par are said, and undo leaves every block as a fresh play of the earlier swipes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "clear_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/assist/hint_tally.h"
#include "game/assist/stage_hint.h"
#include "game/assist/stage_undo.h"
#include "game/board/block.h"
#include "game/common/utility.h"
#include "game/player/error_block_control.h"
#include "game/progress/count.h"
#include "puzzle/model.h"
#include "puzzle/stepwise_search.h"

namespace qt {
namespace {

using testing_clear::GameWorld;
using testing_clear::Tap;

class AssistTest : public ::testing::Test {
 protected:
  GameWorld world;

  void SetUp() override {
    HintTally::Reset();
    StageUndo::Reset();
    world.LoadShippedStages();
  }

  void Open(int stage) {
    world.Enter(stage);
    world.stepper.Step(2);
    testing_clear::CloseTutorial(world.engine, world.stepper);
  }
  const puzzle::Stage& StageFile(int stage) {
    return *world.content->stages[static_cast<size_t>(stage - 1)].stage;
  }
  void Play(const std::string& swipes) {
    for (char c : swipes) {
      if (world.Move().GoalHan) break;
      world.SwipeAndSettle(c);
    }
    world.stepper.Step();
  }
  StageHint& Hint() { return *world.engine.FindComponent<StageHint>(); }
  Button& ButtonNamed(const char* name) { return *world.engine.Find(name)->FindOwn<Button>(); }
  // Taps the hint button and steps until its search has answered.
  void AskHint() {
    ASSERT_TRUE(ButtonNamed("HintButton").IsInteractable());
    ASSERT_TRUE(Tap(world.engine, world.stepper, "HintButton"));
    EXPECT_TRUE(world.stepper.StepUntil([&] { return !Hint().Searching(); }, 600));
  }
  std::string Words() {
    SceneObject* card = world.engine.Find("HintMessage");
    return card ? card->FindBelow<Text>()->text : std::string();
  }
};

// Cells, joins and parents of every block, the piece's axes, the counter and the character:
// what the swipes leave on the board.
struct BoardState {
  int moves = 0;
  std::string swipeLog;
  std::vector<GridPosition> piece;
  GridPosition up, forward, character;
  std::vector<GridPosition> blockCells;
  std::vector<bool> joined, onPiece;

  friend bool operator==(const BoardState&, const BoardState&) = default;
};

BoardState Snapshot(GameWorld& w) {
  BoardState s;
  PlayerMove4& m = w.Move();
  s.moves = m.Trouble_Count->nam;
  s.swipeLog = m.swipeLog;
  s.piece.push_back(Utility::ToGridPosition(m.GetTransform().Position()));
  for (const Ref<Block>& b : m.playerBlockList->blocks)
    s.piece.push_back(Utility::ToGridPosition(b->GetTransform().Position()));
  s.up = Utility::ToGridPosition(m.GetTransform().Up());
  s.forward = Utility::ToGridPosition(m.GetTransform().Forward());
  s.character = Utility::ToGridPosition(m.CharBuf->GetTransform().Position());
  std::vector<Block*> blocks;
  w.engine.FindComponents(blocks, true);
  for (Block* b : blocks) {
    s.blockCells.push_back(Utility::ToGridPosition(b->GetTransform().Position()));
    s.joined.push_back(b->Unionon);
    s.onPiece.push_back(b->GetTransform().Parent() == &m.GetTransform());
  }
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Swipe prefixes on stages of every world, refused swipes among them: the model replaying the
// swipe log stands where the board stands, cube for cube.
TEST_F(AssistTest, TheModelReplayingTheSwipeLogSeesTheBoardAsItStands) {
  const struct {
    int stage;
    const char* swipes;
  } cases[] = {{1, "RRFB"},       {6, "FFLRBBRL"},  {12, "RLLFFBR"},  {17, "LLBRFBBL"},
               {23, "FRBLLFRRB"}, {27, "RRRLBRFF"}, {34, "LFRBFFLR"}, {45, "BRFLLBFR"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    Open(c.stage);
    puzzle::Model model(StageFile(c.stage));
    std::string swipes = c.swipes;
    for (size_t k = 0; k < swipes.size() && !world.Move().GoalHan; ++k) {
      world.SwipeAndSettle(swipes[k]);
      world.stepper.Step();
      std::string log = world.Move().swipeLog;
      ASSERT_EQ(Upper(log), swipes.substr(0, k + 1));
      auto replayed = puzzle::ReplaySwipes(model, Upper(log));
      ASSERT_TRUE(replayed.has_value());
      std::vector<GridPosition> cells{
          {replayed->piece.root.x, replayed->piece.root.y, replayed->piece.root.z}};
      for (const puzzle::JoinedCube& j : replayed->piece.cubes)
        cells.push_back({j.cell.x, j.cell.y, j.cell.z});
      EXPECT_EQ(cells, Snapshot(world).piece) << log;
      EXPECT_EQ(replayed->moves, world.Move().Trouble_Count->nam) << log;
    }
  }
}

TEST_F(AssistTest, HintsFollowedFromTheStartClearTheStageInItsParWithHintsNoted) {
  for (int stage : {1, 12, 21, 40}) {
    SCOPED_TRACE(stage);
    HintTally::Reset();
    Open(stage);
    int par = StageFile(stage).par;
    int given = 0;
    auto HintLines = [&] {
      int n = 0;
      for (const std::string& l : world.log.Debug()) n += l.rfind("hint: ", 0) == 0;
      return n;
    };
    int before = HintLines();
    given = before;
    for (int i = 0; i < 3 * par && !world.Move().GoalHan; ++i) {
      AskHint();
      std::optional<char> hint = Hint().LastHint();
      ASSERT_TRUE(hint.has_value());
      ++given;
      EXPECT_EQ(HintLines(), given);
      ASSERT_TRUE(world.engine.Find("HintArrow") != nullptr);
      world.SwipeAndSettle(*hint);
      world.stepper.Step();
    }
    ASSERT_TRUE(world.Move().GoalHan);
    EXPECT_EQ(world.Move().Trouble_Count->nam, par);
    EXPECT_GE(HintTally::Used(stage), par);
    ASSERT_TRUE(
        world.stepper.StepUntil([&] { return world.engine.Find("WithHints") != nullptr; }, 600));
    world.stepper.Step();
    EXPECT_TRUE(world.engine.Find("WithHints")->FindOwn<Text>()->Enabled());
  }
}

TEST_F(AssistTest, AHintWritesItsLineShowsTheArrowForTwoSecondsAndChangesNoCounterOrKey) {
  Open(1);
  auto before = world.engine.Prefs().Entries();
  AskHint();
  EXPECT_EQ(world.CountLines("hint: R"), 1);  // stage 1's solution begins with R
  EXPECT_EQ(Hint().LastHint(), 'R');
  EXPECT_EQ(world.Move().Trouble_Count->nam, 0);
  EXPECT_FALSE(world.Move().ismove);
  SceneObject* arrow = world.engine.Find("HintArrow");
  ASSERT_NE(arrow, nullptr);
  // It points right, beside the piece.
  EXPECT_GT(arrow->GetTransform().Position().x, world.Move().GetTransform().Position().x);
  world.stepper.Step(110);
  EXPECT_NE(world.engine.Find("HintArrow"), nullptr);
  world.stepper.Step(20);
  EXPECT_EQ(world.engine.Find("HintArrow"), nullptr);
  world.stepper.Step();
  EXPECT_EQ(world.engine.Prefs().Entries(), before);
  EXPECT_EQ(HintTally::Used(1), 1);
}

TEST_F(AssistTest, ADeadEndAndAWayPastTheParAreSaid) {
  Open(12);
  Play("RR");  // leaves no way (the model's search says so)
  AskHint();
  EXPECT_EQ(Words(), StageHint::kNoWay);
  EXPECT_FALSE(Hint().LastHint().has_value());
  EXPECT_EQ(world.engine.Find("HintArrow"), nullptr);

  Open(1);
  Play("RRL");  // one roll back: the par is the optimum
  AskHint();
  EXPECT_EQ(Words(), StageHint::kOverPar);
  EXPECT_TRUE(Hint().LastHint().has_value());
  EXPECT_NE(world.engine.Find("HintArrow"), nullptr);
}

TEST_F(AssistTest, UndoLeavesTheBoardAsAFreshPlayOfTheEarlierSwipes) {
  // The first swipe of stage 11's solution that joins a cube.
  const puzzle::Stage& eleven = StageFile(11);
  puzzle::Model model(eleven);
  std::string solution = *eleven.solution, joining;
  for (size_t k = 1; k <= solution.size() && joining.empty(); ++k)
    if (puzzle::ReplaySwipes(model, solution.substr(0, k))->piece.cubes.size() >
        puzzle::ReplaySwipes(model, solution.substr(0, k - 1))->piece.cubes.size())
      joining = solution.substr(0, k);
  ASSERT_FALSE(joining.empty());

  const struct {
    int stage;
    std::string swipes;  // played, then one undo
    int undone;          // counted moves the undo takes back
  } cases[] = {
      {1, "R", 1},      {1, "RRB", 1},
      {1, "RRF", 1},   // a refused swipe after the last move goes with it
      {1, "RRFB", 1},  // ... and one before it stays
      {11, joining, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + " " + c.swipes);
    Open(c.stage);
    Play(c.swipes);
    BoardState played = Snapshot(world);
    ASSERT_TRUE(ButtonNamed("UndoButton").IsInteractable());
    ASSERT_TRUE(Tap(world.engine, world.stepper, "UndoButton"));
    world.stepper.Step();  // the rebuilt scene's first frame replays
    BoardState undone = Snapshot(world);
    EXPECT_EQ(world.CountOf<ErrorBlockControl>(), 0);
    EXPECT_FALSE(world.Move().ismove);

    Open(c.stage);
    Play(Upper(StageUndo::WithoutLastMove(played.swipeLog)));
    // The last refusal's marker has blinked away by the time the fresh play is compared.
    world.stepper.Step(120);
    BoardState fresh = Snapshot(world);
    EXPECT_EQ(undone, fresh);
    EXPECT_EQ(undone.moves, played.moves - c.undone);
    EXPECT_EQ(world.CountOf<ErrorBlockControl>(), 0);
    EXPECT_FALSE(world.Move().ismove);
    if (c.stage == 11) {
      EXPECT_LT(undone.piece.size(), played.piece.size());
    }
  }
}

// The moves an undo replays were logged when they were made: the undo logs what the rebuilt
// scene logs, the same lines whether it replays many moves or none.
TEST_F(AssistTest, UndoLogsNoReplayedMoveAgain) {
  auto linesOfUndo = [&](int stage, const std::string& swipes) {
    Open(stage);
    Play(swipes);
    world.log.Clear();
    EXPECT_TRUE(Tap(world.engine, world.stepper, "UndoButton"));
    world.stepper.Step(3);
    return world.log.Debug();
  };
  const struct {
    int stage;
    std::string swipes;  // begins with a counted move
  } cases[] = {
      {1, "RRFB"},        // a refusal's marker among the replayed moves
      {11, "BRBLFLFRB"},  // a longer way in the second world
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + " " + c.swipes);
    const std::vector<std::string> nothingReplayed = linesOfUndo(c.stage, c.swipes.substr(0, 1));
    EXPECT_EQ(linesOfUndo(c.stage, c.swipes), nothingReplayed);
  }
}

TEST_F(AssistTest, UndoSeveralTimesGoesBackToTheStartAndIsOffWithoutMovesAndAfterTheGoal) {
  Open(1);
  BoardState start = Snapshot(world);
  EXPECT_FALSE(ButtonNamed("UndoButton").IsInteractable());
  ASSERT_TRUE(Tap(world.engine, world.stepper, "UndoButton"));
  world.stepper.Step();
  EXPECT_EQ(Snapshot(world), start);

  Play("RRFB");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Tap(world.engine, world.stepper, "UndoButton"));
    world.stepper.Step();
  }
  EXPECT_EQ(Snapshot(world), start);
  EXPECT_FALSE(ButtonNamed("UndoButton").IsInteractable());

  // While a roll runs, and once at the goal, there is nothing to undo.
  world.SwipeAndSettle('R');
  testing_clear::Swipe(world.stepper, 'R');
  EXPECT_TRUE(world.Move().ismove);
  world.stepper.Step();
  EXPECT_FALSE(ButtonNamed("UndoButton").IsInteractable());
  world.stepper.StepUntil([&] { return !world.Move().ismove; }, 400);
  Play("BBL");
  ASSERT_TRUE(world.Move().GoalHan);
  world.stepper.Step();
  // Both leave the screen to the clear.
  EXPECT_EQ(world.engine.Find("UndoButton"), nullptr);
  EXPECT_EQ(world.engine.Find("HintButton"), nullptr);
}

}  // namespace
}  // namespace qt
