// The search from where the player stands: from a stage's start it answers as Solve does; from
// a swipe prefix its first swipe lies on a shortest way (checked by searching again from every
// swipe), and it tells a dead end and a way that no longer fits the par apart; sliced into
// single expansions it answers as in one run; following it swipe by swipe clears every shipped
// stage in its optimal count.
#include "puzzle/stepwise_search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "puzzle/solver.h"

namespace qt::puzzle {
namespace {

Stage ShippedStage(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/%02d.stage", number);
  StageResult r = LoadStageFile(std::string(QT_STAGES_DIR) + name);
  EXPECT_TRUE(r) << r.error;
  return r ? *r.stage : Stage{};
}

// The counted moves of a shortest way from `piece`, or -1 when there is none.
int Distance(const Model& model, const Piece& piece) {
  StepwiseSearch search(model, piece);
  SearchStatus status = search.Finish();
  EXPECT_NE(status, SearchStatus::Undecided);
  return status == SearchStatus::Solvable ? search.Moves() : -1;
}

TEST(StepwiseSearchTest, FromTheStartItAnswersAsSolveOnEveryShippedStage) {
  for (int n = 1; n <= 50; ++n) {
    Model model(ShippedStage(n));
    SolveResult solved = Solve(model);
    ASSERT_EQ(solved.status, Solvability::Solvable) << n;
    StepwiseSearch search(model, model.Start());
    ASSERT_EQ(search.Finish(), SearchStatus::Solvable) << n;
    EXPECT_EQ(search.Moves(), solved.moves) << n;
    EXPECT_EQ(LetterOf(search.FirstSwipe()), solved.solution[0]) << n;
    // Both key states on the cells the rules read and stop at the same point.
    EXPECT_EQ(search.States(), solved.states) << n;
  }
}

enum class Expect { OnShortestWay, NotWithinPar, NoWay };

struct HintCase {
  int stage;
  const char* prefix;
  Expect expect;
};

// Prefixes along the stored solutions, with refused swipes and detours, and the first swipe
// off the solution that leaves no way (found once by search, kept here as cases).
const HintCase kHintCases[] = {
    {1, "", Expect::OnShortestWay},
    {1, "RR", Expect::OnShortestWay},
    {1, "F", Expect::OnShortestWay},  // refused there: still within par
    {1, "RL", Expect::NotWithinPar},  // one roll back: par is the optimum
    {12, "RFBLBRF", Expect::OnShortestWay},
    {12, "RR", Expect::NoWay},
    {12, "RB", Expect::NotWithinPar},
    {17, "LLL", Expect::OnShortestWay},  // the third L is refused
    {17, "LB", Expect::NoWay},
    {21, "LLFFFRLB", Expect::OnShortestWay},
    {21, "LLFFFF", Expect::NoWay},
    {27, "RRRLBRFFRBLB", Expect::OnShortestWay},
    {27, "RRRLBRFFRBLBL", Expect::NoWay},
    {33, "LL", Expect::NoWay},
    {33, "LR", Expect::NotWithinPar},
    {40, "RRRRB", Expect::NoWay},
    {40, "RRRRFLBRFLBBRFLBRFLLF", Expect::OnShortestWay},
    {48, "L", Expect::NoWay},
    {48, "FFLBLFRBBLFRRBLLBRFFL", Expect::OnShortestWay},
};

TEST(StepwiseSearchTest, HintsFromSwipePrefixesMatchSearchesFromEverySwipe) {
  for (const HintCase& c : kHintCases) {
    SCOPED_TRACE(std::to_string(c.stage) + " after \"" + c.prefix + "\"");
    Stage stage = ShippedStage(c.stage);
    Model model(stage);
    std::optional<ReplayedPiece> at = ReplaySwipes(model, c.prefix);
    ASSERT_TRUE(at.has_value());
    StepwiseSearch search(model, at->piece);
    SearchStatus status = search.Finish();
    if (c.expect == Expect::NoWay) {
      EXPECT_EQ(status, SearchStatus::Unsolvable);
      continue;
    }
    ASSERT_EQ(status, SearchStatus::Solvable);
    EXPECT_EQ(at->moves + search.Moves() <= stage.par, c.expect == Expect::OnShortestWay);
    // The hinted swipe costs its move and leaves a way exactly that much shorter; no swipe
    // leaves a shorter one.
    int best = -1;
    for (Swipe s : kSwipeOrder) {
      Piece next;
      StepOutcome o = model.Step(at->piece, s, next);
      int total = o.cleared ? (o.rolled ? 1 : 0) : Distance(model, next);
      if (!o.cleared && total >= 0 && o.rolled) ++total;
      if (total >= 0 && (best < 0 || total < best)) best = total;
      if (s == search.FirstSwipe()) {
        EXPECT_EQ(total, search.Moves()) << LetterOf(s);
      }
    }
    EXPECT_EQ(best, search.Moves());
  }
}

TEST(StepwiseSearchTest, SlicesOfOneExpansionAnswerAsOneRun) {
  for (int n : {17, 40, 48}) {
    Model model(ShippedStage(n));
    StepwiseSearch whole(model, model.Start());
    whole.Finish();
    StepwiseSearch sliced(model, model.Start());
    int slices = 0;
    while (sliced.Run(1) == SearchStatus::Running) ++slices;
    EXPECT_GT(slices, 100) << n;
    EXPECT_EQ(sliced.Status(), whole.Status()) << n;
    EXPECT_EQ(sliced.Moves(), whole.Moves()) << n;
    EXPECT_EQ(sliced.FirstSwipe(), whole.FirstSwipe()) << n;
  }
}

TEST(StepwiseSearchTest, AStopAskedForEndsTheSliceAndTheSearchGoesOnLater) {
  Model model(ShippedStage(40));
  StepwiseSearch search(model, model.Start());
  int asked = 0;
  EXPECT_EQ(search.Run(1'000'000, [&] { return ++asked == 2; }), SearchStatus::Running);
  EXPECT_EQ(asked, 2);
  EXPECT_LT(search.States(), 200);
  EXPECT_EQ(search.Finish(), SearchStatus::Solvable);
}

TEST(StepwiseSearchTest, TheStateBoundMakesItUndecided) {
  Model model(ShippedStage(40));
  StepwiseSearch search(model, model.Start(), {.maxStates = 500});
  EXPECT_EQ(search.Finish(), SearchStatus::Undecided);
  EXPECT_EQ(search.States(), 500);
}

TEST(StepwiseSearchTest, FollowingEveryHintClearsEachShippedStageInItsOptimalCount) {
  for (int n = 1; n <= 50; ++n) {
    Stage stage = ShippedStage(n);
    Model model(stage);
    int optimal = Solve(model).moves;
    Piece piece = model.Start();
    int moves = 0;
    bool cleared = false;
    for (int swipes = 0; swipes < 4 * optimal + 4 && !cleared; ++swipes) {
      StepwiseSearch search(model, piece);
      ASSERT_EQ(search.Finish(), SearchStatus::Solvable) << n << " after " << moves;
      ASSERT_EQ(moves + search.Moves(), optimal) << n;
      Piece next;
      StepOutcome o = model.Step(piece, search.FirstSwipe(), next);
      moves += o.rolled ? 1 : 0;
      cleared = o.cleared;
      piece = next;
    }
    EXPECT_TRUE(cleared) << n;
    EXPECT_EQ(moves, optimal) << n;
  }
}

TEST(StepwiseSearchTest, ReplayCountsRollsAndRefusesLettersAndSwipesPastTheClear) {
  Model model(ShippedStage(1));
  std::optional<ReplayedPiece> r = ReplaySwipes(model, "RRF");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->moves, 2);
  EXPECT_FALSE(r->cleared);
  EXPECT_FALSE(ReplaySwipes(model, "RX").has_value());
  std::optional<ReplayedPiece> done = ReplaySwipes(model, "RRBBL");
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(done->cleared);
  EXPECT_FALSE(ReplaySwipes(model, "RRBBLF").has_value());
}

}  // namespace
}  // namespace qt::puzzle
