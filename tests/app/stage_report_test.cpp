// The difficulty report's measures and the stage rules it judges: each rule broken by one small
// fixture, the rules over the set of fifty, and the shipped stages keeping them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/check_command.h"
#include "app/stage_analysis.h"

namespace qt {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string rather than an error, so the failure shows up in whatever uses the text.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fixture(const std::string& name) {
  return Read(std::string(QT_FIXTURES_DIR) + "/report/" + name);
}

// Changes only the first occurrence. A missing `from` fails the test, because a fixture left
// unedited by mistake would no longer show the rule its case is about.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A one-column strip of `length` cells with the goal beyond its end.
std::string Strip(int length, const std::string& settings,
                  const std::string& comment = "A straight strip.") {
  std::string under, rest = "G\n";
  // Builds both maps row by row from the goal to the start. For length 3 the upper map reads G, .,
  // ., P, and the floor map gets three cells here plus the one written in the return, so each
  // upper row has floor under it.
  for (int i = 0; i < length; ++i) {
    under += "#\n";
    rest += i + 1 == length ? "P\n" : ".\n";
  }
  return "# " + comment + "\n" + settings + "\n[[layer]]\ny = -1\nmap = \"\"\"\n#\n" + under +
         "\"\"\"\n[[layer]]\ny = 0\nmap = \"\"\"\n" + rest + "\"\"\"\n";
}

// The number matters as much as the text: it decides which world's rules the stage is judged by.
std::vector<std::string> Broken(const std::string& text, int number) {
  return BrokenStageRules(AnalyseStageText(text, "fixture.stage", number));
}

// Matches the start only, since reasons may go on with details such as a cell or a count.
bool HasReason(const std::vector<std::string>& broken, const std::string& reason) {
  return std::any_of(broken.begin(), broken.end(),
                     [&](const std::string& b) { return b.rfind(reason, 0) == 0; });
}

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += s + "; ";
  return out;
}

TEST(StageReport, MeasuresAJoiningStage) {
  // Most rule cases edit this fixture, so its figures explain theirs: with an optimum of 18, par
  // 17 is too low, 19 is one above and 21 is three above.
  StageReport r = AnalyseStageText(Fixture("joins.stage"), "joins.stage", 12);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.solved.moves, 18);
  EXPECT_TRUE(r.explored.complete);
  EXPECT_EQ(r.explored.optimal, 18) << "the explored graph agrees with the solver";
  EXPECT_EQ(r.explored.optimalSolutions, 1);
  // Dead ends and traps only have to exist here; their exact numbers are left open.
  EXPECT_GT(r.explored.deadEnds, 0);
  EXPECT_GT(r.explored.traps, 0);
  EXPECT_GE(r.explored.states, r.explored.deadEnds);
  EXPECT_EQ(r.board.floorCells, 24);
  EXPECT_EQ(r.line.overlaps, 0);
  EXPECT_EQ(r.line.joins, 2);
  EXPECT_EQ(IdeasUsed(r), "joins");
  EXPECT_EQ(BrokenStageRules(r), std::vector<std::string>{});
}

TEST(StageReport, CountsEveryOptimalSolution) {
  // Two columns side by side: the cube reaches the goal row in three forward rolls and one
  // sideways roll, in any of four orders.
  std::string open =
      "# Open.\npar = 4\n[[layer]]\ny = -1\nmap = \"\"\"\n..\n##\n##\n##\n##\n\"\"\"\n"
      "[[layer]]\ny = 0\nmap = \"\"\"\n.G\n..\n..\n..\nP.\n\"\"\"\n";
  StageReport r = AnalyseStageText(open, "open.stage", 0);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.explored.optimal, 4);
  // The four orders are FFFR, FFRF, FRFF and RFFF: one sideways roll in any of four places.
  EXPECT_EQ(r.explored.optimalSolutions, 4);
  EXPECT_EQ(r.explored.deadEnds, 0);
  ExploreOptions capped;
  // One below the true count of 4, so counting has to stop at 3 and raise the flag that tells a
  // capped count from an exact one.
  capped.solutionCap = 3;
  puzzle::Model model(r.stage);
  Exploration e = Explore(model, "FFFR", capped);
  EXPECT_EQ(e.optimalSolutions, 3);
  EXPECT_TRUE(e.solutionsCapped);
}

