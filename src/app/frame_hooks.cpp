/*
 * Extends a frame loop by chaining callbacks onto an AppDesc. State shared between callbacks sits
 * behind a shared_ptr: event callbacks only set or flip a flag, which the frame or drawn callback
 * reads later, and the benchmark gathers times per frame for its stop callback to print. Then
 * appends to whatever a slot already holds, so the order of the Add calls is the order of running.
 * That matters for frame callbacks, since one that returns false keeps those added after it from
 * running in that frame.
 */
#include "app/frame_hooks.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "render/device.h"

namespace qt {
namespace {

// Runs `more` after what `slot` already held.
template <class... Args>
void Then(std::function<void(Args...)>& slot, std::function<void(Args...)> more) {
  if (!slot) {
    slot = std::move(more);
    return;
  }
  // The capture takes over the old callable before the assignment replaces `slot`, so nothing is
  // lost. Arguments reach both callables as plain lvalues; forwarding them to `first` could leave
  // `more` with moved-from values.
  slot = [first = std::move(slot), more = std::move(more)](Args... args) {
    first(args...);
    more(args...);
  };
}

// Frame callbacks: the loop goes on while every one says so.
void Then(std::function<bool(Engine&, AppFrame&)>& slot,
          std::function<bool(Engine&, AppFrame&)> more) {
  // An empty slot is filled directly, because calling an empty std::function throws.
  if (!slot) {
    slot = std::move(more);
    return;
  }
  slot = [first = std::move(slot), more = std::move(more)](Engine& engine, AppFrame& frame) {
    return first(engine, frame) && more(engine, frame);
  };
}

bool WritePng(const AppFrame& frame, const std::string& path) {
  if (!frame.device || frame.width <= 0 || frame.height <= 0) return false;
  // Widening before the multiplication keeps a large frame from overflowing int. The four bytes
  // per pixel match the component count and row stride handed to stb below.
  std::vector<uint8_t> pixels(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) *
                              4);
  if (!frame.device->ReadPixels(frame.width, frame.height, pixels.data())) return false;
  // Rows come bottom-up; PNG rows run top-down.
  stbi_flip_vertically_on_write(1);
  return stbi_write_png(path.c_str(), frame.width, frame.height, 4, pixels.data(),
                        frame.width * 4) != 0;
}

struct BenchFigures {
  size_t frames = 0;
  double median = 0, mean = 0, p95 = 0, worst = 0;
  // The first frame also builds the pipelines and sends every texture: reported apart.
  double first = 0, worstAfterFirst = 0;
  size_t worstFrame = 0;  // 1-based among the timed frames, the first left out
};

// Takes the times in frame order, since the first one is singled out before sorting. For {30, 5,
// 9, 9}: first 30, worstAfterFirst 9, worstFrame 3 (the earlier of the tie), median 9, mean 13.25,
// worst 30. No samples give all zeros.
BenchFigures SummarizeFrameTimes(const std::vector<double>& ms) {
  BenchFigures f;
  if (ms.empty()) return f;
  f.frames = ms.size();
  f.first = ms.front();
  for (size_t i = 1; i < ms.size(); ++i)
    if (ms[i] > f.worstAfterFirst) {
      f.worstAfterFirst = ms[i];
      f.worstFrame = i + 1;
    }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  size_t n = sorted.size();
  f.median = n % 2 == 0 ? (sorted[n / 2 - 1] + sorted[n / 2]) / 2 : sorted[n / 2];
  double sum = 0;
  for (double v : sorted) sum += v;
  f.mean = sum / static_cast<double>(n);
  // With 100 samples this is index 95, the 96th smallest; with 20 it is index 19, the largest.
  f.p95 = sorted[std::min(n - 1, n * 95 / 100)];
  f.worst = sorted.back();
  return f;
}

}  // namespace

void AddScreenshots(AppDesc& desc, std::vector<Screenshot> shots) {
  auto keyPressed = std::make_shared<bool>(false);
  Then(desc.event,
       std::function<void(Engine&, const AppEvent&)>([keyPressed](Engine&, const AppEvent& event) {
         if (event.kind == AppEventKind::ScreenshotKey) *keyPressed = true;
       }));
  Then(desc.drawn, std::function<void(Engine&, const AppFrame&)>(
                       [keyPressed, shots = std::move(shots)](Engine&, const AppFrame& frame) {
                         for (const Screenshot& shot : shots)
                           if (shot.frame == frame.number && !WritePng(frame, shot.path))
                             std::fprintf(stderr, "quarterturn: could not write %s\n",
                                          shot.path.c_str());
                         // Several presses between two drawn frames share one flag and so give one
                         // picture.
                         if (!*keyPressed) return;
                         *keyPressed = false;
                         std::string path = "quarterturn-" + std::to_string(frame.number) + ".png";
                         if (WritePng(frame, path))
                           std::printf("quarterturn: saved %s\n", path.c_str());
                       }));
}

void AddDebugView(AppDesc& desc, bool on) {
  auto state = std::make_shared<bool>(on);
  Then(desc.event,
       std::function<void(Engine&, const AppEvent&)>([state](Engine&, const AppEvent& event) {
         if (event.kind == AppEventKind::DebugKey) *state = !*state;
       }));
  Then(desc.frame, [state](Engine&, AppFrame& frame) {
    frame.debugView = *state;
    return true;
  });
}

void AddFrameLimit(AppDesc& desc, long long frames) {
  // With a limit of 3, frames 1 to 3 pass and the callback for frame 4 returns false.
  Then(desc.frame, [frames](Engine&, AppFrame& frame) { return frame.number <= frames; });
}

void AddBenchmark(AppDesc& desc, int warmup, int frames) {
  struct Bench {
    std::vector<double> ms;
    std::string graphics;
  };
  auto bench = std::make_shared<Bench>();
  bench->ms.reserve(static_cast<size_t>(std::max(frames, 0)));
  desc.fixedFrameTime = 1.0f / 60.0f;
  // A frame's time is known when the next begins: from its engine step to its presentation.
  Then(desc.frame, [bench, warmup, frames](Engine&, AppFrame& frame) {
    // previousMs belongs to the frame before this one, hence the minus one. With a warmup of 90
    // the first time is stored at frame 92 and is that of frame 91.
    if (frame.number - 1 > warmup) bench->ms.push_back(frame.previousMs);
    if (bench->graphics.empty()) bench->graphics = frame.graphics;
    return static_cast<int>(bench->ms.size()) < frames;
  });
  Then(desc.stop, std::function<void(Engine&)>([bench](Engine&) {
         // A run closed during the warmup has no times and prints nothing; one closed later
         // reports the times gathered so far.
         if (bench->ms.empty()) return;
         BenchFigures f = SummarizeFrameTimes(bench->ms);
         std::printf(
             "{\"frames\": %zu, \"median_ms\": %.3f, \"mean_ms\": %.3f, \"p95_ms\": %.3f, "
             "\"worst_ms\": %.3f, \"first_ms\": %.3f, \"worst_after_first_ms\": %.3f, "
             "\"worst_frame\": %zu, \"gl\": \"%s\"}\n",
             f.frames, f.median, f.mean, f.p95, f.worst, f.first, f.worstAfterFirst, f.worstFrame,
             bench->graphics.c_str());
       }));
}

}  // namespace qt
