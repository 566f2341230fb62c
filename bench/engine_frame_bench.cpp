// One engine frame of a busy scene: 2,000 objects that each move every frame and 200 tweens that
// loop without end. The figure to watch besides the time is "allocs/frame": a running scene
// should not touch the heap at all.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "counted_allocations.h"
#include "engine/engine.h"
#include "engine/tween.h"

namespace qt {
namespace {

constexpr int kObjects = 2000;
constexpr int kTweens = 200;
constexpr float kFrameTime = 1.0f / 60.0f;

// A little per-frame work: drifts along its velocity and turns back at the edge of a box.
class Drifter : public ComponentOf<Drifter> {
 public:
  explicit Drifter(Vec3 velocity) : velocity_(velocity) {}

 protected:
  void OnFrame() override {
    Transform& t = GetTransform();
    Vec3 p = t.LocalPosition() + velocity_ * Object().GetEngine().GetTime().gameDelta;
    if (p.x < -20 || p.x > 20) velocity_.x = -velocity_.x;
    if (p.z < -20 || p.z > 20) velocity_.z = -velocity_.z;
    t.SetLocalPosition(p);
  }

 private:
  Vec3 velocity_;
};

void BuildScene(Engine& engine) {
  for (int i = 0; i < kObjects; ++i) {
    float f = static_cast<float>(i);
    SceneObject& o = engine.CreateObject("Drifter " + std::to_string(i));
    o.GetTransform().SetLocalPosition({static_cast<float>(i % 40) - 20, 0, f / 50 - 20});
    o.AddComponent<Drifter>(
        Vec3{0.5f + static_cast<float>(i % 7) * 0.1f, 0, 0.3f - static_cast<float>(i % 5) * 0.1f});
  }
}

// Endless tweens of the kinds the game runs most: rotations, scales and moves. They animate
// a separate set of objects so that the drifters' own motion is not overwritten.
void StartTweens(Engine& engine) {
  for (int i = 0; i < kTweens; ++i) {
    Transform& t = engine.CreateObject("Tweened " + std::to_string(i)).GetTransform();
    float f = static_cast<float>(i);
    float duration = 0.5f + static_cast<float>(i % 4) * 0.25f;
    switch (i % 3) {
      case 0:
        tween::Rotation(t, {0, 90 + f, 0}, duration).WithLoopCount(-1);
        break;
      case 1:
        tween::Scale(t, 1.5f, duration).WithLoopCount(-1);
        break;
      default:
        tween::Position(t, {f, 1, -f}, duration).WithLoopCount(-1);
        break;
    }
  }
}

void BM_EngineFrame(benchmark::State& state) {
  Engine engine;
  engine.RegisterScene("Bench", BuildScene);
  engine.LoadSceneNow("Bench");
  StartTweens(engine);
  // Past the first frames every start has run and the engine's lists have their final size.
  for (int i = 0; i < 10; ++i) engine.Frame(kFrameTime);
  if (engine.Tweens().Running() != kTweens) {
    state.SkipWithError(("expected " + std::to_string(kTweens) + " running tweens, found " +
                         std::to_string(engine.Tweens().Running()))
                            .c_str());
    return;
  }

  long long before = allocationCount.load(std::memory_order_relaxed);
  for (auto _ : state) engine.Frame(kFrameTime);
  long long allocations = allocationCount.load(std::memory_order_relaxed) - before;

  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["tweens"] = engine.Tweens().Running();
  state.counters["objects"] = kObjects + kTweens;
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qt

BENCHMARK_MAIN();
