// The web front end: the page's canvas with a WebGL 2 context, touch and mouse, Web Audio,
// localStorage, the safe area, and the game run from the browser's animation frames.
//
// The page (web/index.html) holds a canvas with the id "canvas" that fills the viewport and an
// element with the id "safe-area-probe" whose padding is env(safe-area-inset-*).
#pragma once

#include <functional>

#include "platform/app_desc.h"
#include "platform/web/canvas_fit.h"

namespace qt {

class Engine;

// The real time of each engine frame, for the automation hooks and the benchmarks: the work
// (update and draw calls) and the interval since the previous frame began, which also holds
// the time the browser and the GPU took.
struct WebFrameTimes {
  static constexpr int kKept = 1024;
  double firstFrameAt = -1;  // milliseconds since navigation when the first frame was drawn
  long long frames = 0;
  float workMs[kKept] = {};  // frame i is at i % kKept
  float intervalMs[kKept] = {};
};

// Sets everything up, calls `desc.start` and hands the loop to the browser; returns 0 at once,
// or 1 when the browser has no WebGL 2 (the page is told through its "webgl-missing" class).
// The canvas follows the viewport, so `width`, `height` and `title` are the page's; the page
// never ends, so neither does the loop (`stop` is not called). No frame runs while the page is
// hidden or the WebGL context is lost; when the context comes back, every GPU resource is made
// again and the scene goes on where it was.
int RunWeb(AppDesc desc);

// The running front end's canvas and frame times; valid once RunWeb has returned 0.
const CanvasFit& WebCanvas();
const WebFrameTimes& WebTimes();
// The page and the engine agree on where the canvas is: its top-left corner in CSS pixels of
// the viewport.
Vec2 WebCanvasOrigin();

// Work for idle moments, a small piece per call of `step`, which returns false once it has
// nothing left. Between frames, while the browser has time to spare, the platform first keeps
// the music made ahead of playback (AudioMixer::PrepareStep) and then runs these in turn.
void WebWhenIdle(std::function<bool()> step);

// Marks a moment of the start-up on the page's performance timeline ("qt:" + `name`), where
// the benchmark reads how long each step before the first frame took.
void WebMark(const char* name);

}  // namespace qt
