// The hint's search from the start of every shipped stage, on one core: "states/s" (distinct
// states found per second) for each stage and for all fifty in turn. The game spends at most
// 2 ms of a frame on it; at these rates that is the number of states one frame's slice covers.
// The longest frame of the web build while a hint searches is measured by
// bench/hint_web_bench.mjs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "puzzle/model.h"
#include "puzzle/stage.h"
#include "puzzle/stepwise_search.h"

namespace qt::puzzle {
namespace {

const std::vector<Stage>& Shipped() {
  static const std::vector<Stage> stages = [] {
    std::vector<Stage> out;
    for (int n = 1; n <= 50; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/%02d.stage", n);
      StageResult r = LoadStageFile(std::string(QT_BENCH_STAGES_DIR) + name);
      if (r) out.push_back(*r.stage);
    }
    return out;
  }();
  return stages;
}

void SearchStage(benchmark::State& state) {
  const Stage& stage = Shipped()[static_cast<size_t>(state.range(0) - 1)];
  Model model(stage);
  int64_t states = 0;
  for (auto _ : state) {
    StepwiseSearch search(model, model.Start());
    search.Finish();
    states += search.States();
    benchmark::DoNotOptimize(search.Moves());
  }
  state.counters["states/s"] =
      benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}
BENCHMARK(SearchStage)->DenseRange(1, 50, 1)->Unit(benchmark::kMillisecond);

void SearchAllStages(benchmark::State& state) {
  std::vector<Model> models;
  for (const Stage& s : Shipped()) models.emplace_back(s);
  int64_t states = 0;
  for (auto _ : state) {
    for (const Model& model : models) {
      StepwiseSearch search(model, model.Start());
      search.Finish();
      states += search.States();
    }
  }
  state.counters["states/s"] =
      benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}
BENCHMARK(SearchAllStages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qt::puzzle

BENCHMARK_MAIN();
