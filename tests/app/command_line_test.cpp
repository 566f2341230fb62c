// Every subcommand's command line, good and bad: a usage error is one line on standard error
// and exit 2 with nothing on standard output; --help prints the usage and exits 0 wherever it
// stands; numbers are read whole and held to their ranges.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/check_command.h"
#include "app/headless_demo.h"
#include "app/model_command.h"
#include "app/play_command.h"
#include "app/sim_command.h"
#include "app/solve_command.h"
#include "app/sounds_command.h"

namespace qt {
namespace {

// Joined from adjacent string literals at compile time, so QT_FIXTURES_DIR has to expand to a
// quoted literal.
const std::string kStage = QT_FIXTURES_DIR "/stages/sim_rolls.stage";

// What one in-process run of a subcommand left behind. The status starts at -1, which matches
// neither exit code the tests expect.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Calls a subcommand as a plain function with both standard streams redirected into strings. Here
// args[0] is the subcommand's name, not the program's. The arguments come by value because the
// commands take char**: the copy gives them writable, null-terminated text that lives until the
// call returns. Unlike main's argv, this one has no null pointer after the last element, so a
// command run here has to stop at argc.
Outcome RunCommand(int (*command)(int, char**), std::vector<std::string> args) {
  std::vector<char*> argv;
  // The loop variable must be a reference: a.data() then points into args itself, while a copy
  // would leave a dangling pointer after each turn. args must not change from here on.
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Outcome o;
  o.status = command(static_cast<int>(argv.size()), argv.data());
  // Fetching the text also ends the capture. Both streams must be fetched on each run, since gtest
  // aborts when a capture starts while another on the same stream is still open.
  o.out = ::testing::internal::GetCapturedStdout();
  o.err = ::testing::internal::GetCapturedStderr();
  return o;
}

struct UsageCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the list and hold
  // only letters, digits and underscores.
  const char* name;
  int (*command)(int, char**);
  // The first element is the subcommand's name. It must be present, because the test builds the
  // expected message prefix from args[0].
  std::vector<std::string> args;
  const char* error;  // what the one line on standard error holds
};

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, OneLineOnStandardErrorAndExitTwo) {
  const UsageCase& c = GetParam();
  Outcome o = RunCommand(c.command, c.args);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  // This has to stop the test. On empty text, find returns npos and size() - 1 wraps round to the
  // same value, so the one-line check below would pass with nothing printed.
  ASSERT_FALSE(o.err.empty());
  // The first newline must also be the last character, which rules out both a second line and a
  // missing line end.
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
  // rfind with position 0 can match only at the very start, so this is a prefix test: for args[0]
  // "sim" the text must begin with "quarterturn sim: ".
  EXPECT_EQ(o.err.rfind("quarterturn " + c.args[0] + ": ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
}

// Several values are picked to slip past a careless reader. 4294967297 is 2^32 + 1 and would
// become stage 1 if cut to 32 bits before the range check; 99999999999999999999 does not fit in 64
// bits at all; 2000000000 fits an int, so only the flag's own limit can reject it. In the last
// case a raw newline would fail the one-line check, hence the expected \x0a in the echo. The
// lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Commands, UsageErrors,
    ::testing::Values(
        UsageCase{"SimStageNumberBeyondTheGame",
                  SimCommand,
                  {"sim", kStage, "--stage-number", "2147483647"},
                  "from 1 to 50"},
        UsageCase{"SimStageNumberZero",
                  SimCommand,
                  {"sim", kStage, "--stage-number", "0"},
                  "from 1 to 50"},
        UsageCase{"SimStageNumberFraction",
                  SimCommand,
                  {"sim", kStage, "--stage-number", "2.5"},
                  "a whole number"},
        UsageCase{"SimFpsNotANumber",
                  SimCommand,
                  {"sim", kStage, "--fps", "nan"},
                  "--fps takes a number from 1 to 1000"},
        UsageCase{"SimFpsTooHigh", SimCommand, {"sim", kStage, "--fps", "1e4"}, "--fps"},
        UsageCase{"SimBadSwipe", SimCommand, {"sim", kStage, "--swipes", "FQ"}, "'FQ'"},
        UsageCase{"SimMissingFile", SimCommand, {"sim"}, "missing STAGE_FILE"},
        UsageCase{
            "SimValueMissing", SimCommand, {"sim", kStage, "--swipes"}, "--swipes needs a value"},
        UsageCase{"SimUnknownFlag",
                  SimCommand,
                  {"sim", kStage, "--speed", "2"},
                  "unknown flag '--speed'"},
        UsageCase{"SimSecondFile", SimCommand, {"sim", kStage, kStage}, "unexpected argument"},
        UsageCase{"ModelFpsZero", ModelCommand, {"model", kStage, "--fps", "0"}, "--fps"},
        UsageCase{"ModelBadSwipe", ModelCommand, {"model", kStage, "--swipes", "fb"}, "'fb'"},
        UsageCase{"SolveMaxStatesOverflow",
                  SolveCommand,
                  {"solve", kStage, "--max-states", "99999999999999999999"},
                  "from 1 to 2000000000"},
        UsageCase{"SolveMaxStatesSign",
                  SolveCommand,
                  {"solve", kStage, "--max-states", "+5"},
                  "--max-states"},
        UsageCase{"CheckTwoFolders", CheckCommand, {"check", "a", "b"}, "unexpected argument 'b'"},
        UsageCase{"CheckFlag", CheckCommand, {"check", "--fast"}, "unknown flag"},
        UsageCase{"SoundsNoFolder", SoundsCommand, {"sounds"}, "missing DIR"},
        UsageCase{"DemoFlag", DemoCommand, {"demo", "--rolls", "3"}, "unknown flag"},
        UsageCase{"PlayStageWraps",
                  PlayCommand,
                  {"play", "--stage", "4294967297"},
                  "--stage takes a whole number from 1 to 50, not '4294967297'"},
        UsageCase{"PlayStageTrailingLetters", PlayCommand, {"play", "--stage", "1abc"}, "'1abc'"},
        UsageCase{"PlayStageBlank", PlayCommand, {"play", "--stage", " 3"}, "' 3'"},
        UsageCase{"PlaySizeNegative", PlayCommand, {"play", "--size", "-5x-5"}, "--size takes WxH"},
        UsageCase{"PlaySizeHuge", PlayCommand, {"play", "--size", "100000x100"}, "--size"},
        UsageCase{"PlaySizeOneSide", PlayCommand, {"play", "--size", "540"}, "--size"},
        UsageCase{"PlayScreenshotWithoutPath",
                  PlayCommand,
                  {"play", "--screenshot", "30:"},
                  "--screenshot takes FRAME:PATH"},
        UsageCase{"PlayScreenshotFrameZero",
                  PlayCommand,
                  {"play", "--screenshot", "0:a.png"},
                  "--screenshot"},
        UsageCase{"PlayFramesNegative", PlayCommand, {"play", "--frames", "-1"}, "--frames"},
        UsageCase{"PlayBenchTooLong",
                  PlayCommand,
                  {"play", "--bench-frames", "2000000000"},
                  "--bench-frames"},
        UsageCase{"PlayDebugTakesNoValue",
                  PlayCommand,
                  {"play", "--debug", "yes"},
                  "unexpected argument 'yes'"},
        // An echoed argument cannot break the line.
        UsageCase{
            "ControlBytesEscaped", PlayCommand, {"play", "--stage", "1\n2\x1b"}, "'1\\x0a2\\x1b'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, HelpOnEveryCommandPrintsItsUsageAndExitsZero) {
  struct Case {
    int (*command)(int, char**);
    std::vector<std::string> args;
  };
  // In the second case --help stands where --stage-number expects its number, and the last one
  // puts it after a complete flag and value; both must still win over running the command.
  const std::vector<Case> cases = {
      {SimCommand, {"sim", "--help"}},
      {SimCommand, {"sim", kStage, "--stage-number", "--help"}},  // even where a value goes
      {ModelCommand, {"model", "--help"}},
      {SolveCommand, {"solve", "-h"}},
      {CheckCommand, {"check", "--help"}},
      {SoundsCommand, {"sounds", "--help"}},
      {DemoCommand, {"demo", "--help"}},
      {PlayCommand, {"play", "--help"}},
      {PlayCommand, {"play", "--stage", "3", "--help"}},
  };
  for (const Case& c : cases) {
    Outcome o = RunCommand(c.command, c.args);
    EXPECT_EQ(o.status, 0) << c.args[0] << ": " << o.err;
    EXPECT_EQ(o.err, "") << c.args[0];
    EXPECT_EQ(o.out.rfind("usage: quarterturn " + c.args[0], 0), 0u) << o.out;
    // The usage text has to list the help flag itself, even when the command was asked with -h.
    EXPECT_NE(o.out.find("--help"), std::string::npos) << o.out;
  }
}

// Calls the option reader directly instead of PlayCommand, so the parsed fields can be inspected.
// The list gives --screenshot twice, and both entries must be kept in the order given.
TEST(CommandLine, PlayReadsEveryFlagAndItsBounds) {
  std::vector<std::string> args = {
      "play",       "--stage",  "50",           "--file",         "x.stage",
      "--swipes",   "FFRB",     "--screenshot", "30:a.png",       "--screenshot",
      "60:b:c.png", "--frames", "1000000000",   "--size",         "1x8192",
      "--debug",    "--prefs",  "/tmp/p",       "--bench-frames", "1000000"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  PlayOptions o;
  // Starts at a value other than 0, so the check below proves that the reader set it.
  int status = -1;
  ASSERT_TRUE(ReadPlayOptions(static_cast<int>(argv.size()), argv.data(), o, status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(o.stage, 50);
  EXPECT_EQ(o.stageFile, "x.stage");
  EXPECT_EQ(o.swipes, "FFRB");
  // Stops the test on a wrong count, since the lines below index both elements.
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].frame, 30);
  EXPECT_EQ(o.screenshots[0].path, "a.png");
  EXPECT_EQ(o.screenshots[1].frame, 60);
  // Only the first colon separates frame from path: "60:b:c.png" gives frame 60 and path
  // "b:c.png".
  EXPECT_EQ(o.screenshots[1].path, "b:c.png") << "the path may hold a colon";
  EXPECT_EQ(o.frames, 1'000'000'000);
  EXPECT_EQ(o.width, 1);
  EXPECT_EQ(o.height, 8192);
  EXPECT_TRUE(o.debugView);
  EXPECT_EQ(o.prefsDirectory, "/tmp/p");
  EXPECT_EQ(o.benchFrames, 1'000'000);
}

TEST(CommandLine, GoodInputsRun) {
  struct Case {
    int (*command)(int, char**);
    std::vector<std::string> args;
    // The expected prefixes run on to the comma after the value, so "moves":1 cannot be satisfied
    // by 10 or 12.
    const char* output;  // what standard output starts with
  };
  // Stage number 50 and 1000 fps sit on the upper ends of their accepted ranges. An empty --swipes
  // value counts as a value and gives zero moves, unlike a flag with nothing after it. With a
  // budget of a single state the solver reports null, neither true nor false.
  const std::vector<Case> cases = {
      {SimCommand,
       {"sim", kStage, "--stage-number", "50", "--fps", "30.5", "--swipes", "F"},
       "{\"moves\":1,"},
      {SimCommand, {"sim", "--swipes", "", kStage}, "{\"moves\":0,"},  // flags before the file
      {ModelCommand, {"model", kStage, "--swipes", "FR", "--fps", "1000"}, "{\"moves\":2,"},
      {SolveCommand, {"solve", kStage, "--max-states", "1"}, "{\"solvable\":null,"},
  };
  for (const Case& c : cases) {
    Outcome o = RunCommand(c.command, c.args);
    // Standard error is not compared, only added to the failure message, where it shows why a
    // command refused its input.
    EXPECT_EQ(o.out.rfind(c.output, 0), 0u) << c.args[0] << ": " << o.out << o.err;
  }
}

TEST(CommandLine, WholeAndRealNumbersAreReadEntire) {
  struct Case {
    const char* text;
    bool whole;
    bool real;
  };
  // The last row is 2^63, one more than a long long can hold, so it fails as a whole number but
  // still reads as a real one. 1e999 is beyond the largest double, about 1.8e308, and is refused
  // rather than turned into infinity. A leading plus, surrounding blanks and hex are refused by
  // both readers, although strtod would take "+3", " 3" and "0x10".
  const Case cases[] = {{"12", true, true},
                        {"-3", true, true},
                        {"0", true, true},
                        {"", false, false},
                        {"+3", false, false},
                        {"3 ", false, false},
                        {" 3", false, false},
                        {"0x10", false, false},
                        {"1.5", false, true},
                        {"1e3", false, true},
                        {"inf", false, false},
                        {"1e999", false, false},
                        {"9223372036854775808", false, true}};
  for (const Case& c : cases) {
    long long n = 0;
    double x = 0;
    // Only the returned verdict is compared here; the text is quoted in the message so that blanks
    // and the empty string show up.
    EXPECT_EQ(ReadWhole(c.text, n), c.whole) << "'" << c.text << "'";
    EXPECT_EQ(ReadReal(c.text, x), c.real) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace qt
