/*
 * Connects GLFW to the engine: callbacks translate mouse, keys and text into engine input, while
 * RunDesktop builds the parts, loops over frames and tears everything down. The callbacks find the
 * engine through a Window stored as the GLFW user pointer, so that pointer is set before they are
 * installed. Each pass polls events, asks the program whether to go on, steps the engine, draws
 * and swaps, then waits for its deadline if the clock is real time. Renderer, device and engine
 * are destroyed while the GL context still exists; the window and GLFW follow.
 */
#include "platform/linux/desktop_app.h"

#define GLFW_INCLUDE_NONE
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui_system.h"
#include "platform/linux/openal_mixer.h"
#include "platform/storage/file_prefs.h"
#include "render/gl/gl_device.h"
#include "render/renderer.h"

namespace qt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;
constexpr const char* kDefaultTitle = "Quarterturn";

// What the callbacks need, since GLFW hands them only the window. It lives on RunDesktop's stack
// beside the engine it points to, so the user pointer is cleared before both go.
struct Window {
  GLFWwindow* handle = nullptr;
  Engine* engine = nullptr;
  const AppDesc* desc = nullptr;
  bool buttonDown = false;
  GLFWcursor* hand = nullptr;  // over a button a click would press
  bool overButton = false;
};

// Cursor positions come in window coordinates from the top-left; the engine wants framebuffer
// pixels from the bottom-left.
Vec2 ToScreen(GLFWwindow* w, double x, double y) {
  int ww = 0, wh = 0, fw = 0, fh = 0;
  glfwGetWindowSize(w, &ww, &wh);
  glfwGetFramebufferSize(w, &fw, &fh);
  // A 540 x 960 window with a 1080 x 1920 framebuffer scales by 2: the cursor at (100, 200)
  // becomes (200, 1920 - 400) = (200, 1520). A window of size zero falls back to scale 1 instead
  // of dividing by zero.
  float sx = ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1;
  float sy = wh > 0 ? static_cast<float>(fh) / static_cast<float>(wh) : 1;
  return {static_cast<float>(x) * sx, static_cast<float>(fh) - static_cast<float>(y) * sy};
}

Window& Of(GLFWwindow* w) { return *static_cast<Window*>(glfwGetWindowUserPointer(w)); }

void OnMouseButton(GLFWwindow* w, int button, int action, int) {
  Window& win = Of(w);
  // The mouse's back button is the system's way back, as in a browser.
  if (button == GLFW_MOUSE_BUTTON_4 && action == GLFW_PRESS)
    win.engine->GetInput().QueueKey(Key::Back);
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  double x = 0, y = 0;
  // The button callback carries no position, so the cursor is asked for it.
  glfwGetCursorPos(w, &x, &y);
  bool press = action == GLFW_PRESS;
  win.buttonDown = press;
  win.engine->GetInput().Queue(
      {press ? PointerEventKind::Press : PointerEventKind::Release, ToScreen(w, x, y)});
}

void OnCursor(GLFWwindow* w, double x, double y) {
  Window& win = Of(w);
  // Only drags matter to the game; hovering would just fill the queue, and only sets the cursor.
  if (win.buttonDown)
    win.engine->GetInput().Queue({PointerEventKind::Move, ToScreen(w, x, y)});
  else
    win.engine->GetInput().SetHoverPosition(ToScreen(w, x, y));
}

// Also called by hand from RunDesktop, because GLFW reports only changes and the engine needs the
// first size too.
void OnFramebufferSize(GLFWwindow* w, int width, int height) {
  Input& input = Of(w).engine->GetInput();
  int windowWidth = 0, windowHeight = 0;
  glfwGetWindowSize(w, &windowWidth, &windowHeight);
  if (windowWidth > 0)
    input.SetPixelsPerPoint(static_cast<float>(width) / static_cast<float>(windowWidth));
  input.SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
  input.SetSafeArea({0, 0, static_cast<float>(width), static_cast<float>(height)});
}