TEST(StageReport, AStageWhoseSolutionOverlapsABlockIsCaught) {
  StageReport r = AnalyseStageText(Fixture("overlap.stage"), "overlap.stage", 0);
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.line.cleared) << "the move checks let the roll pass";
  EXPECT_EQ(r.line.overlaps, 1);
  EXPECT_EQ(r.line.firstOverlap, "after move 1: cell (0, 1, 3)");
}

// `text` is a function so that the fixture is read and edited while the case runs, and a failed
// Replace is reported against that case rather than during the setup of the parameters.
struct RuleCase {
  const char* name;
  std::function<std::string()> text;
  int number;
  const char* reason;  // the start of the reason the rules must give
};

class StageRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(StageRules, OneBrokenRuleIsReported) {
  const RuleCase& c = GetParam();
  // The expected reason only has to be among those given, since one text can break several rules:
  // the same five-cell strip serves the cases for no join, no dead end and no trap.
  std::vector<std::string> broken = Broken(c.text(), c.number);
  EXPECT_TRUE(HasReason(broken, c.reason)) << Join(broken);
}

// Forward, back and three times forward reaches the goal in five moves where three are enough, so
// the stored line works but is not the shortest.
const std::string kNotOptimal = Strip(3, "par = 3\nsolution = \"FBFFF\"");

