#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui_system.h"
#include "platform/web/frame_pacer.h"
#include "platform/web/key_codes.h"
#include "platform/web/pointer_tracker.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_prefs.h"
#include "render/gl/gl_device.h"
#include "render/renderer.h"

// clang-format off
// The insets the page computes from env(safe-area-inset-*), in CSS pixels: top, right,
// bottom, left.
EM_JS(void, QtReadSafeArea, (float* out), {
  const probe = document.getElementById('safe-area-probe');
  const style = probe ? getComputedStyle(probe) : null;
  const sides = ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'];
  for (let i = 0; i < 4; ++i)
    HEAPF32[(out >> 2) + i] = style ? (parseFloat(style[sides[i]]) || 0) : 0;
});

// The canvas's rectangle on the page and the device pixel ratio: left, top, width, height,
// ratio.
EM_JS(void, QtReadCanvasBox, (float* out), {
  const canvas = document.getElementById('canvas');
  const box = canvas.getBoundingClientRect();
  const values = [box.left, box.top, box.width, box.height, window.devicePixelRatio || 1];
  for (let i = 0; i < 5; ++i) HEAPF32[(out >> 2) + i] = values[i];
});

EM_JS(void, QtConsoleLine, (int error, const char* line, int bytes), {
  (error ? console.error : console.debug)(UTF8ToString(line, bytes));
});

EM_JS(void, QtTimelineMark, (const char* name), {
  if (typeof performance !== 'undefined' && performance.mark)
    performance.mark('qt:' + UTF8ToString(name));
});

// Asks for one call of QtWebIdle in the browser's next idle moment, with the milliseconds it
// may take; where there is no requestIdleCallback (Safari), right after the current task.
EM_JS(void, QtRequestIdle, (), {
  if (Module.qtIdleAsked) return;
  Module.qtIdleAsked = true;
  const run = (deadline) => {
    Module.qtIdleAsked = false;
    Module['_QtWebIdle'](deadline ? deadline.timeRemaining() : 4);
  };
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run, { timeout: 1000 });
  else setTimeout(run, 0);
});

EM_JS(void, QtMarkPage, (const char* className), {
  document.documentElement.classList.add(UTF8ToString(className));
});

// The system's reduced-motion setting, read each frame from one kept media query.
EM_JS(int, QtPrefersReducedMotion, (), {
  if (!window.matchMedia) return 0;
  if (!Module.qtReducedMotion)
    Module.qtReducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  return Module.qtReducedMotion.matches ? 1 : 0;
});

EM_JS(void, QtSetCursor, (int pointer), {
  Module.canvas.style.cursor = pointer ? 'pointer' : "";
});

EM_JS(void, QtVibrate, (int milliseconds), {
  if (navigator.vibrate) navigator.vibrate(milliseconds);
});

// The browser's Back: while the game is past its first screen, one entry of our own stands on
// top of the page's history, so that Back pops it instead of leaving; each pop is handed to the
// game as a Back key and the entry put back while the game is still past its first screen.
// Once the game is back on its first screen the entry is taken away, and Back leaves the page.
EM_JS(void, QtInstallHistory, (), {
  Module.qtHistory = {want: false, stacked: false, dropping: false, backs: 0};
  window.addEventListener('popstate', function () {
    const h = Module.qtHistory;
    if (h.dropping) {
      h.dropping = false;
      return;
    }
    h.stacked = false;
    h.backs++;
    if (h.want) {
      history.pushState({quarterturn: true}, "");
      h.stacked = true;
    }
  });
});

EM_JS(void, QtSetBackGuard, (int want), {
  const h = Module.qtHistory;
  h.want = !!want;
  if (h.want && !h.stacked) {
    history.pushState({quarterturn: true}, "");
    h.stacked = true;
  } else if (!h.want && h.stacked) {
    h.stacked = false;
    h.dropping = true;
    history.back();
  }
});

EM_JS(int, QtTakeBackPresses, (), {
  const n = Module.qtHistory.backs;
  Module.qtHistory.backs = 0;
  return n;
});
// clang-format on

