// The game's components (sim) and the rules model must agree on every stage and swipe string:
// random small stages and swipes, and the saved pairs that once disagreed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim_runner.h"
#include "puzzle/model.h"
#include "puzzle/solver.h"
#include "puzzle/stage.h"

namespace qt {
namespace {

// Short rolls at a low frame rate keep each sim run to a few dozen frames.
constexpr float kFps = 20;

struct Pair {
  std::string text;    // the stage file
  std::string swipes;  // F, B, L, R
};

// The keys sim and model share, as one comparable record.
struct Keys {
  int moves = 0, par = 0;
  std::vector<std::array<int, 3>> cubes;  // root first
  std::array<int, 3> up{}, forward{};
  bool goal = false, cleared = false;
  std::vector<std::array<int, 3>> markers;
  // The board's own debug lines (checks, rolls, goal and key tests, ghosts), in order.
  std::vector<std::string> log;

  friend bool operator==(const Keys&, const Keys&) = default;
};

bool IsBoardLine(const std::string& line) {
  static const char* const kLines[] = {"ありますねぇ！",
                                       "は下ないです",
                                       "（block）ないです",
                                       "<PlayerMove4>ゴール判定が呼ばれましたわ",
                                       "<PlayerMove4>:ゴールしました",
                                       "<PlayerMove4>:鍵がありませんわよ～><",
                                       "よばれた"};
  for (const char* l : kLines)
    if (line == l) return true;
  return false;
}

std::array<int, 3> ToArray(puzzle::Cell c) { return {c.x, c.y, c.z}; }

std::string Describe(const Keys& k) {
  std::ostringstream out;
  auto cells = [&](const std::vector<std::array<int, 3>>& list) {
    out << "[";
    for (const auto& c : list) out << "(" << c[0] << "," << c[1] << "," << c[2] << ")";
    out << "]";
  };
  out << "moves " << k.moves << " par " << k.par << " cubes ";
  cells(k.cubes);
  out << " up (" << k.up[0] << "," << k.up[1] << "," << k.up[2] << ") forward (" << k.forward[0]
      << "," << k.forward[1] << "," << k.forward[2] << ") goal " << k.goal << " cleared "
      << k.cleared << " markers ";
  cells(k.markers);
  out << " log";
  for (const std::string& line : k.log) out << " " << line;
  return out.str();
}

Keys SimKeys(const puzzle::Stage& stage, const std::string& swipes) {
  SimOptions options;
  options.swipes = swipes;
  options.fps = kFps;
  SimResult r = RunSim(stage, options);
  Keys k;
  k.moves = r.moves;
  k.par = r.par;
  k.cubes = r.cubes;
  k.up = r.up;
  k.forward = r.forward;
  k.goal = r.goal;
  k.cleared = r.cleared;
  k.markers = r.markers;
  for (const std::string& line : r.log)
    if (IsBoardLine(line)) k.log.push_back(line);
  return k;
}

Keys ModelKeys(const puzzle::Stage& stage, const std::string& swipes) {
  puzzle::Model model(stage, {kFps});
  puzzle::Replay r = model.Run(swipes);
  const puzzle::Orientation& o = puzzle::Orientations()[r.piece.orientation];
  Keys k;
  k.moves = r.moves;
  k.par = r.par;
  k.cubes.push_back(ToArray(r.piece.root));
  for (const puzzle::JoinedCube& c : r.piece.cubes) k.cubes.push_back(ToArray(c.cell));
  k.up = ToArray(o.up);
  k.forward = ToArray(o.forward);
  k.goal = r.goal;
  k.cleared = r.cleared;
  for (puzzle::Cell c : r.trace.markers) k.markers.push_back(ToArray(c));
  k.log = r.trace.log;
  return k;
}

// Compares the two after a prefix of the swipes (cut where `cut` says) and after all of them;
// returns the first disagreement, or an empty string.
std::string Compare(const Pair& pair, size_t cut) {
  puzzle::StageResult parsed = puzzle::ParseStage(pair.text, "generated.stage");
  if (!parsed) return "the stage does not parse: " + parsed.error;
  for (size_t length : {std::min(cut, pair.swipes.size()), pair.swipes.size()}) {
    std::string prefix = pair.swipes.substr(0, length);
    Keys sim = SimKeys(*parsed.stage, prefix);
    Keys model = ModelKeys(*parsed.stage, prefix);
    if (!(sim == model))
      return "after \"" + prefix + "\"\n  sim:   " + Describe(sim) +
             "\n  model: " + Describe(model);
  }
  return {};
}

// A small board: a floor with holes (some filled with loose cubes), walls, loose, ghost and key
// cubes, keyholes, prohibited cells and goals, now and then one or two layers above.
Pair Generate(std::mt19937& rng) {
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int width = pick(2, 6), depth = pick(2, 7);
  const bool needsKey = chance(0.3);

  auto grid = [&] {
    return std::vector<std::string>(static_cast<size_t>(depth),
                                    std::string(static_cast<size_t>(width), '.'));
  };
  std::vector<std::string> floor = grid(), ground = grid();
  for (auto& row : floor)
    for (char& c : row) c = chance(0.15) ? (chance(0.2) ? 'u' : '.') : '#';
  const char loose[] = {'u', 'u', 'u', 'g', 'k'};
  for (auto& row : ground)
    for (char& c : row) {
      if (chance(0.1))
        c = '#';
      else if (chance(0.2))
        c = loose[pick(0, 4)];
      else if (chance(0.04))
        c = 'H';
      else if (chance(0.02))
        c = 'X';
    }
  // Cubes stacked above make tall pieces; a goal up there can face their top layer.
  const char stacked[] = {'u', 'u', 'u', '#', '#', 'k', 'g', 'G'};
  const int layersAbove = chance(0.3) ? (chance(0.3) ? 2 : 1) : 0;
  std::vector<std::vector<std::string>> aboveLayers;
  for (int l = 0; l < layersAbove; ++l) {
    aboveLayers.push_back(grid());
    for (auto& row : aboveLayers.back())
      for (char& c : row) c = chance(0.15) ? stacked[pick(0, 7)] : '.';
  }
  for (int goals = pick(1, 2); goals > 0; --goals)
    ground[static_cast<size_t>(pick(0, depth - 1))][static_cast<size_t>(pick(0, width - 1))] = 'G';
  ground[static_cast<size_t>(pick(0, depth - 1))][static_cast<size_t>(pick(0, width - 1))] = 'P';

  std::ostringstream text;
  text << "par = " << pick(0, 12) << "\nmove_speed = 0.05\n";
  if (needsKey) text << "needs_key = true\n";
  auto layer = [&](int y, const std::vector<std::string>& rows) {
    text << "\n[[layer]]\ny = " << y << "\nmap = \"\"\"\n";
    for (const std::string& row : rows) text << row << "\n";
    text << "\"\"\"\n";
  };
  layer(-1, floor);
  layer(0, ground);
  for (int l = 0; l < layersAbove; ++l) layer(1 + l, aboveLayers[static_cast<size_t>(l)]);

  std::string swipes;
  const char letters[] = {'F', 'B', 'L', 'R'};
  for (int i = pick(3, 18); i > 0; --i) swipes += letters[pick(0, 3)];
  return {text.str(), swipes};
}

int EnvNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// QT_DIFF_PAIRS=N asks for more pairs, QT_DIFF_SEED=S for other ones.
TEST(Differential, RandomStagesAndSwipesAgree) {
  const int pairs = EnvNumber("QT_DIFF_PAIRS", 300);
  const int seed = EnvNumber("QT_DIFF_SEED", 1000);
  int failures = 0;
  for (int i = 0; i < pairs && failures < 5; ++i) {
    std::mt19937 rng(static_cast<uint32_t>(seed + i));
    Pair pair = Generate(rng);
    size_t cut = std::uniform_int_distribution<size_t>(0, pair.swipes.size())(rng);
    std::string diff = Compare(pair, cut);
    if (!diff.empty()) {
      ++failures;
      ADD_FAILURE() << "pair " << seed + i << ": " << diff << "\n# swipes = \"" << pair.swipes
                    << "\"\n"
                    << pair.text;
    }
  }
}

// Replaying the solver's solution in the game clears with exactly the solver's move count.
void ExpectSolutionClears(const puzzle::Stage& stage, float fps, const std::string& name) {
  puzzle::Model model(stage, {fps});
  puzzle::SolveResult solved = puzzle::Solve(model, {200000});
  if (solved.status != puzzle::Solvability::Solvable) return;
  SimOptions options;
  options.swipes = solved.solution;
  options.fps = fps;
  SimResult r = RunSim(stage, options);
  EXPECT_TRUE(r.cleared) << name << " \"" << solved.solution << "\"";
  EXPECT_EQ(r.moves, solved.moves) << name << " \"" << solved.solution << "\"";
}

TEST(Replay, SolutionsOfGeneratedStagesClearInTheGame) {
  int solvable = 0;
  for (int i = 0; i < 400 && solvable < 60; ++i) {
    std::mt19937 rng(static_cast<uint32_t>(90000 + i));
    Pair pair = Generate(rng);
    puzzle::StageResult parsed = puzzle::ParseStage(pair.text, "generated.stage");
    ASSERT_TRUE(parsed) << parsed.error;
    puzzle::SolveResult solved = puzzle::Solve(puzzle::Model(*parsed.stage, {kFps}), {200000});
    if (solved.status != puzzle::Solvability::Solvable) continue;
    ++solvable;
    ExpectSolutionClears(*parsed.stage, kFps,
                         "pair " + std::to_string(90000 + i) + "\n" + pair.text);
  }
  EXPECT_GE(solvable, 30);
}

TEST(Replay, SolutionsOfTheShippedStagesClearInTheGame) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(QT_STAGES_DIR, ec))
    if (entry.path().extension() == ".stage") files.push_back(entry.path());
  if (files.empty()) GTEST_SKIP() << "no stages in " << QT_STAGES_DIR;
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    puzzle::StageResult loaded = puzzle::LoadStageFile(file.string());
    if (!loaded) continue;  // `check` reports rejected files
    ExpectSolutionClears(*loaded.stage, 60, file.filename().string());
  }
}

// Pairs that once disagreed, kept as stage files with their swipes on the first line:
// `# swipes = "FFRB"`.
std::vector<std::filesystem::path> Fixtures() {
  std::vector<std::filesystem::path> out;
  std::filesystem::path dir = std::filesystem::path(QT_FIXTURES_DIR) / "differential";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".stage") out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

class DifferentialFixture : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(DifferentialFixture, SimAndModelAgree) {
  std::ifstream in(GetParam());
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const std::string tag = "# swipes = \"";
  ASSERT_EQ(s.rfind(tag, 0), 0u) << "the first line names the swipes";
  size_t end = s.find('"', tag.size());
  ASSERT_NE(end, std::string::npos);
  Pair pair{s, s.substr(tag.size(), end - tag.size())};
  EXPECT_EQ(Compare(pair, pair.swipes.size() / 2), "");
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DifferentialFixture);
INSTANTIATE_TEST_SUITE_P(Saved, DifferentialFixture, ::testing::ValuesIn(Fixtures()),
                         [](const auto& info) { return info.param.stem().string(); });

}  // namespace
}  // namespace qt
