#include "app/check_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "puzzle/stage.h"

namespace qt {
namespace {

// A straight strip: two forward rolls bring the cube in front of the goal.
std::string Strip(const std::string& settings, const std::string& goalRow = "G") {
  return settings +
         "\n[[layer]]\ny = -1\nmap = \"\"\"\n.\n#\n#\n#\n\"\"\"\n"
         "[[layer]]\ny = 0\nmap = \"\"\"\n" +
         goalRow + "\n.\n.\nP\n\"\"\"\n";
}

struct VerdictCase {
  const char* name;
  std::string text;
  const char* verdict;  // or its start, for rejections
  const char* optimal;
};

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, FirstReasonTheStageFails) {
  const VerdictCase& c = GetParam();
  StageVerdict v = CheckStageText("07", c.text, "stages/07.stage", {1000});
  EXPECT_EQ(v.stage, "07");
  EXPECT_EQ(v.verdict.rfind(c.verdict, 0), 0u) << v.verdict;
  EXPECT_EQ(v.optimal, c.optimal);
}

INSTANTIATE_TEST_SUITE_P(
    Check, Verdicts,
    ::testing::Values(
        VerdictCase{"Ok", Strip("par = 2\nsolution = \"FF\"\ntutorial = \"basics\""), "ok", "2"},
        VerdictCase{"ParAboveOptimalIsFine", Strip("par = 5"), "ok", "2"},
        VerdictCase{"Rejected", Strip("par = 2\ncolour = 3"), "rejected: stages/07.stage:2:", "-"},
        VerdictCase{"NoGoal", Strip("par = 2", "."), "no-goal", "-"},
        VerdictCase{"KeyMissing", Strip("par = 2\nneeds_key = true"), "key-missing", "-"},
        VerdictCase{"UnknownTutorial", Strip("par = 2\ntutorial = \"nope\""), "unknown-tutorial",
                    "2"},
        VerdictCase{"ParBelowOptimal", Strip("par = 1"), "par-below-optimal", "2"},
        VerdictCase{"SolutionFails", Strip("par = 2\nsolution = \"FB\""), "solution-fails", "2"},
        // The goal behind a wall cannot be faced.
        VerdictCase{"Unsolvable",
                    "par = 2\n[[layer]]\ny = -1\nmap = \"\"\"\n###\n###\n\"\"\"\n"
                    "[[layer]]\ny = 0\nmap = \"\"\"\n..G\nP.#\n\"\"\"\n",
                    "unsolvable", "-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Check, UndecidedWhenTheSearchHitsItsBound) {
  StageVerdict v = CheckStageText("01", Strip("par = 2"), "01.stage", {1});
  EXPECT_EQ(v.verdict, "undecided");
  EXPECT_EQ(v.states, "1");
}

// A wide open floor strewn with loose cubes whose goal nothing can face: millions of states.
std::string Sprawl() {
  std::string floor, ground;
  for (int z = 0; z < 24; ++z) {
    for (int x = 0; x < 24; ++x) {
      floor += '#';
      ground += z == 0 && x == 0            ? 'G'
                : z == 23 && x == 23        ? 'P'
                : (x * 7 + z * 3) % 11 == 0 ? 'u'
                                            : '.';
    }
    floor += '\n';
    ground += '\n';
  }
  return "par = 9\n[[layer]]\ny = -1\nmap = \"\"\"\n" + floor +
         "\"\"\"\n[[layer]]\ny = 0\nmap = \"\"\"\n" + ground + "\"\"\"\n";
}

TEST(Check, UndecidedWhenTheSearchRunsOutOfTime) {
  StageVerdict v = CheckStageText("01", Sprawl(), "01.stage", {INT64_MAX, 0.05});
  EXPECT_EQ(v.verdict, "undecided");
  EXPECT_NE(v.states, "-");
}

class CheckFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() /
        ("quarterturn_check_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }
  int Run(std::string& out) {
    std::string folder = dir_.string();
    char name[] = "check";
    std::vector<char*> argv{name, folder.data()};
    ::testing::internal::CaptureStdout();
    int code = CheckCommand(2, argv.data());
    out = ::testing::internal::GetCapturedStdout();
    return code;
  }
  std::filesystem::path dir_;
};

TEST_F(CheckFolder, OneRowPerStageFileInOrderAndTheExitCode) {
  Write("02.stage", Strip("par = 1"));
  Write("01.stage", Strip("par = 2"));
  Write("notes.txt", "not a stage");
  Write("3.stage", "not a stage either: the name has one digit");
  std::string out;
  EXPECT_EQ(Run(out), 1);
  EXPECT_EQ(out,
            "stage par optimal states verdict\n"
            "01 2 2 2 ok\n"
            "02 1 2 2 par-below-optimal\n");
  std::filesystem::remove(dir_ / "02.stage");
  EXPECT_EQ(Run(out), 0);
}

TEST_F(CheckFolder, RowsComeInStageOrderWhateverOrderTheStagesFinishIn) {
  // Stages judged side by side finish out of order: the first takes a hundred thousand states
  // to find unsolvable, the quick ones after it are done long before.
  Write("01.stage",
        "par = 9\n[[layer]]\ny = -1\nmap = \"\"\"\n######\n######\n######\n######\n######\n"
        "######\n\"\"\"\n[[layer]]\ny = 0\nmap = \"\"\"\n..u..P\n......\n...u..\n......\n......\n"
        "G....u\n\"\"\"\n");
  std::string expected = "stage par optimal states verdict\n01 9 - 119039 unsolvable\n";
  for (int n = 2; n <= 12; ++n) {
    std::string number = (n < 10 ? "0" : "") + std::to_string(n);
    Write(number + ".stage", Strip("par = " + std::to_string(n)));
    expected += number + " " + std::to_string(n) + " 2 2 ok\n";
  }
  std::string out;
  EXPECT_EQ(Run(out), 1);
  EXPECT_EQ(out, expected);
}

TEST_F(CheckFolder, AFolderThatCannotBeReadExitsWithTwo) {
  std::filesystem::remove_all(dir_);
  std::string out;
  EXPECT_EQ(Run(out), 2);
  EXPECT_EQ(out, "");
}

TEST_F(CheckFolder, AFolderWithoutStageFilesIsAnError) {
  Write("notes.txt", "not a stage");
  std::string out;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(out), 2);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("holds no stage files"), std::string::npos) << err;
}

// Every entry named like a stage gets a row: what cannot be read is rejected in the
// FILE:LINE:COL: shape instead of vanishing from the list. A file past the size limit is
// refused after reading one byte more than the limit: this one is 3 GB (sparse, so it costs
// the disk nothing), which a whole read would take into memory. A FIFO is never opened (the
// run would wait for a writer).
TEST_F(CheckFolder, EntriesThatCannotBeReadAreRowsWithAVerdict) {
  namespace fs = std::filesystem;
  Write("01.stage", Strip("par = 2"));
  fs::create_directory(dir_ / "02.stage");
  fs::create_symlink(dir_ / "gone", dir_ / "03.stage");
  {
    std::ofstream huge(dir_ / "04.stage", std::ios::binary);
    huge.seekp(3'000'000'000LL);
    huge.put('x');
  }
  std::string limit(puzzle::kMaxStageFileBytes + 1, ' ');
  Write("05.stage", limit);
  Write("06.stage",
        Strip("par = 2").append(puzzle::kMaxStageFileBytes - Strip("par = 2").size(), '\n'));
  ASSERT_EQ(mkfifo((dir_ / "07.stage").c_str(), 0600), 0);
  std::string out;
  EXPECT_EQ(Run(out), 1);
  const std::string d = dir_.string() + "/";
  EXPECT_EQ(out,
            "stage par optimal states verdict\n"
            "01 2 2 2 ok\n"
            "02 - - - rejected: " +
                d +
                "02.stage:1:1: a folder, not a file\n"
                "03 - - - rejected: " +
                d +
                "03.stage:1:1: a link to nothing\n"
                "04 - - - rejected: " +
                d +
                "04.stage:1:1: file is larger than 1 MiB\n"
                "05 - - - rejected: " +
                d +
                "05.stage:1:1: file is larger than 1 MiB\n"
                "06 2 2 2 ok\n"
                "07 - - - rejected: " +
                d + "07.stage:1:1: not a regular file\n");
}

}  // namespace
}  // namespace qt