namespace qt {
namespace {

struct WebApp {
  AppDesc desc;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<render::Device> device;
  std::unique_ptr<render::Renderer> renderer;
  WebAudioMixer* audio = nullptr;  // owned by the engine
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  CanvasFit fit;
  Vec2 origin;
  PointerTracker pointer;
  FramePacer pacer;
  bool hidden = false;
  bool contextLost = false;
  bool cursorPointer = false;
  bool backGuard = false;
  AppFrame frame;
  WebFrameTimes times;
  double lastFrameStart = 0;
  std::vector<std::function<bool()>> idleWork;  // WebWhenIdle's, the next first
  bool audioPrepared = false;
};

WebApp* app = nullptr;  // the one front end of the page, never destroyed

void FitCanvas() {
  float box[5];
  QtReadCanvasBox(box);
  app->origin = {box[0], box[1]};
  CanvasFit fit = CanvasFit::For(box[2], box[3], box[4]);
  if (fit.width != app->fit.width || fit.height != app->fit.height)
    emscripten_set_canvas_element_size("#canvas", fit.width, fit.height);
  app->fit = fit;
  if (!app->engine) return;
  float insets[4];
  QtReadSafeArea(insets);
  Input& input = app->engine->GetInput();
  input.SetPixelsPerPoint(fit.PixelsPerCss().x);
  input.SetScreenSize({static_cast<float>(fit.width), static_cast<float>(fit.height)});
  input.SetSafeArea(fit.SafeArea(insets[0], insets[1], insets[2], insets[3]));
}

Vec2 ScreenPoint(long clientX, long clientY) {
  return app->fit.CssToScreen(
      {static_cast<float>(clientX) - app->origin.x, static_cast<float>(clientY) - app->origin.y});
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void*) {
  PointerTracker::Touch changed[32];
  int count = 0;
  for (int i = 0; i < event->numTouches && count < 32; ++i) {
    const EmscriptenTouchPoint& t = event->touches[i];
    if (t.isChanged) changed[count++] = {t.identifier, ScreenPoint(t.clientX, t.clientY)};
  }
  Input& input = app->engine->GetInput();
  switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
      input.ClearHover();
      app->pointer.TouchStart(changed, count, input);
      break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE:
      app->pointer.TouchMove(changed, count, input);
      break;
    default:
      app->pointer.TouchEnd(changed, count, input);
      // A touchend is a user gesture, the first moment audio may start.
      if (type == EMSCRIPTEN_EVENT_TOUCHEND) app->audio->Resume();
      break;
  }
  return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void*) {
  Vec2 at = ScreenPoint(event->clientX, event->clientY);
  Input& input = app->engine->GetInput();
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      app->pointer.MouseDown(event->button, at, input);
      break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      app->pointer.MouseMove(at, input);
      if (!app->pointer.Held()) input.SetHoverPosition(at);
      return EM_FALSE;
    default:
      app->pointer.MouseUp(event->button, at, input);
      app->audio->Resume();
      break;
  }
  return EM_TRUE;
}

// Typed text for a focused input field (the maintenance panel's): Backspace and Enter on
// keydown, characters on keypress. With no field focused, game keys go to the engine as key
// presses, so that an R typed into the field never retries the stage. Keys held with Ctrl, Alt or
// Meta are the browser's (reload, tabs); repeats of a held key are not new presses.
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
  Engine& engine = *app->engine;
  UiSystem& ui = engine.Ui();
  if (ui.Focused()) {
    std::string key = event->key;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
      if (key == "Backspace") ui.TypeText("\b");
      if (key == "Enter") ui.TypeText("\n");
      return key == "Backspace" || key == "Enter" ? EM_TRUE : EM_FALSE;
    }
    if (key.size() >= 1 && static_cast<unsigned char>(key[0]) >= 0x20 && key != "Enter")
      ui.TypeText(key);
    return EM_TRUE;
  }
  if (type != EMSCRIPTEN_EVENT_KEYDOWN) return EM_FALSE;
  if (event->ctrlKey || event->altKey || event->metaKey) return EM_FALSE;
  std::optional<Key> mapped = KeyOfCode(event->code);
  if (!mapped) return EM_FALSE;
  if (!event->repeat) engine.GetInput().QueueKey(*mapped);
  app->audio->Resume();  // a key press is a user gesture too
  return EM_TRUE;        // no page scrolling by arrows or Space
}

