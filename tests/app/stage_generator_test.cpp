// The stage generator on a seed: the same seed writes the same stages, every stage it writes
// passes `check` with its stored solution, and bad options are refused.
#include "app/stage_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/check_command.h"
#include "app/generate_command.h"
#include "app/stage_analysis.h"

namespace qt {
namespace {

// The accepted base that the tests vary, small enough to search quickly: a 4 x 6 board has 24
// cells, of which 16 are floor. Ghosts, keys and prohibited cells stay at their defaults, which
// the refusal cases for worlds 3 to 5 rely on.
GeneratorOptions Small(uint64_t seed) {
  GeneratorOptions o;
  o.seed = seed;
  o.boards = 600;
  o.restart = 150;
  o.keep = 3;
  o.width = 4;
  o.depth = 6;
  o.floor = 16;
  o.walls = 2;
  o.unions = 2;
  o.world = 2;
  o.minMoves = 6;
  return o;
}

// Reduces a run to its stage texts in ranked order, so comparing two runs checks both the content
// and the ranking.
std::vector<std::string> Texts(const GeneratorRun& run) {
  std::vector<std::string> out;
  for (const GeneratedStage& g : run.best) out.push_back(g.text);
  return out;
}

TEST(StageGenerator, TheSameSeedMakesTheSameStagesAndEachPassesCheck) {
  GeneratorRun first = Generate(Small(7));
  ASSERT_FALSE(first.best.empty());
  // The board budget is spent in full, even though only three stages at most are kept.
  EXPECT_EQ(first.boardsSolved, 600);
  EXPECT_EQ(Texts(Generate(Small(7))), Texts(first));
  EXPECT_NE(Texts(Generate(Small(8))), Texts(first)) << "another seed gives other stages";
  for (size_t i = 1; i < first.best.size(); ++i)
    EXPECT_GE(first.best[i - 1].score, first.best[i].score) << "best first";
  for (const GeneratedStage& g : first.best) {
    SCOPED_TRACE(g.text);
    // Stage 12 belongs to world 2, as `o.world` asks. Stage 11 would not do, because the first
    // stage of a world must also carry its tutorial.
    EXPECT_EQ(CheckStageText("12", g.text, "generated.stage").verdict, "ok");
    StageReport r = AnalyseStageText(g.text, "generated.stage", 12);
    // The par written into the text, the solver's minimum on reading it back and the generator's
    // own count must all agree.
    EXPECT_EQ(r.stage.par, g.moves);
    EXPECT_EQ(r.solved.moves, g.moves);
    EXPECT_TRUE(r.line.cleared);
    EXPECT_EQ(r.line.overlaps, 0);
    EXPECT_GT(r.line.joins, 0) << "world 2 asks for a join";
    EXPECT_GT(r.explored.traps, 0) << "and a trap beside the line";
    EXPECT_GE(g.moves, 6);
    EXPECT_LE(r.board.floorCells, 16) << "tidying only takes floor away";
    EXPECT_EQ(r.board.floating, 0);
  }
}

TEST(StageGenerator, TheCommandWritesStagesThatCheckPasses) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("quarterturn_generate_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Stage files left from an earlier run would be checked along with the new ones.
  std::filesystem::remove_all(dir);
  std::string out = dir.string();
  std::vector<std::string> args{"generate", "--seed",  "3", "--boards", "400", "--keep",
                                "2",        "--width", "4", "--depth",  "6",   "--floor",
                                "14",       "--walls", "2", "--out",    out,   "--quiet"};
  // The pointers refer into the strings of `args`, so that vector must stay unchanged and alive
  // until the command returns.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  int code = GenerateCommand(static_cast<int>(argv.size()), argv.data());
  // Ends the capture before the assertion below, which may leave the test and would otherwise
  // leave stdout captured.
  std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0) << printed;
  // Searching backwards from position 0 can match only at the very start, so this is a "starts
  // with" test.
  EXPECT_EQ(printed.rfind("boards 400 ", 0), 0u) << printed;
  EXPECT_TRUE(std::filesystem::exists(dir / "01.stage"));

  // A writable array, because a string literal does not convert to the `char*` that argv holds.
  char check[] = "check";
  std::vector<char*> checkArgv{check, out.data()};
  ::testing::internal::CaptureStdout();
  int verdict = CheckCommand(2, checkArgv.data());
  std::string rows = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(verdict, 0) << rows;
  std::filesystem::remove_all(dir);
}

TEST(StageGenerator, OptionsThatCannotMakeABoardAreRefused) {
  // Each case spoils one field of options that are otherwise accepted, so the refusal comes from
  // that field: 25 floor cells do not fit on 4 x 6 = 24, and 20 walls exceed the 16 floor cells.
  // Lambdas without captures convert to the plain function pointer.
  struct Case {
    const char* name;
    void (*change)(GeneratorOptions&);
  } cases[] = {
      {"too wide", [](GeneratorOptions& o) { o.width = 10; }},
      {"too deep", [](GeneratorOptions& o) { o.depth = 17; }},
      {"more floor than board", [](GeneratorOptions& o) { o.floor = 25; }},
      {"more blocks than floor", [](GeneratorOptions& o) { o.walls = 20; }},
      {"ghost world without ghosts", [](GeneratorOptions& o) { o.world = 3; }},
      {"key world without a key", [](GeneratorOptions& o) { o.world = 4; }},
      {"prohibited world without cells", [](GeneratorOptions& o) { o.world = 5; }},
  };
  // The unchanged base must be accepted, or the refusals below would prove nothing. An empty
  // string means accepted.
  EXPECT_EQ(CheckGeneratorOptions(Small(1)), "");
  for (const Case& c : cases) {
    GeneratorOptions o = Small(1);
    c.change(o);
    EXPECT_NE(CheckGeneratorOptions(o), "") << c.name;
  }
  std::string help = "--help";
  std::string name = "generate";
  std::vector<char*> argv{name.data(), help.data()};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(GenerateCommand(2, argv.data()), 0);
  std::string text = ::testing::internal::GetCapturedStdout();
  for (const char* option :
       {"--seed",      "--boards",     "--restart",     "--keep",       "--out",    "--width",
        "--depth",     "--floor",      "--walls",       "--high-walls", "--unions", "--ghosts",
        "--keys",      "--prohibited", "--start-cubes", "--goal-layer", "--world",  "--min-moves",
        "--max-moves", "--max-states", "--no-tidy",     "--quiet"})
    EXPECT_NE(text.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace qt
