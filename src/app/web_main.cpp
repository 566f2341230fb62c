// The web build's program: the game in the page, started on the title or, with ?stage=N in
// the address, directly in stage N (?debug=1 adds the maintenance panel); and the functions behind the page's automation hooks
// (web/automation.js wraps them as window.quarterturn).
#include <emscripten.h>

#include <memory>
#include <string>

#include "app/automation.h"
#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/web/web_platform.h"

// clang-format off
// The number after ?stage= in the page's address: 0 when there is none, -1 when it is not a
// whole number.
EM_JS(int, QtStageParameter, (), {
  const value = new URLSearchParams(window.location.search).get('stage');
  if (value === null) return 0;
  const n = Number(value);
  return Number.isInteger(n) && n > 0 && n < 1e6 ? n : -1;
});
// Whether the address asks for the maintenance panel: ?debug=1.
EM_JS(int, QtDebugParameter, (), {
  return new URLSearchParams(window.location.search).get('debug') === '1' ? 1 : 0;
});
// clang-format on

namespace {

qt::Engine* engine = nullptr;
qt::LogCapture* lines = nullptr;  // every log line since start, for quarterturn.log()
std::string answer;               // the last hook's answer, read by the page at once

// The stages are embedded in the program under /stages; each is read when first entered.
void StartGame(qt::Engine& e) {
  engine = &e;
  // Only what the first screen shows is made before the first frame; the rest follows in idle
  // moments, or when a stage scene needs it first (?stage=N).
  auto content = qt::LoadGameContentLazily(e, "/stages");
  content->maintenance = QtDebugParameter() == 1;
  qt::WebMark("assets");
  qt::WebWhenIdle([content] { return content->MakeStep(); });
  int stageCount = static_cast<int>(content->stages.size());
  qt::RegisterGameScenes(e, content);
  int stage = QtStageParameter();
  if (stage >= 1 && stage <= stageCount) {
    qt::OpenStageDirectly(e, stage);
    qt::WebMark("scene");
    return;
  }
  if (stage != 0)
    qt::LogError("The address asks for a stage that does not exist (there are " +
                 std::to_string(stageCount) + "); opening the title");
  e.LoadSceneNow(0);
  qt::WebMark("scene");
}

const char* Answer(std::string text) {
  answer = std::move(text);
  return answer.c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* QuarterturnState() {
  return engine ? Answer(qt::AutomationState(*engine)) : "null";
}

EMSCRIPTEN_KEEPALIVE const char* QuarterturnFind(const char* name) {
  if (!engine) return "null";
  return Answer(qt::AutomationFind(*engine, name, qt::WebCanvas(), qt::WebCanvasOrigin()));
}

EMSCRIPTEN_KEEPALIVE const char* QuarterturnProgress() {
  return engine ? Answer(qt::AutomationProgress(engine->Prefs())) : "null";
}

EMSCRIPTEN_KEEPALIVE const char* QuarterturnLog() {
  return Answer(qt::AutomationLines(lines->Debug()));
}

EMSCRIPTEN_KEEPALIVE const char* QuarterturnErrors() {
  return Answer(qt::AutomationLines(lines->Errors()));
}

// Frame statistics: { frames, firstFrameAt, work, interval }, the last two the milliseconds of
// the most recent frames, oldest first.
EMSCRIPTEN_KEEPALIVE const char* QuarterturnFrames() {
  if (!engine) return "null";
  const qt::WebFrameTimes& t = qt::WebTimes();
  long long kept = t.frames < qt::WebFrameTimes::kKept ? t.frames : qt::WebFrameTimes::kKept;
  auto list = [&](const float* values) {
    std::string text = "[";
    for (long long i = t.frames - kept; i < t.frames; ++i) {
      if (i > t.frames - kept) text += ',';
      text += std::to_string(values[i % qt::WebFrameTimes::kKept]);
    }
    return text + "]";
  };
  return Answer("{\"frames\":" + std::to_string(t.frames) +
                ",\"firstFrameAt\":" + std::to_string(t.firstFrameAt) +
                ",\"work\":" + list(t.workMs) + ",\"interval\":" + list(t.intervalMs) + "}");
}

}  // extern "C"

int main() {
  lines = new qt::LogCapture();  // lives as long as the page
  qt::AppDesc desc;
  desc.start = StartGame;
  return qt::RunWeb(desc);
}