// The pointer cursor over a button that a click would press, for a mouse that hovers.
void UpdateCursor() {
  Engine& engine = *app->engine;
  const Input& input = engine.GetInput();
  bool over = input.HasHover() && engine.Ui().ButtonAt(engine, input.HoverPosition());
  if (over != app->cursorPointer) QtSetCursor(over ? 1 : 0);
  app->cursorPointer = over;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  FitCanvas();
  return EM_FALSE;
}

void Tell(AppEventKind kind) {
  if (app->desc.event) app->desc.event(*app->engine, {kind});
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  app->hidden = event->hidden;
  app->audio->SetHidden(event->hidden);
  if (!event->hidden) app->pacer.Restart();  // the hidden time is no frame
  Tell(event->hidden ? AppEventKind::Hidden : AppEventKind::Shown);
  return EM_FALSE;
}

// Phones drop the context when memory runs short. Handling the event (true: its default is
// prevented) tells the browser that the page will take the context back.
EM_BOOL OnContextLost(int, const void*, void*) {
  app->contextLost = true;
  LogDebug("RunWeb: the WebGL context was lost; frames wait until it comes back");
  Tell(AppEventKind::GraphicsLost);
  return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void*) {
  emscripten_webgl_make_context_current(app->context);
  app->renderer->ContextRestored();
  app->contextLost = false;
  app->pacer.Restart();  // the time without a context is no frame
  LogDebug(app->renderer->Ready() ? "RunWeb: the WebGL context is back, its resources made again"
                                  : "RunWeb: the WebGL context is back but the renderer failed");
  Tell(AppEventKind::GraphicsRestored);
  return EM_TRUE;
}

void RunFrame() {
  if (app->hidden || app->contextLost) return;
  double now = emscripten_get_now();
  double delta = app->pacer.Tick(now / 1000.0, app->engine->GetTime().targetFramesPerSecond);
  if (delta < 0) return;
  if (app->desc.fixedFrameTime > 0) delta = app->desc.fixedFrameTime;
  AppFrame& frame = app->frame;
  ++frame.number;
  frame.width = app->fit.width;
  frame.height = app->fit.height;
  frame.debugView = false;
  if (app->desc.frame && !app->desc.frame(*app->engine, frame)) {
    emscripten_cancel_main_loop();
    return;
  }
  Input& input = app->engine->GetInput();
  for (int backs = QtTakeBackPresses(); backs > 0; --backs) input.QueueKey(Key::Back);
  input.SetReducedMotion(QtPrefersReducedMotion() != 0);
  double start = emscripten_get_now();
  app->engine->Frame(static_cast<float>(delta));
  if (app->times.frames == 0) WebMark("update");
  UpdateCursor();
  // Back stays in the game past its first screen and leaves the page from there.
  bool deeper = app->engine->ActiveScene().listIndex > 0;
  if (deeper != app->backGuard) QtSetBackGuard(deeper ? 1 : 0);
  app->backGuard = deeper;
  render::FrameDesc draw;
  draw.width = app->fit.width;
  draw.height = app->fit.height;
  draw.debugView = frame.debugView;
  app->renderer->Render(*app->engine, draw);
  if (app->desc.drawn) app->desc.drawn(*app->engine, frame);
  WebFrameTimes& t = app->times;
  double end = emscripten_get_now();
  frame.previousMs = end - start;
  int slot = static_cast<int>(t.frames % WebFrameTimes::kKept);
  t.workMs[slot] = static_cast<float>(end - start);
  t.intervalMs[slot] = t.frames > 0 ? static_cast<float>(start - app->lastFrameStart) : 0.0f;
  app->lastFrameStart = start;
  if (t.frames++ == 0) {
    t.firstFrameAt = end;
    WebMark("frame");
  }
  QtRequestIdle();
}

// Music is kept this far ahead of playback in idle moments, so that no frame has to make it.
constexpr double kMusicAheadSeconds = 1.0;

