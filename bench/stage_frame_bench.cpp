// One idle frame of a stage scene built as the game builds it: every block's update, the union
// walk over the piece's joined cubes, the counters and the rest of the scene. Two boards: a large
// ordinary stage (300 floor blocks, a 12-cube piece) and a stress board of 2,000 blocks.
#include <benchmark/benchmark.h>

#include <string>

#include "content/game_assets.h"
#include "content/stage_scene.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/player/player_move4.h"
#include "puzzle/stage.h"

namespace qt {
namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

// A floor of width x depth blocks under a flat 3 x 4 piece: the root cube in a corner and 11
// union cubes that join it in the first frame.
std::string StageText(int width, int depth) {
  std::string floor, ground;
  for (int z = depth - 1; z >= 0; --z) {
    floor += std::string(static_cast<size_t>(width), '#') + "\n";
    std::string row(static_cast<size_t>(width), '.');
    if (z < 4) row.replace(0, 3, z == 0 ? "Puu" : "uuu");
    ground += row + "\n";
  }
  return "par = 10\n[[layer]]\ny = -1\nmap = \"\"\"\n" + floor +
         "\"\"\"\n[[layer]]\ny = 0\nmap = \"\"\"\n" + ground + "\"\"\"\n";
}

void BM_IdleStageFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), depth = static_cast<int>(state.range(1));
  puzzle::StageResult parsed = puzzle::ParseStage(StageText(width, depth), "bench.stage");
  if (!parsed) {
    state.SkipWithError(parsed.error.c_str());
    return;
  }
  LogCapture log;  // keeps the scene's log lines off the console
  Engine engine;
  GameAssets assets = MakeGameAssets(engine);
  engine.RegisterScene("Stage1", [&](Engine& e) { BuildStageScene(e, *parsed.stage, assets); });
  engine.LoadSceneNow("Stage1");
  for (int i = 0; i < 10; ++i) engine.Frame(kFrameTime);
  auto* move = engine.Find("Player 1")->FindOwn<PlayerMove4>();
  size_t cubes = move->playerBlockList->blocks.size() + 1;
  size_t blocks = move->blockObserver->blocks.size();
  if (cubes != 12 || move->ismove) {
    state.SkipWithError("the piece did not form");
    return;
  }
  for (auto _ : state) engine.Frame(kFrameTime);
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["cubes"] = static_cast<double>(cubes);
}
// 15 x 20 = 300 floor blocks; 40 x 50 = 2,000.
BENCHMARK(BM_IdleStageFrame)->Args({15, 20})->Args({40, 50})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qt

BENCHMARK_MAIN();
