#include "puzzle/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "puzzle/model.h"

namespace qt::puzzle {
namespace {

Stage MakeStage(const std::string& body, bool needsKey = false) {
  std::string text = std::string("par = 9\n") + (needsKey ? "needs_key = true\n" : "") + body;
  StageResult r = ParseStage(text, "t.stage");
  EXPECT_TRUE(r) << r.error;
  return r ? *r.stage : Stage{};
}

std::string Layer(int y, const std::string& map) {
  return "[[layer]]\ny = " + std::to_string(y) + "\nmap = \"\"\"\n" + map + "\"\"\"\n";
}

// The answer by definition: every swipe string in F, B, L, R order up to a length, without
// swipes that change nothing, that clears at its last swipe; the fewest counted moves win, then
// the string that comes first.
struct Brute {
  const Model& model;
  Model::Scratch scratch;
  int maxMoves;
  std::optional<int> bestMoves;
  std::string best;

  // F < B < L < R, and a string before every longer one it begins.
  static bool Before(const std::string& a, const std::string& b) {
    auto rank = [](char c) { return std::string("FBLR").find(c); };
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (a[i] != b[i]) return rank(a[i]) < rank(b[i]);
    return a.size() < b.size();
  }

  void From(const Piece& piece, std::string& path, int moves) {
    for (Swipe s : kSwipeOrder) {
      Piece next;
      StepOutcome o = model.Step(scratch, piece, s, next);
      int cost = moves + (o.rolled ? 1 : 0);
      path.push_back(LetterOf(s));
      if (o.cleared) {
        if (!bestMoves || cost < *bestMoves || (cost == *bestMoves && Before(path, best))) {
          bestMoves = cost;
          best = path;
        }
      } else if (!(next == piece) && cost < maxMoves) {
        From(next, path, cost);
      }
      path.pop_back();
    }
  }
};

// Small boards with floors, holes, walls, loose and key cubes and goals.
std::string RandomBoard(std::mt19937& rng, bool& needsKey) {
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int w = pick(2, 4), d = pick(2, 4);
  needsKey = chance(0.25);
  std::string floor, ground;
  std::vector<std::string> rows(static_cast<size_t>(d), std::string(static_cast<size_t>(w), '.'));
  for (int z = 0; z < d; ++z) {
    for (int x = 0; x < w; ++x) floor += chance(0.15) ? '.' : '#';
    floor += '\n';
    for (int x = 0; x < w; ++x) {
      char& c = rows[static_cast<size_t>(z)][static_cast<size_t>(x)];
      if (chance(0.08))
        c = '#';
      else if (chance(0.2))
        c = chance(0.2) ? 'k' : 'u';
      else if (chance(0.05))
        c = 'H';
    }
  }
  rows[static_cast<size_t>(pick(0, d - 1))][static_cast<size_t>(pick(0, w - 1))] = 'G';
  rows[static_cast<size_t>(pick(0, d - 1))][static_cast<size_t>(pick(0, w - 1))] = 'P';
  for (const std::string& row : rows) ground += row + "\n";
  return Layer(-1, floor) + Layer(0, ground);
}

TEST(Solver, FindsTheFewestMovesAndTheFirstStringAmongThemOnSmallBoards) {
  constexpr int kMaxMoves = 5;
  int solvable = 0;
  for (uint32_t seed = 1; seed <= 400 && solvable < 40; ++seed) {
    std::mt19937 rng(seed);
    bool needsKey = false;
    Stage stage = MakeStage(RandomBoard(rng, needsKey), needsKey);
    Model model(stage);
    SolveResult solved = Solve(model);
    ASSERT_NE(solved.status, Solvability::Undecided);
    if (solved.status == Solvability::Unsolvable || solved.moves > kMaxMoves) continue;
    ++solvable;
    Brute brute{model, model.NewScratch(), kMaxMoves, std::nullopt, {}};
    std::string path;
    brute.From(brute.model.Start(brute.scratch), path, 0);
    ASSERT_TRUE(brute.bestMoves) << "seed " << seed;
    EXPECT_EQ(solved.moves, *brute.bestMoves) << "seed " << seed;
    EXPECT_EQ(solved.solution, brute.best) << "seed " << seed;
    // The solution replays to a clear with that many counted moves.
    Replay replay = model.Run(solved.solution);
    EXPECT_TRUE(replay.cleared) << "seed " << seed;
    EXPECT_EQ(replay.moves, solved.moves) << "seed " << seed;
    EXPECT_EQ(replay.swipesRun, static_cast<int>(solved.solution.size())) << "seed " << seed;
  }
  EXPECT_GE(solvable, 20);
}

// A search that holds no state: every roll that passes its checks is carried out.
class HoldsNothing final : public Model::Visited {
  void Landed(size_t, Cell) override {}
  bool Holds(size_t) override { return false; }
};

// Whether every cube of the piece touches the root cube face to face, through the others.
bool HangsTogether(const Piece& piece) {
  auto touch = [](Cell a, Cell b) {
    const Cell d = a - b;
    return std::abs(d.x) + std::abs(d.y) + std::abs(d.z) == 1;
  };
  std::vector<Cell> reached{piece.root};
  for (size_t i = 0; i < reached.size(); ++i)
    for (const JoinedCube& c : piece.cubes)
      if (touch(reached[i], c.cell) &&
          std::find(reached.begin(), reached.end(), c.cell) == reached.end())
        reached.push_back(c.cell);
  return reached.size() == piece.cubes.size() + 1;
}

// The outermost cube on each side of the piece (which one, when several tie, does not matter
// here).
Model::Sides SidesOf(const Piece& piece) {
  Model::Sides sides;
  sides.Fill(piece.root);
  for (const JoinedCube& c : piece.cubes)
    for (Side side : kSides)
      if (Reach(side, c.cell) > Reach(side, sides[side])) sides[side] = c.cell;
  return sides;
}

// The solver expands states with the model's expansions and without traces; they must say what
// four traced Steps say, leaning refusals (20 frames a second, short rolls) included. The
// search's own expansion is told whether the piece hangs together, and then joins a lone cube
// without a walk. A search that wants no more rolls skips a piece whose refusals the model says
// cannot count: none may clear or change the piece.
TEST(Solver, ExpandAgreesWithStepOnEveryReachedState) {
  int compared = 0, refusalsThatChange = 0, refusalsThatClear = 0, apart = 0, skippable = 0;
  HoldsNothing holdsNothing;
  // A bigger board on which a leaning wobble makes a loose cube join.
  StageResult leaning = LoadStageFile(QT_FIXTURES_DIR "/differential/lean_walk_joins.stage");
  ASSERT_TRUE(leaning) << leaning.error;
  // A piece of more than a dozen cubes, which the model indexes by cell.
  Stage big = MakeStage(Layer(-1, "########\n########\n########\n########\n########\n") +
                        Layer(0, "........\n.uuuu..G\n.uuuu...\n.uuuu...\nPuuuu...\n"));
  // A piece apart, as a leaning walk can leave one: a cube two cells to the right of the root
  // cube, on a floor with loose cubes that only it may touch; a walk from the root cube reaches
  // neither it nor them.
  Stage open = MakeStage(Layer(-1, "######\n######\n######\n######\n######\n") +
                         Layer(0, "......\n......\n......\n....u.\nP....u\n"));
  for (uint32_t seed = 0; seed <= 150; ++seed) {
    std::mt19937 rng(seed);
    bool needsKey = false;
    Stage stage = seed == 0   ? *leaning.stage
                  : seed == 1 ? big
                  : seed == 2 ? open
                              : MakeStage(RandomBoard(rng, needsKey), needsKey);
    stage.moveSpeed = 0.05;
    Model model(stage, {20});
    Model::Scratch scratch = model.NewScratch();
    std::vector<Piece> queue{model.Start(scratch)};
    if (seed == 2) {
      const auto first =
          std::find_if(stage.blocks.begin(), stage.blocks.end(),
                       [](const StageBlock& b) { return b.kind == BlockKind::Union; });
      const int block = static_cast<int>(first - stage.blocks.begin());
      queue[0].cubes.push_back({block, queue[0].root + Cell{2, 0, 0}});
    }
    for (size_t i = 0; i < queue.size() && i < (seed <= 2 ? 400u : 40u); ++i) {
      std::array<Model::Expansion, 4> expansion, searched;
      std::array<Piece, 4> outs, searchedOuts;
      std::array<Model::RollEnd, 4> ends;
      model.Expand(scratch, queue[i], expansion, outs);
      const bool together = HangsTogether(queue[i]);
      if (!together) ++apart;
      model.ExpandRolls(scratch, queue[i], nullptr, together, holdsNothing, true, searched,
                        searchedOuts, ends);
      const bool refusalsCount = model.RefusalMayCount(SidesOf(queue[i]), queue[i].cubes.size());
      if (!refusalsCount) ++skippable;
      for (size_t n = 0; n < 4; ++n) {
        Piece stepped, traced;
        StepOutcome o = model.Step(scratch, queue[i], kSwipeOrder[n], stepped);
        // Without a trace the checks stop at the first failure; the answer is the same.
        Trace trace;
        StepOutcome t = model.Step(scratch, queue[i], kSwipeOrder[n], traced, &trace);
        ASSERT_EQ(o.rolled, t.rolled) << seed;
        ASSERT_EQ(o.cleared, t.cleared) << seed;
        ASSERT_EQ(stepped, traced) << seed;
        const StepOutcome& e = expansion[n].outcome;
        ASSERT_EQ(o.rolled, e.rolled) << seed;
        ASSERT_EQ(o.goalFound, e.goalFound) << seed;
        ASSERT_EQ(o.keyRefused, e.keyRefused) << seed;
        ASSERT_EQ(o.cleared, e.cleared) << seed;
        ASSERT_EQ(stepped, expansion[n].changed ? outs[n] : queue[i]) << seed;
        const StepOutcome& r = searched[n].outcome;
        ASSERT_EQ(o.rolled, r.rolled) << seed;
        ASSERT_EQ(o.goalFound, r.goalFound) << seed;
        ASSERT_EQ(o.cleared, r.cleared) << seed;
        if (o.rolled && !ends[n].joined) {
          // The search keeps the shape: only where the root cube went comes back.
          ASSERT_EQ(stepped.root, ends[n].root) << seed;
          ASSERT_EQ(stepped.cubes.size(), queue[i].cubes.size()) << seed;
        } else {
          ASSERT_EQ(stepped, searched[n].changed ? searchedOuts[n] : queue[i]) << seed;
        }
        if (!o.rolled && (o.cleared || !(stepped == queue[i]))) {
          ASSERT_TRUE(refusalsCount) << seed;
          ++(o.cleared ? refusalsThatClear : refusalsThatChange);
        }
        if (!o.cleared && std::find(queue.begin(), queue.end(), stepped) == queue.end())
          queue.push_back(stepped);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 2000);
  EXPECT_GT(refusalsThatChange, 0);
  EXPECT_GT(refusalsThatClear, 0);
  EXPECT_GT(apart, 0);
  EXPECT_GT(skippable, 0);
}

TEST(Solver, ARefusalThatClearsAfterALongerStringCanComeFirst) {
  // "R" clears with one roll; so does "F" then a refused "F", whose goal test sees the cube the
  // roll touched. "FF" comes first.
  Stage stage = MakeStage(Layer(-1, "..\n..\n#.\n##\n") + Layer(0, "G.\nu.\n.G\nP.\n"));
  SolveResult solved = Solve(Model(stage));
  EXPECT_EQ(solved.status, Solvability::Solvable);
  EXPECT_EQ(solved.moves, 1);
  EXPECT_EQ(solved.solution, "FF");
}

TEST(Solver, ARefusalAtTheStartCanClearWithNoMoves) {
  // The goal itself blocks the roll towards it; the refused swipe's goal test finds it.
  Stage stage = MakeStage(Layer(-1, "#\n#\n") + Layer(0, "G\nP\n"));
  SolveResult solved = Solve(Model(stage));
  EXPECT_EQ(solved.status, Solvability::Solvable);
  EXPECT_EQ(solved.moves, 0);
  EXPECT_EQ(solved.solution, "F");
  EXPECT_EQ(solved.states, 1);
}

TEST(Solver, KeyStagesNeedTheKeyFacingItsHole) {
  Stage stage = MakeStage(Layer(-1, "..\n#.\n#.\n") + Layer(0, "GH\n.k\nP.\n"), true);
  SolveResult solved = Solve(Model(stage));
  EXPECT_EQ(solved.status, Solvability::Solvable);
  EXPECT_EQ(solved.moves, 1);
  EXPECT_EQ(solved.solution, "FF");  // the roll's own goal test refuses: no key carried yet
}

// Every state reachable from the start, found with the model alone: the pieces, told apart by
// their cells (which way the root cube faces is no part of a state).
std::vector<Piece> Reachable(const Model& model) {
  Model::Scratch scratch = model.NewScratch();
  auto sameCells = [](const Piece& a, const Piece& b) {
    return a.root == b.root && a.cubes == b.cubes;
  };
  std::vector<Piece> seen{model.Start(scratch)};
  for (size_t i = 0; i < seen.size(); ++i)
    for (Swipe s : kSwipeOrder) {
      Piece next;
      model.Step(scratch, seen[i], s, next);
      if (std::none_of(seen.begin(), seen.end(),
                       [&](const Piece& p) { return sameCells(p, next); }))
        seen.push_back(next);
    }
  return seen;
}

TEST(Solver, UnsolvableAfterEveryReachableStateAndUndecidedAtTheBound) {
  // The goal stands out of reach behind a wall.
  Stage walled = MakeStage(Layer(-1, "###\n###\n") + Layer(0, "..G\nP.#\n"));
  Model model(walled);
  SolveResult none = Solve(model);
  EXPECT_EQ(none.status, Solvability::Unsolvable);
  EXPECT_EQ(none.moves, -1);
  EXPECT_EQ(none.states, static_cast<int64_t>(Reachable(model).size()));
  EXPECT_EQ(none.states, 4);  // one per cell, whichever way the cube faces there

  Stage far = MakeStage(Layer(-1, "#\n#\n#\n#\n#\n#\n") + Layer(0, "G\n.\n.\n.\n.\nP\n"));
  SolveResult bounded = Solve(Model(far), {3});
  EXPECT_EQ(bounded.status, Solvability::Undecided);
  EXPECT_EQ(bounded.states, 3);
  EXPECT_EQ(Solve(Model(far)).solution, "FFFF");
}

// A tower leans as a refused move ends, and its walk takes in a loose cube that touches only
// a leaning cube: at rest the piece no longer hangs together. The search must then walk as the
// steps do, which reach neither that cube's neighbours nor what touches only them.
TEST(Solver, VisitsWhatStepsReachOnceALeaningWalkLeavesThePieceApart) {
  const std::string floor = "#####\n#####\n#####\n#####\n#####\n";
  Stage stage = MakeStage(Layer(-1, floor) + Layer(0, "..u.u\n.....\n...u.\n...u.\n..P..\n") +
                          Layer(1, ".....\n.....\n.....\n..u..\nu.u..\n") +
                          Layer(2, "u....\n.....\n.....\n....u\n..uu.\n") +
                          Layer(3, ".....\n.....\n.....\n.u...\n..u.u\n"));
  stage.moveSpeed = 0.05;
  Model model(stage, {20});
  const std::vector<Piece> reachable = Reachable(model);
  EXPECT_TRUE(std::any_of(reachable.begin(), reachable.end(),
                          [](const Piece& p) { return !HangsTogether(p); }));
  SolveResult solved = Solve(model);
  EXPECT_EQ(solved.status, Solvability::Unsolvable);  // the board has no goal
  EXPECT_EQ(solved.states, static_cast<int64_t>(reachable.size()));
}

TEST(Solver, StatesCostLittleMemory) {
  // An open floor with three loose cubes and a goal that nothing can face (it stands in the
  // front row of nothing): every reachable state is visited.
  Stage stage = MakeStage(Layer(-1, "#####\n#####\n#####\n#####\n#####\n") +
                          Layer(0, "..u.P\n.....\n..u..\n.....\nG...u\n"));
  SolveResult solved = Solve(Model(stage));
  EXPECT_EQ(solved.status, Solvability::Unsolvable);
  ASSERT_GT(solved.states, 10000);
  EXPECT_LE(static_cast<double>(solved.bytes) / static_cast<double>(solved.states), 64.0);
}

}  // namespace
}  // namespace qt::puzzle
