// The solver on generated stages of growing size, and the work of `check` over fifty stages.
// Figures to watch: "states/s" (states visited per second, one core; aim for 2 million or more
// natively, 1 million in the web build), "bytes/state" (the visited set's memory per state; aim
// for 64 or less) and, for the fifty stages, the time per run (aim for under ten seconds).
//
// Natively it runs on Google Benchmark. The web build has no Google Benchmark: there
// (QT_PLAIN_BENCH) a plain timing loop runs the same boards and prints the same figures;
// `node build/web/bench/solver_bench.js`.
#ifndef QT_PLAIN_BENCH
#include <benchmark/benchmark.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// What every board should reach: states visited per second on one core (natively; the web
// build aims for kTargetWebRate) and the visited set's memory per state.
[[maybe_unused]] constexpr double kTargetRate = 2e6;  // read by the native reporter only
constexpr double kTargetWebRate = 1e6;
constexpr double kTargetBytes = 64;

// Large open boards can hold more states than a benchmark should wait for.
constexpr int64_t kMaxStates = 2'000'000;

constexpr int kBoardSizes[] = {4, 8, 12, 16, 24, 32};

// Each board is timed this many times over, each time for at least half a second, and judged on
// the median: a big board's solve takes about a second, and one solve alone swings with the
// machine's load.
constexpr int kRepetitions = 3;

// Fifty stages of the sizes `check` meets.
std::vector<std::string> FiftyStageTexts() {
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < 50; ++i)
    texts.push_back(StageText(6 + static_cast<int>(i % 7), 100 + i));
  return texts;
}

#ifdef QT_PLAIN_BENCH

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One repetition of a board, as Google Benchmark times it: solves until half a second has gone
// by.
struct Timed {
  double seconds = 0;
  int runs = 0;
  double rate = 0;  // states per second
};

Timed TimeSolves(const Model& model, SolveResult& last) {
  Timed t;
  int64_t states = 0;
  const Clock::time_point start = Clock::now();
  do {
    last = Solve(model, {kMaxStates});
    states += last.states;
    ++t.runs;
  } while (SecondsSince(start) < 0.5);
  t.seconds = SecondsSince(start);
  t.rate = static_cast<double>(states) / t.seconds;
  return t;
}

int RunPlain() {
  std::printf("%-22s %10s %8s %12s %12s %8s  %s\n", "board", "ms/solve", "moves", "states",
              "states/s", "B/state", "targets");
  double slowest = 0;
  double worstBytes = 0;
  for (int n : kBoardSizes) {
    Stage stage = MakeStage(n, 7);
    Model model(stage);
    SolveResult last;
    std::vector<Timed> times;
    for (int r = 0; r < kRepetitions; ++r) times.push_back(TimeSolves(model, last));
    std::sort(times.begin(), times.end(),
              [](const Timed& a, const Timed& b) { return a.rate < b.rate; });
    const Timed& median = times[times.size() / 2];
    const double rate = median.rate;
    const double bytes = static_cast<double>(last.bytes) / static_cast<double>(last.states);
    std::printf("BM_Solve/%-13d %10.3f %8d %12lld %11.3fM %8.1f  %s\n", n,
                1000 * median.seconds / median.runs, last.moves,
                static_cast<long long>(last.states), rate / 1e6, bytes,
                rate >= kTargetWebRate && bytes <= kTargetBytes ? "met" : "MISSED");
    slowest = slowest == 0 ? rate : std::min(slowest, rate);
    worstBytes = std::max(worstBytes, bytes);
  }
  const std::vector<std::string> texts = FiftyStageTexts();
  const Clock::time_point start = Clock::now();
  int64_t states = 0;
  for (const std::string& text : texts) {
    StageResult parsed = ParseStage(text, "bench.stage");
    Model model(*parsed.stage);
    SolveResult solved = Solve(model);
    states += solved.states;
    if (solved.status == Solvability::Solvable) (void)model.Run(solved.solution).cleared;
  }
  std::printf("BM_CheckFiftyStages    %10.3f ms, %lld states\n", 1000 * SecondsSince(start),
              static_cast<long long>(states));
  std::printf(
      "slowest board %.3fM states/s (target %.0fM in the web build: %s), most %.1f bytes/state "
      "(target %.0f: %s)\n",
      slowest / 1e6, kTargetWebRate / 1e6, slowest >= kTargetWebRate ? "met" : "MISSED", worstBytes,
      kTargetBytes, worstBytes <= kTargetBytes ? "met" : "MISSED");
  return 0;
}

#else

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
BENCHMARK(BM_Solve)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int n : kBoardSizes) b->Arg(n);
    })
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// What `check` does for each stage of a folder: parse, solve, replay the known solution.
void BM_CheckFiftyStages(benchmark::State& state) {
  const std::vector<std::string> texts = FiftyStageTexts();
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

#endif

}  // namespace
}  // namespace qt::puzzle

#ifdef QT_PLAIN_BENCH
int main() { return qt::puzzle::RunPlain(); }
#else
namespace {

// The console's table, then each board's figures against the targets.
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // A repeated board is judged on its median.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      auto rate = run.counters.find("states/s");
      auto bytes = run.counters.find("bytes/state");
      if (rate == run.counters.end() || bytes == run.counters.end()) continue;
      rows_.push_back({run.run_name.function_name + "/" + run.run_name.args, rate->second.value,
                       bytes->second.value});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-16s %12s %8s %12s  (targets: %.0fM states/s natively, %.0f bytes/state)\n",
                "board", "states/s", "", "bytes/state", qt::puzzle::kTargetRate / 1e6,
                qt::puzzle::kTargetBytes);
    for (const Row& row : rows_)
      std::printf("%-16s %11.2fM %8s %12.1f %8s\n", row.name.c_str(), row.rate / 1e6,
                  row.rate >= qt::puzzle::kTargetRate ? "met" : "MISSED", row.bytes,
                  row.bytes <= qt::puzzle::kTargetBytes ? "met" : "MISSED");
  }

 private:
  struct Row {
    std::string name;
    double rate, bytes;
  };
  std::vector<Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
#endif