void OnKey(GLFWwindow* w, int key, int, int action, int) {
  // Repeats pass this check so that a held Backspace goes on erasing in a text field; the check
  // further down drops them for game keys.
  if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
  Window& win = Of(w);
  if (win.desc->event && action == GLFW_PRESS && (key == GLFW_KEY_F1 || key == GLFW_KEY_F12))
    win.desc->event(*win.engine,
                    {key == GLFW_KEY_F1 ? AppEventKind::DebugKey : AppEventKind::ScreenshotKey});
  if (win.engine->Ui().Focused()) {
    if (key == GLFW_KEY_BACKSPACE) win.engine->Ui().TypeText("\b");
    if (key == GLFW_KEY_ENTER) win.engine->Ui().TypeText("\n");
    return;  // typing into the field, not playing
  }
  if (action != GLFW_PRESS) return;
  static constexpr struct {
    int glfw;
    Key key;
  } kKeys[] = {{GLFW_KEY_UP, Key::Up},         {GLFW_KEY_DOWN, Key::Down},
               {GLFW_KEY_LEFT, Key::Left},     {GLFW_KEY_RIGHT, Key::Right},
               {GLFW_KEY_W, Key::W},           {GLFW_KEY_A, Key::A},
               {GLFW_KEY_S, Key::S},           {GLFW_KEY_D, Key::D},
               {GLFW_KEY_R, Key::R},           {GLFW_KEY_Z, Key::Z},
               {GLFW_KEY_ENTER, Key::Enter},   {GLFW_KEY_KP_ENTER, Key::Enter},
               {GLFW_KEY_SPACE, Key::Space},   {GLFW_KEY_ESCAPE, Key::Escape},
               {GLFW_KEY_BACKSPACE, Key::Back}};
  for (const auto& k : kKeys)
    if (k.glfw == key) win.engine->GetInput().QueueKey(k.key);
}

void OnChar(GLFWwindow* w, unsigned int codepoint) {
  // Four bytes for the longest sequence and one for the terminator. As an example, U+00E9 takes
  // the two-byte branch: 0xc0 | 3 gives 0xc3 and 0x80 | 0x29 gives 0xa9.
  char utf8[5] = {};
  if (codepoint < 0x80) {
    utf8[0] = static_cast<char>(codepoint);
  } else if (codepoint < 0x800) {
    utf8[0] = static_cast<char>(0xc0 | (codepoint >> 6));
    utf8[1] = static_cast<char>(0x80 | (codepoint & 0x3f));
  } else if (codepoint < 0x10000) {
    utf8[0] = static_cast<char>(0xe0 | (codepoint >> 12));
    utf8[1] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3f));
    utf8[2] = static_cast<char>(0x80 | (codepoint & 0x3f));
  } else {
    utf8[0] = static_cast<char>(0xf0 | (codepoint >> 18));
    utf8[1] = static_cast<char>(0x80 | ((codepoint >> 12) & 0x3f));
    utf8[2] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3f));
    utf8[3] = static_cast<char>(0x80 | (codepoint & 0x3f));
  }
  Of(w).engine->Ui().TypeText(utf8);
}

GLFWwindow* OpenWindow(const AppDesc& desc) {
  const int width = desc.width > 0 ? desc.width : kDefaultWidth;
  const int height = desc.height > 0 ? desc.height : kDefaultHeight;
  const char* title = desc.title ? desc.title : kDefaultTitle;
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  // GLES 3 first: it speaks the shaders' own language; GL 3.3 core reads them as well.
  // QUARTERTURN_GL=core skips ES, to check the desktop GL path on machines that have both.
  const char* flavour = std::getenv("QUARTERTURN_GL");
  if (!flavour || std::string_view(flavour) != "core") {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    GLFWwindow* w = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (w) return w;
  }
  // Hints persist between calls, so the ES client API and version set above have to be overwritten
  // here.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  return glfwCreateWindow(width, height, title, nullptr, nullptr);
}

}  // namespace

bool DesktopAvailable() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  return (display && *display) || (wayland && *wayland);
}

