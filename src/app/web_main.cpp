// The web build's program: the game in the page, started on the title or, with ?stage=N in
// the address, directly in stage N (?debug=1 adds the maintenance panel); and the functions behind
// the page's automation hooks (web/automation.js wraps them as window.quarterturn).
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/automation.h"
#include "app/embedded_stages.h"
#include "content/scenes.h"
#include "content/sprite_painter.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/input_field.h"
#include "engine/ui_system.h"
#include "game/assist/settings_panel.h"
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

// A phone's keyboard, and pasting, reach a canvas only through the page's own text entry: a
// focused field asks through the browser's prompt. The answer is malloc'ed UTF-8 (freed by the
// caller), or 0 when the prompt was dismissed.
EM_JS(char*, QtPromptText, (const char* current), {
  const answer = window.prompt('Enter progress code', UTF8ToString(current));
  if (answer === null) return 0;
  const size = lengthBytesUTF8(answer) + 1;
  const text = _malloc(size);
  stringToUTF8(answer, text, size);
  return text;
});

EM_JS(void, QtCopyText, (const char* text), {
  const value = UTF8ToString(text);
  if (navigator.clipboard && navigator.clipboard.writeText)
    navigator.clipboard.writeText(value).catch(function () {});
});

// Asks once per run that the browser keep the site's storage (saved progress) under storage
// pressure, and logs the answer.
EM_JS(void, QtAskPersistentStorage, (), {
  function say(line) {
    const size = lengthBytesUTF8(line) + 1;
    const text = _malloc(size);
    stringToUTF8(line, text, size);
    Module['_QuarterturnLogLine'](text);
    _free(text);
  }
  if (!navigator.storage || !navigator.storage.persist) {
    say('storage: persist unavailable');
    return;
  }
  navigator.storage.persist().then(
      function (kept) { say(kept ? 'storage: persist granted' : 'storage: persist refused'); },
      function () { say('storage: persist failed'); });
});
// clang-format on

namespace {

qt::Engine* engine = nullptr;
qt::LogCapture* lines = nullptr;  // every log line since start, for quarterturn.log()
std::string answer;               // the last hook's answer, read by the page at once

// A stage file compiled into the program, by the path the game reads it from; the same
// answer as reading a file there when there is none.
qt::puzzle::StageResult ReadEmbeddedStage(const std::string& path) {
  for (size_t i = 0; i < qt::embedded::kStageFileCount; ++i) {
    const qt::embedded::EmbeddedFile& file = qt::embedded::kStageFiles[i];
    if (path == file.path)
      return qt::puzzle::ParseStage(
          std::string_view(reinterpret_cast<const char*>(file.bytes), file.size), path);
  }
  qt::puzzle::StageResult missing;
  missing.error = path + ": cannot open file";
  return missing;
}

// The stages are compiled into the program under /stages; each is read when first entered.
void StartGame(qt::Engine& e) {
  engine = &e;
  qt::SettingsPanel::copyToClipboard = [](const std::string& code) { QtCopyText(code.c_str()); };
  // Only what the first screen shows is made before the first frame; the rest follows in idle
  // moments, or when a stage scene needs it first (?stage=N). The storage is asked to persist
  // in the first of them.
  qt::WebWhenIdle([] {
    QtAskPersistentStorage();
    return false;
  });
  auto content = qt::LoadGameContentLazily(e, "/stages");
  content->readStage = ReadEmbeddedStage;
  content->maintenance = QtDebugParameter() == 1;
  qt::WebMark("assets");
  qt::WebWhenIdle([content] { return content->MakeStep(); });
  // Then the hidden settings panel's pictures, one a step, unless it is opened before.
  qt::WebWhenIdle([] { return qt::PaintPendingSprites(1); });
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

// Before each frame: the progress code's field, once it has taken the focus, gets its text
// from the prompt (a code is pasted more often than typed). Other fields, and this one when the
// prompt is dismissed, take keys as typed.
bool BeforeFrame(qt::Engine& e, qt::AppFrame&) {
  static qt::InputField* asked = nullptr;
  qt::InputField* field = e.Ui().Focused();
  if (field && field != asked && field->Object().Name() == "ProgressCodeField") {
    asked = field;
    if (char* typed = QtPromptText(field->text.c_str())) {
      field->text = typed;
      free(typed);
      field->Unfocus();
    }
  }
  if (!field) asked = nullptr;
  return true;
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

EMSCRIPTEN_KEEPALIVE const char* QuarterturnTexts() {
  if (!engine) return "null";
  return Answer(qt::AutomationTexts(*engine, qt::WebCanvas(), qt::WebCanvasOrigin()));
}

EMSCRIPTEN_KEEPALIVE const char* QuarterturnProgress() {
  return engine ? Answer(qt::AutomationProgress(engine->Prefs())) : "null";
}

EMSCRIPTEN_KEEPALIVE const char* QuarterturnText(const char* name) {
  return engine ? Answer(qt::AutomationText(*engine, name)) : "null";
}

EMSCRIPTEN_KEEPALIVE void QuarterturnLogLine(const char* line) { qt::LogDebug(line); }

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
  desc.frame = BeforeFrame;
  return qt::RunWeb(desc);
}
