// The frame path of a stage while the piece rolls, as the web build runs it (engine frame, then
// the renderer on the null device): stage 1 without its tutorial, a swipe every second
// alternating right and left, 600 frames at 60 per second. Printed as one JSON line: heap
// allocations per frame (a running stage should make none it can avoid: each is a chance of a
// slow frame on a phone), the frames that allocate by their place in the second after a swipe,
// and the work's milliseconds (median, 99th percentile, worst; noisy on a loaded machine, where
// `valgrind --tool=callgrind` gives a repeatable count).
//
//   build/native/bench/roll_frame_bench [STAGES_DIR]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "counted_allocations.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/player/player_move4.h"
#include "game/progress/count.h"
#include "puzzle/stage.h"
#include "render/null_device.h"
#include "render/renderer.h"

namespace qt {
namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kFrames = 600;
constexpr int kFramesPerSwipe = 60;
constexpr Vec2 kScreen{1080, 1920};

double Percentile(std::vector<double> xs, double p) {
  std::sort(xs.begin(), xs.end());
  size_t rank =
      static_cast<size_t>(std::max(1.0, std::ceil(p / 100 * static_cast<double>(xs.size()))));
  return xs[rank - 1];
}

int Run(const std::string& stagesDir) {
  puzzle::StageResult parsed = puzzle::LoadStageFile(stagesDir + "/01.stage");
  if (!parsed) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 1;
  }
  LogCapture log;  // keeps the scene's log lines off the console
  Engine engine;
  engine.GetInput().SetScreenSize(kScreen);
  auto content = std::make_shared<GameContent>();
  content->assets = MakeGameAssets(engine);
  content->stages.resize(kStageCount);
  content->stages[0].stage = *parsed.stage;
  content->stages[0].stage->tutorial.reset();  // a tutorial would hold the piece
  RegisterGameScenes(engine, content);
  OpenStageDirectly(engine, 1);
  render::NullDevice device;
  render::Renderer renderer(device);
  render::FrameDesc draw;
  draw.width = static_cast<int>(kScreen.x);
  draw.height = static_cast<int>(kScreen.y);
  auto frame = [&] {
    engine.Frame(kFrameTime);
    renderer.Render(engine, draw);
  };
  for (int i = 0; i < 120; ++i) frame();  // the fade-in, and every first use
  const PlayerMove4* move = engine.Find("Player 1")->FindOwn<PlayerMove4>();
  int movesBefore = move->Trouble_Count ? move->Trouble_Count->nam : 0;

  // Each swipe: press, five moves of 40 pixels a frame apart, release, then frames to the
  // next second.
  std::vector<long long> allocations;
  std::vector<double> work;
  std::map<int, long long> bySinceSwipe;
  Vec2 at;
  for (int i = 0; i < kFrames; ++i) {
    int since = i % kFramesPerSwipe;
    float direction = (i / kFramesPerSwipe) % 2 == 0 ? 1.0f : -1.0f;
    if (since == 0) {
      at = kScreen * 0.5f;
      engine.GetInput().Queue({PointerEventKind::Press, at});
    } else if (since <= 5) {
      at.x += direction * 40;
      engine.GetInput().Queue({PointerEventKind::Move, at});
    } else if (since == 6) {
      engine.GetInput().Queue({PointerEventKind::Release, at});
    }
    long long before = allocationCount.load();
    auto begin = std::chrono::steady_clock::now();
    frame();
    auto end = std::chrono::steady_clock::now();
    long long made = allocationCount.load() - before;
    allocations.push_back(made);
    work.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    if (made > 0) bySinceSwipe[since] += made;
  }
  int moves = (move->Trouble_Count ? move->Trouble_Count->nam : 0) - movesBefore;
  long long total = 0, worst = 0, frames = 0;
  for (long long a : allocations) {
    total += a;
    worst = std::max(worst, a);
    frames += a > 0 ? 1 : 0;
  }
  std::string since = "{";
  for (const auto& [frameAfter, count] : bySinceSwipe)
    since += (since.size() > 1 ? "," : "") + std::string("\"") + std::to_string(frameAfter) +
             "\":" + std::to_string(count);
  since += "}";
  std::printf(
      "{\"frames\":%d,\"moves\":%d,\"allocations\":%lld,\"framesThatAllocate\":%lld,"
      "\"mostInOneFrame\":%lld,\"allocationsByFrameAfterSwipe\":%s,"
      "\"workMs\":{\"median\":%.3f,\"p99\":%.3f,\"worst\":%.3f}}\n",
      kFrames, moves, total, frames, worst, since.c_str(), Percentile(work, 50),
      Percentile(work, 99), *std::max_element(work.begin(), work.end()));
  return moves > 0 ? 0 : 1;
}

}  // namespace
}  // namespace qt

int main(int argc, char** argv) { return qt::Run(argc > 1 ? argv[1] : QT_BENCH_STAGES_DIR); }
