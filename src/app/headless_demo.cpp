#include "app/headless_demo.h"

#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/tween.h"

namespace qt {
namespace {

constexpr int kRolls = 4;
constexpr float kRollSeconds = 0.5f;

// Rolls its cube forward one cell per quarter turn, one roll after the other.
class DemoRoller : public ComponentOf<DemoRoller> {
 public:
  explicit DemoRoller(int* cellsReached) : cellsReached_(cellsReached) {}

 protected:
  void Start() override { GetEngine().Steps().Start(*this, RollForward()); }

 private:
  Engine& GetEngine() const { return Object().GetEngine(); }

  Steps RollForward() {
    Transform& t = GetTransform();
    for (int roll = 1; roll <= kRolls; ++roll) {
      Vec3 to = t.Position() + Vec3::Forward();
      Sequence s = tween::NewSequence();
      s.Append(tween::MoveTo(t, to, kRollSeconds));
      s.Join(tween::RotateTo(t, {90.0f * static_cast<float>(roll), 0, 0}, kRollSeconds));
      co_await WaitWhile([s] { return s.IsActive(); });
      Vec3 p = t.Position();
      std::printf("  roll %d at %.2fs: cube on cell (%g, %g, %g)\n", roll,
                  GetEngine().GetTime().gameTime, std::round(p.x), std::round(p.y),
                  std::round(p.z));
      if (Distance(p, to) < 1e-3f) ++*cellsReached_;
    }
  }

  int* cellsReached_;
};

}  // namespace

int RunHeadlessDemo() {
  std::puts("quarterturn: the windowed game is not built yet; running a short headless demo.");
  Engine engine;
  int cellsReached = 0;
  engine.RegisterScene("Demo", [&](Engine& e) {
    e.CreateObject("Cube").AddComponent<DemoRoller>(&cellsReached);
  });
  engine.LoadSceneNow("Demo");
  FrameStepper stepper(engine);
  // A little longer than the rolls need, so that a stalled roll shows as a short count.
  stepper.StepSeconds(kRolls * kRollSeconds + 0.5f);
  std::printf("quarterturn: %d of %d rolls ended on their cell after %llu frames.\n", cellsReached,
              kRolls, static_cast<unsigned long long>(engine.GetTime().framesBegun));
  return cellsReached == kRolls ? 0 : 1;
}

}  // namespace qt
