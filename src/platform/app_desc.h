// What a program asks of the frame loop, the same for every way of running it: the desktop
// window (RunDesktop), the page (RunWeb) and the headless stepper (RunHeadless). The platform
// owns the window or canvas, the devices and the loop; the program supplies these callbacks.
// Fields left zero mean the defaults.
#pragma once

#include <functional>

namespace qt {

class Engine;
namespace render {
class Device;
}

// One frame as the callbacks see it.
struct AppFrame {
  long long number = 0;  // 1 = the first
  // How long the previous frame took, from its engine step to its presentation, in
  // milliseconds (0 before the second frame).
  double previousMs = 0;
  int width = 0;  // the framebuffer, in pixels
  int height = 0;
  render::Device* device = nullptr;  // what draws; null headless
  const char* graphics = "";         // the graphics driver's own name, for figures
  bool debugView = false;            // the frame callback may switch it for this frame
};

enum class AppEventKind {
  DebugKey,       // the key that switches the debug view (F1 on the desktop)
  ScreenshotKey,  // the key that asks for a screenshot (F12 on the desktop)
  Hidden,         // the page or window is no longer seen: no frame runs
  Shown,
  GraphicsLost,      // the graphics context is gone: nothing is drawn
  GraphicsRestored,  // it is back, every GPU resource made again
};

struct AppEvent {
  AppEventKind kind = AppEventKind::Shown;
};

struct AppDesc {
  // Once, when the engine has its screen size, storage and audio: registers the scenes and
  // loads the first one.
  std::function<void(Engine&)> start;
  // Before each engine frame (scripted input, timing); returning false ends the loop before
  // this frame runs.
  std::function<bool(Engine&, AppFrame&)> frame;
  // After a frame has been drawn, before it is shown (screenshots).
  std::function<void(Engine&, const AppFrame&)> drawn;
  std::function<void(Engine&, const AppEvent&)> event;
  // Once, after the last frame, while the engine and devices still exist.
  std::function<void(Engine&)> stop;

  int width = 0;   // the window's size in screen units (540 x 960) or the headless screen's
  int height = 0;  //   in pixels (1080 x 1920); the page's canvas follows the viewport instead
  const char* title = nullptr;  // "Quarterturn"
  // > 0: every frame advances the clock by this many seconds, drawn as fast as the machine
  // can (no pacing, no waiting for the display): benchmarks and the stepper. 0: real time.
  float fixedFrameTime = 0;
  // Where the desktop keeps its saved progress; null: the user's data directory.
  const char* prefsDirectory = nullptr;
};

}  // namespace qt