// Numbers 5, 12, 22, 32 and 42 place a text in worlds one to five, and 11 is the first stage of
// world two. The same edit can therefore give different reasons: par 19 is "unmentioned" at 5 but
// "differs from the optimum" at 12. The names become parts of gtest test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, StageRules,
    ::testing::Values(
        RuleCase{"Check", [] { return Replace(Fixture("joins.stage"), "par = 18", "par = 17"); },
                 12, "check: par-below-optimal"},
        RuleCase{"NoStoredSolution",
                 [] { return Replace(Fixture("joins.stage"), "solution = \"", "# was \""); }, 12,
                 "no stored solution"},
        RuleCase{"SolutionNotOptimal", [] { return kNotOptimal; }, 5,
                 "stored solution is not optimal"},
        RuleCase{"NoComment",
                 [] {
                   std::string t = Fixture("joins.stage");
                   // Drops the first line together with its newline, so the stage opens with
                   // whatever followed the comment.
                   return t.substr(t.find('\n') + 1);
                 },
                 12, "no comment on the first line"},
        RuleCase{"Placeholder",
                 [] { return Replace(Fixture("joins.stage"), "# Two", "# PLACEHOLDER: two"); }, 12,
                 "says PLACEHOLDER"},
        RuleCase{"TooWide",
                 [] { return Replace(Fixture("joins.stage"), "#####\n", "#####....#\n"); }, 12,
                 "larger than 9 x 16"},
        RuleCase{"TooDeep", [] { return Strip(17, "par = 17"); }, 5, "larger than 9 x 16"},
        RuleCase{"LayerBelowTheFloor",
                 [] {
                   // A single cell at y = -2, one below the lowest allowed layer, is enough to
                   // break the rule.
                   return Fixture("joins.stage") +
                          "\n[[layer]]\ny = -2\nmap = \"\"\"\n#\n\n\n\n\n\n\n\"\"\"\n";
                 },
                 12, "layer outside -1..3"},
        RuleCase{"Overlap", [] { return Fixture("overlap.stage"); }, 5, "overlap after move 1"},
        RuleCase{"Floating", [] { return Fixture("overlap.stage"); }, 5,
                 "floating block at (0, 1, 3)"},
        RuleCase{"RestOverAHoleUnmentioned", [] { return Fixture("hole.stage"); }, 5,
                 "rests over a hole unmentioned"},
        RuleCase{"AKeyholeIsNoHole",
                 [] { return Replace(Fixture("hole.stage"), "over the gap", "by the keyhole"); }, 5,
                 "rests over a hole unmentioned"},
        RuleCase{"TooLong", [] { return Strip(62, "par = 61"); }, 5, "more than 60 moves"},
        RuleCase{"WorldOneParTooHigh",
                 [] { return Replace(Fixture("joins.stage"), "par = 18", "par = 21"); }, 5,
                 "par not within optimum + 2"},
        RuleCase{"WorldOneParAboveUnsaid",
                 [] { return Replace(Fixture("joins.stage"), "par = 18", "par = 19"); }, 5,
                 "par above optimum unmentioned"},
        RuleCase{"ParAboveOptimumAfterWorldOne",
                 [] { return Replace(Fixture("joins.stage"), "par = 18", "par = 19"); }, 12,
                 "par differs from the optimum"},
        RuleCase{"NoJoin", [] { return Strip(5, "par = 5\nsolution = \"FFFFF\""); }, 12,
                 "joins no union cube"},
        RuleCase{"NoGhostJoined", [] { return Fixture("joins.stage"); }, 22, "joins no ghost cube"},
        RuleCase{"NoKey", [] { return Fixture("joins.stage"); }, 32, "needs no key"},
        RuleCase{"ProhibitedCellsThatDoNotMatter", [] { return Fixture("joins.stage"); }, 42,
                 "prohibited cells do not matter"},
        RuleCase{"TooMuchFloor",
                 [] {
                   // Two full rows of nine add 18 cells to the fixture's 24, which makes 42 and
                   // passes the limit of 40.
                   std::string t = Replace(Fixture("joins.stage"), "y = -1\nmap = \"\"\"\n",
                                           "y = -1\nmap = \"\"\"\n#########\n#########\n");
                   // The layer above gets two blank rows as well, so its rows still line up with
                   // the floor's.
                   return Replace(t, "y = 0\nmap = \"\"\"\n", "y = 0\nmap = \"\"\"\n\n\n");
                 },
                 12, "more than 40 floor cells"},
        RuleCase{"NoDeadEnd", [] { return Strip(5, "par = 5\nsolution = \"FFFFF\""); }, 12,
                 "no dead end"},
        RuleCase{"NoTrapBesideTheLine", [] { return Strip(5, "par = 5\nsolution = \"FFFFF\""); },
                 12, "no trap beside the line"},
        RuleCase{"FirstStageOfAWorldWithoutItsOverlay", [] { return Fixture("joins.stage"); }, 11,
                 "tutorial is not \"union\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the cases above: the same fixtures, rightly numbered or worded, give no
// reason at all, so a reason found there comes from the edit or the number. For the hole fixture a
// single word decides: "hole" in the comment is enough, while "keyhole" is not.
TEST(StageRules, TheFixturesKeepTheRulesTheyAreNotAbout) {
  EXPECT_EQ(Broken(Fixture("joins.stage"), 12), std::vector<std::string>{});
  EXPECT_EQ(Broken(Replace(Fixture("hole.stage"), "gap", "hole"), 5), std::vector<std::string>{})
      << "a rest over a hole that the comment owns up to is allowed";
  // The optimum is 5, so par 6 lies within the allowed two above it, and the comment mentions par.
  EXPECT_EQ(
      Broken(Strip(5, "par = 6\nsolution = \"FFFFF\"", "Straight on; par allows one more."), 5),
      std::vector<std::string>{})
      << "world one may lift par above the optimum when the comment says so";
}

// Fills in only the number, the status and the move count, so the set rules can be tried on chosen
// figures without solving any stage.
StageReport Solved(int number, int moves) {
  StageReport r;
  r.number = number;
  r.solved.status = puzzle::Solvability::Solvable;
  r.solved.moves = moves;
  return r;
}

// Fifty stages whose worlds' medians are 12, 18, 22, 26 and 31, with five of 40 moves.
std::vector<StageReport> GoodSet() {
  std::vector<StageReport> set;
  const int medians[] = {12, 18, 22, 26, 31};
  for (int n = 1; n <= 50; ++n) {
    // Worlds count from zero here: stages 1 to 10 give 0 and stages 41 to 50 give 4. The condition
    // below therefore makes stages 40 and 50 the long ones.
    int world = (n - 1) / 10;
    set.push_back(Solved(n, n % 10 == 0 && world >= 3 ? 40 : medians[world]));
  }
  // Adds three more long stages, for five in all. World three then holds seven stages of 22 and
  // three of 40, which leaves its median at 22.
  for (int n : {30, 29, 28}) set[static_cast<size_t>(n - 1)].solved.moves = 40;
  return set;
}

// `change` edits a set that keeps every rule, so a case states only what it spoils.
struct SetCase {
  const char* name;
  std::function<void(std::vector<StageReport>&)> change;
  const char* reason;  // "" when the set keeps every rule
};

class SetRules : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetRules, WorldsRiseAndSomeStagesAreLong) {
  std::vector<StageReport> set = GoodSet();
  GetParam().change(set);
  std::vector<std::string> broken = BrokenSetRules(set);
  // An empty reason is the control case and asks for no broken rule at all; searching for it as a
  // prefix would match any reason.
  if (std::string(GetParam().reason).empty()) {
    EXPECT_EQ(broken, std::vector<std::string>{});
  } else {
    EXPECT_TRUE(HasReason(broken, GetParam().reason)) << Join(broken);
  }
}

// In the last case s[29] is stage 30: its moves fall from 40 to 34, one short of the 35 that
// counts as long, and four long stages remain.
INSTANTIATE_TEST_SUITE_P(
    Sets, SetRules,
    ::testing::Values(SetCase{"Good", [](std::vector<StageReport>&) {}, ""},
                      SetCase{"LowMedian",
                              [](std::vector<StageReport>& s) {
                                // All ten stages of world two at 15 give a median of 15. That is
                                // still above world one's 12, so the worlds keep rising and only
                                // the minimum of 16 is missed.
                                for (int n = 11; n <= 20; ++n)
                                  s[static_cast<size_t>(n - 1)].solved.moves = 15;
                              },
                              "world 2: median 15.0 below 16"},
                      SetCase{"NotRising",
                              [](std::vector<StageReport>& s) {
                                // With world four at 32 throughout, world five's 31 no longer
                                // rises. Stage 40 loses its 40 moves as well, so the set also
                                // falls to four long stages, which the prefix search tolerates.
                                for (int n = 31; n <= 40; ++n)
                                  s[static_cast<size_t>(n - 1)].solved.moves = 32;
                              },
                              "world 5: median 31.0 not above the world before"},
                      SetCase{"TooFewLongStages",
                              [](std::vector<StageReport>& s) { s[29].solved.moves = 34; },
                              "only 4 stages need 35 to 60 moves"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetRules, AreNotJudgedOnPartOfTheSet) {
  std::vector<StageReport> set = GoodSet();
  set.pop_back();
  // Three moves everywhere would break the medians and the count of long stages, so an empty
  // result shows that 49 reports are not judged at all.
  for (StageReport& r : set) r.solved.moves = 3;
  EXPECT_EQ(BrokenSetRules(set), std::vector<std::string>{});
}

// The shipped stages: every one passes `check` and keeps every stage rule, and the fifty keep
// the set's rules.
TEST(ShippedStages, PassCheckAndKeepEveryRule) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(QT_STAGES_DIR))
    if (entry.path().extension() == ".stage") files.push_back(entry.path());
  // Directory iteration has no fixed order. The names begin with two-digit numbers, so sorting by
  // path puts the stages in order from the first to the fiftieth.
  std::sort(files.begin(), files.end());
  // Must stop the test here, because the set rules report nothing for an incomplete set and the
  // last check would then pass without judging anything.
  ASSERT_EQ(files.size(), 50u);
  std::vector<StageReport> reports;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::string text = Read(file.string());
    // The first two characters of the file name are the stage number, kept as text for the check
    // and converted for the analysis.
    std::string number = file.filename().string().substr(0, 2);
    EXPECT_EQ(CheckStageText(number, text, file.string()).verdict, "ok");
    reports.push_back(AnalyseStageText(text, file.string(), std::stoi(number)));
    // Expectations rather than assertions, so one failing stage does not hide the others and the
    // set is still judged with all its reports.
    EXPECT_EQ(BrokenStageRules(reports.back()), std::vector<std::string>{});
  }
  EXPECT_EQ(BrokenSetRules(reports), std::vector<std::string>{});
}

}  // namespace
}  // namespace qt
