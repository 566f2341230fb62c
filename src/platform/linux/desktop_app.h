// The desktop front end: a GLFW window (portrait 540 x 960 unless told otherwise, resizable)
// with a GLES 3 context (or GL 3.3 core where ES is missing), the mouse as the pointer, OpenAL
// sound (silent without a device), the file preference storage, and the engine run at its
// target frame rate. QUARTERTURN_GL=core in the environment asks for the desktop GL context.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qt {

class Engine;

struct DesktopScreenshot {
  long long frame = 0;  // taken after this frame has been drawn (1 = the first)
  std::string path;     // PNG
};

struct DesktopOptions {
  int width = 540;
  int height = 960;
  std::string title = "Quarterturn";
  bool debugView = false;  // F1 switches it too
  std::string prefsDirectory;  // empty: FilePrefs' default
  // Runs before each engine frame with the number of that frame (1 = the first): scripted
  // input for screenshots and the benchmark.
  std::function<void(Engine&, long long frame)> beforeFrame;
  std::vector<DesktopScreenshot> screenshots;
  // With frames > 0: this many frames on a fixed 1/60 s clock as fast as the machine draws,
  // then the median and worst frame times are printed and the program ends.
  int benchFrames = 0;
  // Frames run before the timed ones (the stage being entered and its first draws).
  int benchWarmup = 0;
  // Ends the program after this many frames (0: when the window closes).
  long long maxFrames = 0;
};

// Opens the window, lets `registerScenes` register the game's scenes, loads scene
// `startScene` and runs until the window closes. `prepare` (optional) runs once after the
// first scene is loaded, before the first frame (e.g. to open a stage directly). Returns the
// program's exit status.
int RunDesktop(const std::function<void(Engine&)>& registerScenes, int startScene,
               const DesktopOptions& options = {},
               const std::function<void(Engine&)>& prepare = nullptr);

// Whether a display is there to open a window on.
bool DesktopAvailable();

}  // namespace qt
