#include "app/headless_demo.h"

#include <cmath>
#include <cstdio>

#include "app/command_line.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "platform/headless/headless_app.h"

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
      Sequence s = tween::EmptySequence();
      s.AppendTween(tween::Position(t, to, kRollSeconds));
      s.JoinTween(tween::Rotation(t, {90.0f * static_cast<float>(roll), 0, 0}, kRollSeconds));
      co_await WaitWhile([s] { return s.IsRunning(); });
      Vec3 p = t.Position();
      std::printf("  roll %d at %.2fs: cube on cell (%g, %g, %g)\n", roll,
                  GetEngine().GetTime().gameTime, std::round(p.x), std::round(p.y),
                  std::round(p.z));
      if (Distance(p, to) < 1e-3f) ++*cellsReached_;
    }
  }

  int* cellsReached_;
};

// The demo runs headless in every build; where to find the game is what the builds differ in.
#ifdef QT_HAS_DESKTOP
constexpr const char* kIntro =
    "quarterturn: a short headless demo of the engine (quarterturn without a command opens the "
    "game in a window).";
#else
constexpr const char* kIntro =
    "quarterturn: a short headless demo of the engine (this build has no window: GLFW, OpenAL or "
    "GLES were not found).";
#endif

}  // namespace

int RunHeadlessDemo() {
  std::puts(kIntro);
  int cellsReached = 0;
  // A little longer than the rolls need, so that a stalled roll shows as a short count.
  const long long frames = static_cast<long long>((kRolls * kRollSeconds + 0.5f) * 60 + 0.5f);
  AppDesc desc;
  desc.start = [&](Engine& e) {
    e.RegisterScene("Demo", [&](Engine& scene) {
      scene.CreateObject("Cube").AddComponent<DemoRoller>(&cellsReached);
    });
    e.LoadSceneNow("Demo");
  };
  desc.frame = [&](Engine&, AppFrame& frame) { return frame.number <= frames; };
  desc.stop = [&](Engine& e) {
    std::printf("quarterturn: %d of %d rolls ended on their cell after %llu frames.\n",
                cellsReached, kRolls, static_cast<unsigned long long>(e.GetTime().framesBegun));
  };
  RunHeadless(desc);
  return cellsReached == kRolls ? 0 : 1;
}

int DemoCommand(int argc, char** argv) {
  CommandLine line("demo", "Rolls a cube a few quarter turns on the engine without a display.");
  if (int status = 0; !line.Read(argc, argv, status)) return status;
  return RunHeadlessDemo();
}

}  // namespace qt
