// The goal test after a settle: where the piece must stand, the key rule and its refusal, and
// what the clear records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "clear_fixture.h"
#include "game/progress/array_prefs.h"
#include "game/progress/clear_ui.h"
#include "game/progress/count.h"

namespace qt {
namespace {

using testing_clear::GameWorld;
using testing_clear::kFrame;
using testing_clear::Layer;
using testing_clear::StageText;
using testing_clear::Store;

// Logged each time the search finds a goal, refused or not, so its count shows that a refusal came
// from the key rule and not from a failed search.
constexpr const char* kFound = "<PlayerMove4>:ゴールしました";
constexpr const char* kNoKey = "<PlayerMove4>:鍵がありませんわよ～><";

int Frames(float seconds) { return static_cast<int>(std::ceil(seconds / kFrame)); }

// Steps until the clear screen exists; the number of frames that took, or -1.
int FramesUntilClearScreen(GameWorld& w, int limit = 400) {
  for (int n = 1; n <= limit; ++n) {
    w.stepper.Step();
    // Looked for after the step, so 1 means the first frame stepped.
    if (w.engine.FindComponent<ClearUI>()) return n;
  }
  return -1;
}

struct SearchCase {
  const char* name;
  std::vector<Layer> layers;  // loose cubes face to face with P join it in the first frame
  bool found;
  // The cell the search must report, compared only when found is true.
  GridPosition goal;
};

TEST(GoalSearch, LooksAheadOfTheTopLayerAlongRowsOfCubes) {
  // The last map line is z = 0 and the lines above it count up, so in "..G\nPuu\n" P stands at (0,
  // 0, 0) and G at (2, 0, 1). In ".u\nGu\nPu\n" G stands right before P and is still not found:
  // the cubes reach z = 2, which puts P two rows behind the front.
  const SearchCase cases[] = {
      {"the own cell faces the goal", {{0, "G\nP\n"}}, true, {0, 0, 1}},
      {"one row back", {{0, "G\n.\nP\n"}}, false, {}},
      {"two cells to the right, a cube between", {{0, "..G\nPuu\n"}}, true, {2, 0, 1}},
      {"two cells to the left, a cube between", {{0, "G..\nuuP\n"}}, true, {0, 0, 1}},
      {"two cells to the right across a gap", {{0, "..G\nP.u\n"}}, false, {}},
      {"the row behind the front row, from the own cell", {{0, "Gu\nPu\n"}}, true, {0, 0, 1}},
      {"the row behind the front row, an empty cell", {{0, ".u\nGu\nPu\n"}}, false, {}},
      {"before the lower cube of two layers", {{0, "G\nP\n"}, {1, ".\nu\n"}}, false, {}},
      {"before the upper cube of two layers", {{0, ".\nP\n"}, {1, "G\nu\n"}}, true, {0, 1, 1}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld w;
    ASSERT_TRUE(w.LoadStage(StageText(c.layers)));
    w.stepper.Step(2);
    PlayerMove4& move = w.Move();
    // The call under test: it logs and settles both flags, so it has to run before the checks
    // below. A count of 1 also shows that the two frames before it logged no find of their own.
    EXPECT_EQ(move.IsGoal(), c.found);
    EXPECT_EQ(move.GoalHan, c.found);
    EXPECT_EQ(move.IsSettledGoal, c.found);
    EXPECT_EQ(w.CountLines(kFound), c.found ? 1 : 0);
    if (c.found) {
      EXPECT_EQ(move.GoalPosition, c.goal.ToVector());
    }
  }
}

struct KeyCase {
  const char* name;
  bool needsKey;
  std::string map;
  bool accepted;
};

TEST(GoalKeys, AKeyStageNeedsTheCarriedKeyToFaceAKeyhole) {
  const KeyCase cases[] = {
      {"the key cube faces the keyhole", true, "GH\nPk\n", true},
      {"the key is carried, nothing before it", true, "G.\nPk\n", false},
      {"a keyhole before a plain cube, the key left apart", true, "GH..\nPu.k\n", false},
      {"a stage without a key", false, "G.\nP.\n", true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld w;
    ASSERT_TRUE(w.LoadStage(StageText({{0, c.map}}, c.needsKey)));
    w.stepper.Step(2);
    PlayerMove4& move = w.Move();
    EXPECT_EQ(move.IsGoal(), c.accepted);
    // The goal is found in all four cases, so a refusal here can only come from the key.
    EXPECT_EQ(w.CountLines(kFound), 1);
    EXPECT_EQ(move.GoalHan, c.accepted);
    EXPECT_EQ(move.IsSettledGoal, c.accepted);
    EXPECT_EQ(w.CountLines(kNoKey), c.accepted ? 0 : 1);
    EXPECT_EQ(w.Sounding(8), c.accepted ? 0 : 1);
    EXPECT_EQ(w.Sounding(3), c.accepted ? 1 : 0);
    // After a refusal the wait runs out and returns -1, which counts as no screen.
    EXPECT_EQ(FramesUntilClearScreen(w, 100) > 0, c.accepted);
  }
}

TEST(GoalKeys, RefusalsShakeTheDoorInPlaceUntilTheKeyFacesTheKeyhole) {
  // A domino of the root cube and the key cube. Rolled right it stands up at x = 2: key below,
  // root above, before the keyhole and the upper goal.
  GameWorld w;
  // At the start P already faces the goal at (0, 0, 1), but the key at (1, 0, 0) faces an empty
  // cell, so the goal is found and refused. The roll takes the key to (2, 0, 0) and the root to
  // (2, 1, 0).
  ASSERT_TRUE(
      w.LoadStage(StageText({{-1, "...\n###\n"}, {0, "G.H\nPk.\n"}, {1, "..G\n...\n"}}, true, 1)));
  w.stepper.Step(2);
  Transform& door = w.GoalDoor().GetTransform();
  const Vec3 rest = door.LocalPosition();

  for (int refusal = 1; refusal <= 2; ++refusal) {
    SCOPED_TRACE(refusal);
    w.SwipeAndSettle('B');  // no floor behind: a wobble, then the goal test
    EXPECT_EQ(w.CountLines(kNoKey), refusal);
    EXPECT_EQ(w.Sounding(8), refusal);
    EXPECT_FALSE(w.Move().GoalHan);
    EXPECT_FALSE(w.Move().IsSettledGoal);
    float widest = 0;
    // The window has to outlast the shake: the check after the loop wants the door exactly at
    // rest.
    for (int i = 0; i < Frames(0.8f); ++i) {
      w.stepper.Step();
      Vec3 at = door.LocalPosition();
      widest = std::max(widest, std::abs(at.x - rest.x));
      EXPECT_EQ(at.y, rest.y);
      EXPECT_EQ(at.z, rest.z);
    }
    EXPECT_GT(widest, 0.05f) << "the door shook sideways";
    EXPECT_EQ(door.LocalPosition(), rest) << "and came back to where it was";
  }
  // The refused rolls count no move, so the roll to the right is the first and keeps within the
  // par of 1, which Mission_Clear below depends on.
  EXPECT_EQ(w.Move().Trouble_Count->nam, 0);

  w.SwipeAndSettle('R');
  EXPECT_TRUE(w.Move().GoalHan);
  EXPECT_TRUE(w.Move().IsSettledGoal);
  EXPECT_EQ(w.Move().GoalPosition, (Vec3{2, 1, 1}));
  EXPECT_EQ(w.CountLines(kNoKey), 2);
  EXPECT_EQ(w.Sounding(3), 1);
  ASSERT_GT(FramesUntilClearScreen(w), 0);
  EXPECT_TRUE(Store::Stages[0]->Stage_Clear);
  EXPECT_TRUE(Store::Stages[0]->Mission_Clear);
}

struct RecordCase {
  const char* name;
  int number;
  int stages;
  // The test makes one move, so a par of 1 is met exactly and a par of 0 is missed by one.
  int par;
  bool mission;
};

TEST(GoalClear, RecordsTheClearTheMissionAndTheNextStageOnceTheJumpLands) {
  // One roll forward, and the piece faces the goal.
  const std::vector<Layer> board = {{-1, "#\n#\n#\n"}, {0, "G\n.\nP\n"}};
  const RecordCase cases[] = {
      {"moves equal to par", 3, 50, 1, true},
      {"one move over par", 3, 50, 0, false},
      {"the last stage", 50, 50, 1, true},
      {"the last stage of a short game", 12, 12, 1, true},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld w;
    ASSERT_TRUE(w.LoadStage(StageText(board, false, c.par), c.number, c.stages));
    w.stepper.Step(2);
    w.SwipeAndSettle('F');
    ASSERT_TRUE(w.Move().GoalHan);
    ASSERT_EQ(w.Move().Trouble_Count->nam, 1);
    EXPECT_FALSE(Store::Stages[static_cast<size_t>(c.number - 1)]->Stage_Clear)
        << "nothing is recorded before the jump lands";

    // The jump lasts 1.5 rolls of 0.5 s, and begins the frame after the settle.
    EXPECT_EQ(FramesUntilClearScreen(w), Frames(0.75f));
    EXPECT_EQ(w.CountLines("StageLength:" + std::to_string(c.stages)), 1);
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();

    const bool last = c.number == c.stages;
    const std::vector<bool> none(static_cast<size_t>(c.stages));
    std::vector<bool> cleared = none, missions = none, selectable = none;
    // Stage 3 of 50 sets index 2 in cleared and indexes 0 and 3 in selectable: the first stage is
    // open without a clear, and stage 2 stays closed.
    cleared[static_cast<size_t>(c.number - 1)] = true;
    missions[static_cast<size_t>(c.number - 1)] = c.mission;
    selectable[0] = true;
    // Index number is the following stage; for the last stage it would lie past the end.
    if (!last) selectable[static_cast<size_t>(c.number)] = true;
    std::vector<bool> recordCleared, recordMissions, recordSelectable;
    for (const auto& r : Store::Stages) {
      recordCleared.push_back(r->Stage_Clear);
      recordMissions.push_back(r->Mission_Clear);
      recordSelectable.push_back(r->Select_OK);
    }
    // Whole lists are compared, so a flag set on another stage fails too.
    EXPECT_EQ(recordCleared, cleared);
    EXPECT_EQ(recordMissions, missions);
    EXPECT_EQ(recordSelectable, selectable);
    // Saved at once, not at the next select visit.
    const PrefStore& prefs = w.engine.Prefs();
    EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "Stage"), cleared);
    EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "Mission"), missions);
    EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "SelectOK"), selectable);
  }
}

