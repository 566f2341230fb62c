// The solver on generated stages of growing size, and the work of `check` over fifty stages.
// Figures to watch: "states/s" (states expanded per second, one core; aim for a million or
// more), "bytes/state" (the visited set's memory per state; aim for 64 or less) and, for the
// fifty stages, the time per run (aim for under ten seconds).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "puzzle/model.h"
#include "puzzle/solver.h"
#include "puzzle/stage.h"

namespace qt::puzzle {
namespace {

// An n x n floor with a few holes, walls and loose cubes, the piece in one corner and the goal
// in the far one; layer 1 holds a few more loose cubes.
std::string StageText(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  std::string floor, ground, above;
  for (int row = 0; row < n; ++row) {
    for (int x = 0; x < n; ++x) {
      bool corner = (row == 0 && x == n - 1) || (row == n - 1 && x == 0);
      floor += !corner && chance(0.08) ? '.' : '#';
      char c = '.';
      if (row == n - 1 && x == 0)
        c = 'P';
      else if (row == 0 && x == n - 1)
        c = 'G';
      else if (chance(0.06))
        c = '#';
      else if (chance(0.03))
        c = 'u';
      ground += c;
      above += chance(0.02) ? 'u' : '.';
    }
    floor += '\n';
    ground += '\n';
    above += '\n';
  }
  auto layer = [](int y, const std::string& map) {
    return "[[layer]]\ny = " + std::to_string(y) + "\nmap = \"\"\"\n" + map + "\"\"\"\n";
  };
  return "par = 999\n" + layer(-1, floor) + layer(0, ground) + layer(1, above);
}

Stage MakeStage(int n, uint32_t seed) {
  StageResult r = ParseStage(StageText(n, seed), "bench.stage");
  return r ? *r.stage : Stage{};
}

// Large open boards can hold more states than a benchmark should wait for.
constexpr int64_t kMaxStates = 2'000'000;

void BM_Solve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Stage stage = MakeStage(n, 7);
  Model model(stage);
  SolveResult last;
  int64_t states = 0;
  for (auto _ : state) {
    last = Solve(model, {kMaxStates});
    states += last.states;
    benchmark::DoNotOptimize(last.moves);
  }
  state.counters["states"] = static_cast<double>(last.states);
  state.counters["moves"] = last.moves;  // -1: unsolvable, or undecided at the bound
  state.counters["states/s"] =
      benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
  state.counters["bytes/state"] =
      static_cast<double>(last.bytes) / static_cast<double>(last.states);
}
BENCHMARK(BM_Solve)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Arg(32)->Unit(
    benchmark::kMillisecond);

// What `check` does for each stage of a folder: parse, solve, replay the known solution.
void BM_CheckFiftyStages(benchmark::State& state) {
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < 50; ++i)
    texts.push_back(StageText(6 + static_cast<int>(i % 7), 100 + i));
  int64_t states = 0;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      StageResult parsed = ParseStage(text, "bench.stage");
      Model model(*parsed.stage);
      SolveResult solved = Solve(model);
      states += solved.states;
      if (solved.status == Solvability::Solvable)
        benchmark::DoNotOptimize(model.Run(solved.solution).cleared);
    }
  }
  state.counters["states"] = static_cast<double>(states) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CheckFiftyStages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qt::puzzle

BENCHMARK_MAIN();