// One idle moment of `msLeft` milliseconds: pieces of work while they fit, asking for another
// moment while some is left.
void RunIdle(double msLeft) {
  if (!app || !app->engine || app->hidden || app->contextLost) return;
  // Each piece is small, but a step of music or a world's materials may take a few
  // milliseconds: none starts in the last of them.
  double until = emscripten_get_now() + msLeft - 2;
  if (!app->audioPrepared) {
    app->audioPrepared = true;
    app->audio->Prepare();
    return QtRequestIdle();
  }
  while (emscripten_get_now() < until) {
    if (app->audio->PrepareStep(kMusicAheadSeconds)) continue;
    if (app->idleWork.empty()) return;  // the next frame asks again
    if (!app->idleWork.back()()) app->idleWork.pop_back();
  }
  QtRequestIdle();
}

// Input, the window's size and visibility, and the WebGL context's loss, from the page.
void ListenToPage() {
  emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKey);
  emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKey);
  // Moves and releases anywhere on the page, so that a drag that leaves the canvas ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, OnContextLost);
  emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, OnContextRestored);
}

void InstallConsoleLog() {
  // The line is read in place, by its length: a copy to end it would cost a heap allocation
  // for every line a frame logs.
  AddLogSink([](LogLevel level, std::string_view line) {
    QtConsoleLine(level == LogLevel::Error ? 1 : 0, line.data(), static_cast<int>(line.size()));
  });
}

}  // namespace

int RunWeb(AppDesc desc) {
  WebMark("main");
  InstallConsoleLog();
  app = new WebApp();
  app->desc = std::move(desc);

  FitCanvas();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  // At two backing pixels per CSS pixel and more, edges are already fine; multisampling there
  // would only add to the GPU's load.
  attributes.antialias = app->fit.PixelsPerCss().x < 1.5f ? EM_TRUE : EM_FALSE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  // The renderer uses WebGL 2's core alone; switching on every extension the browser offers
  // (emscripten's default) costs tens of milliseconds before the first frame.
  attributes.enableExtensionsByDefault = EM_FALSE;
  app->context = emscripten_webgl_create_context("#canvas", &attributes);
  if (app->context <= 0 || emscripten_webgl_make_context_current(app->context) != 0) {
    LogError("RunWeb: this browser has no WebGL 2");
    QtMarkPage("webgl-missing");
    return 1;
  }
  WebMark("context");
  // Shaders then build on the browser's threads while the program goes on.
  emscripten_webgl_enable_extension(app->context, "KHR_parallel_shader_compile");
  app->device = render::CreateGlDevice();
  if (!app->device) {
    QtMarkPage("webgl-missing");
    return 1;
  }
  app->renderer = std::make_unique<render::Renderer>(*app->device);
  WebMark("renderer");
  app->frame.device = app->device.get();
  app->frame.graphics = "WebGL 2";

  app->engine = std::make_unique<Engine>();
  app->engine->SetPrefs(LocalStoragePrefs::Open());
  app->engine->SetVibrator([](int milliseconds) { QtVibrate(milliseconds); });
  auto audio = std::make_unique<WebAudioMixer>();
  app->audio = audio.get();
  app->engine->SetAudio(std::move(audio));
  FitCanvas();

  QtInstallHistory();
  EmscriptenVisibilityChangeEvent visibility;
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
    app->hidden = visibility.hidden;

  if (app->desc.start) app->desc.start(*app->engine);
  emscripten_set_main_loop(RunFrame, 0, EM_FALSE);
  // The first frame is made now, not at the next display callback: the browser shows it at its
  // next refresh, where waiting would only have started the work then. The callbacks go on
  // from it as from any other frame.
  RunFrame();
  // The page's events after it: none is handed to the page's listeners before this call
  // returns, so that listening from here misses nothing, and the first frame does not wait for
  // the dozen listeners to be set up.
  ListenToPage();
  return 0;
}

const CanvasFit& WebCanvas() { return app->fit; }
const WebFrameTimes& WebTimes() { return app->times; }
Vec2 WebCanvasOrigin() { return app->origin; }
void WebMark(const char* name) { QtTimelineMark(name); }
void WebWhenIdle(std::function<bool()> step) {
  app->idleWork.insert(app->idleWork.begin(), std::move(step));
}

}  // namespace qt

extern "C" EMSCRIPTEN_KEEPALIVE void QtWebIdle(double msLeft) { qt::RunIdle(msLeft); }