int RunDesktop(const AppDesc& desc) {
  // Besides errors this prints every line tagged by the mixer or the GL device, whatever its
  // level, such as the mixer's note that it found no audio device. Each return path has to remove
  // the sink again.
  int errorSink = AddLogSink([](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error || line.rfind("<OpenAlMixer>", 0) == 0 ||
        line.rfind("<GlDevice>", 0) == 0)
      std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  });
  // Installed before glfwInit, so a failure in there is printed too.
  glfwSetErrorCallback([](int code, const char* text) {
    std::fprintf(stderr, "quarterturn: GLFW error %d: %s\n", code, text);
  });
  if (!glfwInit()) {
    std::fputs("quarterturn: no display to open a window on\n", stderr);
    RemoveLogSink(errorSink);
    return 1;
  }
  GLFWwindow* handle = OpenWindow(desc);
  if (!handle) {
    std::fputs("quarterturn: could not open a GL window\n", stderr);
    glfwTerminate();
    RemoveLogSink(errorSink);
    return 1;
  }
  glfwMakeContextCurrent(handle);
  const bool fixedClock = desc.fixedFrameTime > 0;
  // Acts on the current context, so it has to follow glfwMakeContextCurrent. With a fixed clock, 0
  // keeps the swap from waiting for the display.
  glfwSwapInterval(fixedClock ? 0 : 1);

  int status = 0;
  {
    Engine engine;
    Window win;
    win.handle = handle;
    win.engine = &engine;
    win.desc = &desc;
    win.hand = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
    glfwSetWindowUserPointer(handle, &win);
    glfwSetMouseButtonCallback(handle, OnMouseButton);
    glfwSetCursorPosCallback(handle, OnCursor);
    glfwSetFramebufferSizeCallback(handle, OnFramebufferSize);
    glfwSetKeyCallback(handle, OnKey);
    glfwSetCharCallback(handle, OnChar);
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(handle, &fw, &fh);
    OnFramebufferSize(handle, fw, fh);

    engine.SetAudio(OpenAlMixer::Open());
    if (desc.prefsDirectory)
      engine.SetPrefs(std::make_unique<FilePrefs>(desc.prefsDirectory));
    else
      engine.SetPrefs(std::make_unique<FilePrefs>());

    std::unique_ptr<render::Device> device = render::CreateGlDevice();
    std::unique_ptr<render::Renderer> renderer;
    if (device) renderer = std::make_unique<render::Renderer>(*device);
    if (!renderer || !renderer->Ready()) {
      std::fputs("quarterturn: the renderer could not start\n", stderr);
      // Skips start, the loop and stop, but still runs the shared cleanup below.
      status = 1;
    } else {
      if (desc.start) desc.start(engine);
      AppFrame frame;
      frame.device = device.get();
      const char* graphics = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      frame.graphics = graphics ? graphics : "?";
      Clock::time_point last = Clock::now();
      Clock::time_point next = last;
      while (!glfwWindowShouldClose(handle)) {
        ++frame.number;
        glfwPollEvents();
        glfwGetFramebufferSize(handle, &fw, &fh);
        frame.width = fw;
        frame.height = fh;
        frame.debugView = false;
        if (desc.frame && !desc.frame(engine, frame)) break;
        // Taken after the frame callback, so previousMs leaves out the time that callback spends.
        Clock::time_point start = Clock::now();
        // The upper limit keeps a stall from becoming one huge step: after 2 s the engine advances
        // by just 0.1 s.
        float dt = fixedClock
                       ? desc.fixedFrameTime
                       : std::clamp(std::chrono::duration<float>(start - last).count(), 0.0f, 0.1f);
        last = start;
        engine.Frame(dt);
        const Input& input = engine.GetInput();
        bool over = input.HasHover() && engine.Ui().ButtonAt(engine, input.HoverPosition());
        // The cursor is set only when the answer changes; null brings back the default arrow.
        if (over != win.overButton) glfwSetCursor(handle, over ? win.hand : nullptr);
        win.overButton = over;
        // Asked again after the engine step, so the picture is drawn at the size the framebuffer
        // has now.
        glfwGetFramebufferSize(handle, &fw, &fh);
        frame.width = fw;
        frame.height = fh;
        render::FrameDesc draw;
        draw.width = fw;
        draw.height = fh;
        draw.debugView = frame.debugView;
        renderer->Render(engine, draw);
        if (desc.drawn) desc.drawn(engine, frame);
        glfwSwapBuffers(handle);
        // Includes any wait inside the swap but not the pacing sleep below; the next frame's
        // callbacks read it.
        frame.previousMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (fixedClock) continue;
        // Pace to the target frame rate; a late frame starts the next at once.
        int fps = engine.GetTime().targetFramesPerSecond > 0
                      ? engine.GetTime().targetFramesPerSecond
                      : 60;
        // Counts from the last deadline, not from now, so small oversleeps don't add up. At 60 fps
        // the step is about 16.7 ms: a frame done after 10 ms sleeps about 6.7, while one done
        // after 40 moves the deadline to now, so no burst of short frames follows to catch up.
        next +=
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        Clock::time_point now = Clock::now();
        if (next > now)
          std::this_thread::sleep_until(next);
        else
          next = now;
      }
      if (desc.stop) desc.stop(engine);
    }
    // The renderer was built on a reference to the device, so it goes first; both go while the
    // context is still current.
    renderer.reset();
    device.reset();
    glfwSetWindowUserPointer(handle, nullptr);
    if (win.hand) glfwDestroyCursor(win.hand);
  }
  glfwDestroyWindow(handle);
  glfwTerminate();
  RemoveLogSink(errorSink);
  return status;
}

}  // namespace qt
