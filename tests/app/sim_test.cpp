// `quarterturn sim` on a fixture stage: the keys of its JSON report for a short swipe string,
// and the inputs it rejects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sim_command.h"
#include "app/sim_runner.h"
#include "puzzle/stage.h"

namespace qt {
namespace {

const std::string kRolls = QT_FIXTURES_DIR "/stages/sim_rolls.stage";

std::vector<std::string> BoardLines(const SimResult& r) {
  static const std::vector<std::string> kBoard = {"ありますねぇ！", "は下ないです",
                                                  "（block）ないです",
                                                  "<PlayerMove4>ゴール判定が呼ばれましたわ"};
  std::vector<std::string> out;
  for (const std::string& line : r.log)
    for (const std::string& b : kBoard)
      if (line == b) out.push_back(line);
  return out;
}

// The pair joins in the first frame and lies along x. F rolls it onto z = 1; the next F is refused
// for want of floor under the root at (0, -1, 2); R stands it up on (2, 0, 1).
TEST(Sim, ReportsThePieceCountersMarkersAndLines) {
  puzzle::StageResult loaded = puzzle::LoadStageFile(kRolls);
  ASSERT_TRUE(loaded) << loaded.error;
  SimOptions options;
  options.swipes = "FFR";
  SimResult r = RunSim(*loaded.stage, options);
  using Cell = SimResult::Cell;
  EXPECT_EQ(r.moves, 2);
  EXPECT_EQ(r.par, 4);
  EXPECT_EQ(r.root, (Cell{2, 1, 1}));
  EXPECT_EQ(r.cubes, (std::vector<Cell>{{2, 1, 1}, {2, 0, 1}}));
  EXPECT_EQ(r.up, (Cell{0, 0, 1})) << "tipped forward, then turned about z";
  EXPECT_EQ(r.forward, (Cell{-1, 0, 0}));
  EXPECT_FALSE(r.goal);
  EXPECT_FALSE(r.cleared);
  EXPECT_EQ(r.markers, (std::vector<Cell>{{0, -1, 2}}));
  const std::string goalTest = "<PlayerMove4>ゴール判定が呼ばれましたわ";
  EXPECT_EQ(BoardLines(r), (std::vector<std::string>{"（block）ないです", goalTest, "は下ないです",
                                                     goalTest, "（block）ないです", goalTest}));
  EXPECT_TRUE(r.errors.empty());
}

TEST(Sim, NoSwipesLeavesThePieceWhereTheStageStartsIt) {
  puzzle::StageResult loaded = puzzle::LoadStageFile(kRolls);
  ASSERT_TRUE(loaded) << loaded.error;
  SimResult r = RunSim(*loaded.stage, {});
  EXPECT_EQ(r.moves, 0);
  EXPECT_EQ(r.cubes, (std::vector<SimResult::Cell>{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(r.up, (SimResult::Cell{0, 1, 0}));
  EXPECT_EQ(r.forward, (SimResult::Cell{0, 0, 1}));
  EXPECT_TRUE(r.markers.empty());
  EXPECT_EQ(r.frames, 2);
}

TEST(Sim, RejectsBadSwipeLettersAndBadFiles) {
  std::string message;
  EXPECT_TRUE(ValidSwipes("FBLR", message));
  EXPECT_TRUE(ValidSwipes("", message));
  for (const char* bad : {"FX", "f", "F R", "FRB1"}) {
    EXPECT_FALSE(ValidSwipes(bad, message)) << bad;
    EXPECT_FALSE(message.empty());
  }
  auto run = [](std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return SimCommand(static_cast<int>(argv.size()), argv.data());
  };
  EXPECT_EQ(run({"sim", kRolls, "--swipes", "FQ"}), 2);
  EXPECT_EQ(run({"sim", QT_FIXTURES_DIR "/stages/bad_unknown_char.stage"}), 2);
  EXPECT_EQ(run({"sim", kRolls, "--fps", "zero"}), 2);
}

}  // namespace
}  // namespace qt