TEST(GoalClear, AskingAgainAfterTheClearStartsNothingNew) {
  GameWorld w;
  ASSERT_TRUE(w.LoadStage(StageText({{-1, "#\n#\n#\n"}, {0, "G\n.\nP\n"}})));
  w.stepper.Step(2);
  w.SwipeAndSettle('F');
  PlayerMove4& move = w.Move();
  ASSERT_TRUE(move.IsSettledGoal);
  w.stepper.Step(10);
  // The next frame must move the character on from here, or the repeated call has stopped the
  // jump.
  const Vec3 midJump = move.CharBuf->GetTransform().Position();
  EXPECT_TRUE(move.IsGoal()) << "during the jump";
  w.stepper.Step();
  EXPECT_NE(move.CharBuf->GetTransform().Position(), midJump) << "the jump went on";
  ASSERT_GT(FramesUntilClearScreen(w), 0);

  w.stepper.Step(10);
  const Vec3 landed = move.CharBuf->GetTransform().Position();
  EXPECT_TRUE(move.IsGoal()) << "after the clear screen";
  EXPECT_TRUE(move.GoalHan);
  // Two seconds outlast a jump of 0.75 s, so a second one would have time to land and make another
  // clear screen.
  w.stepper.Step(Frames(2));
  EXPECT_EQ(move.CharBuf->GetTransform().Position(), landed) << "no second jump";
  EXPECT_EQ(w.CountOf<ClearUI>(), 1);
  EXPECT_EQ(w.CountLines("StageLength:50"), 1);
  EXPECT_EQ(w.Sounding(3), 1);
  EXPECT_EQ(w.Sounding(4), 1);
  // One line from the settle and one from each of the two calls above: asking logs again, while
  // the sounds, the screen and the jump do not repeat.
  EXPECT_EQ(w.CountLines(kFound), 3);
}

}  // namespace
}  // namespace qt
