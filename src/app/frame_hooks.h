// What the windowed game adds to its frame loop for development: screenshots (F12, or after
// given frames), the debug view (F1), a frame limit and the frame-time benchmark. Each Add*
// wraps the description's callbacks, keeping those already there.
#pragma once

#include <string>
#include <vector>

#include "platform/app_desc.h"

namespace qt {

struct Screenshot {
  long long frame = 0;  // saved after this frame has been drawn (1 = the first)
  std::string path;     // PNG
};

// F12 saves quarterturn-FRAME.png in the working folder; each of `shots` is saved after its
// frame.
void AddScreenshots(AppDesc& desc, std::vector<Screenshot> shots);
// F1 switches the debug view, which starts as `on`.
void AddDebugView(AppDesc& desc, bool on);
// Ends the run after `frames` frames.
void AddFrameLimit(AppDesc& desc, long long frames);
// `warmup` untimed frames, then `frames` timed ones on a fixed 1/60 s clock drawn as fast as
// the machine can; then the figures are printed as one JSON line and the run ends.
void AddBenchmark(AppDesc& desc, int warmup, int frames);

}  // namespace qt
