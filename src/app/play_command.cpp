#include "app/play_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/engine.h"
#include "game/player/player_move4.h"

#ifdef QT_HAS_DESKTOP
#include "platform/linux/desktop_app.h"
#endif

namespace qt {
namespace {

namespace fs = std::filesystem;

// The stages the program ships with: beside the installed program, else the source tree's.
std::string StagesDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec)
    for (fs::path candidate : {exe.parent_path() / "stages",
                               exe.parent_path() / ".." / "share" / "quarterturn" / "stages"})
      if (fs::is_directory(candidate, ec)) return candidate.string();
#ifdef QT_SOURCE_STAGES_DIR
  return QT_SOURCE_STAGES_DIR;
#else
  return "stages";
#endif
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "quarterturn play: %s\n", message.c_str());
  std::fputs(
      "usage: quarterturn play [--stage N] [--file STAGE_FILE] [--swipes SEQ] [--screenshot FRAME:PATH] [--frames N]\n"
      "                        [--bench-frames N] [--size WxH] [--debug] [--prefs DIR]\n",
      stderr);
  return 2;
}

// Plays swipes as a finger would on the window: a press at the centre, five moves of 1/27 of
// the screen's width each frame, a release, then a wait until the piece is idle again.
class SwipeScript {
 public:
  SwipeScript(std::string swipes, int startFrame) : swipes_(std::move(swipes)), wait_(startFrame) {}
  // Plays `pattern` again and again, one swipe every `period` frames (the benchmark's rolls).
  void Repeat(int period) { period_ = period; }

  void BeforeFrame(Engine& engine, long long) {
    if (swipes_.empty()) return;
    if (phase_ == 0) {
      if (wait_ > 0) {
        --wait_;
        return;
      }
      if (period_ == 0 && !Idle(engine)) return;
      if (period_ == 0 && next_ >= swipes_.size()) return;
      letter_ = swipes_[next_ % swipes_.size()];
      ++next_;
      Vec2 size = engine.GetInput().ScreenSize();
      at_ = size * 0.5f;
      step_ = size.x / 27;
      engine.GetInput().Queue({PointerEventKind::Press, at_});
      phase_ = 1;
      return;
    }
    if (phase_ <= 5) {
      at_ += Direction() * step_;
      engine.GetInput().Queue({PointerEventKind::Move, at_});
      ++phase_;
      return;
    }
    engine.GetInput().Queue({PointerEventKind::Release, at_});
    phase_ = 0;
    wait_ = period_ > 0 ? period_ - 7 : 2;
  }

 private:
  static bool Idle(Engine& engine) {
    SceneObject* player = engine.Find("Player 1");
    PlayerMove4* move = player ? player->FindOwn<PlayerMove4>() : nullptr;
    return move && !move->ismove;
  }
  Vec2 Direction() const {
    switch (letter_) {
      case 'F': return {0, 1};
      case 'B': return {0, -1};
      case 'R': return {1, 0};
      default: return {-1, 0};
    }
  }

  std::string swipes_;
  size_t next_ = 0;
  int wait_ = 0;
  int phase_ = 0;
  int period_ = 0;
  char letter_ = 'F';
  Vec2 at_;
  float step_ = 40;
};

char Opposite(char c) {
  switch (c) {
    case 'F': return 'B';
    case 'B': return 'F';
    case 'L': return 'R';
    default: return 'L';
  }
}

}  // namespace

#ifdef QT_HAS_DESKTOP

int RunGame() {
  if (!DesktopAvailable()) {
    std::fputs("quarterturn: no display to open the game window on (set DISPLAY)\n", stderr);
    return 1;
  }
  std::string dir = StagesDir();
  return RunDesktop(
      [dir](Engine& engine) { RegisterGameScenes(engine, LoadGameContent(engine, dir)); }, 0);
}

int PlayCommand(int argc, char** argv) {
  DesktopOptions options;
  int stage = 0;
  std::string swipes;
  std::string stageFile;  // plays this file as stage `stage`
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--debug") {
      options.debugView = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(flag + " needs a value");
    std::string value = argv[++i];
    if (flag == "--stage") {
      stage = std::atoi(value.c_str());
      if (stage < 1 || stage > kStageCount) return Usage("no stage " + value);
    } else if (flag == "--file") {
      stageFile = value;
    } else if (flag == "--swipes") {
      swipes = value;
      for (char c : swipes)
        if (c != 'F' && c != 'B' && c != 'L' && c != 'R') return Usage("swipes are F, B, L and R");
    } else if (flag == "--screenshot") {
      size_t colon = value.find(':');
      if (colon == std::string::npos) return Usage("--screenshot takes FRAME:PATH");
      options.screenshots.push_back({std::atoll(value.substr(0, colon).c_str()), value.substr(colon + 1)});
    } else if (flag == "--frames") {
      options.maxFrames = std::atoll(value.c_str());
    } else if (flag == "--bench-frames") {
      options.benchFrames = std::atoi(value.c_str());
    } else if (flag == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2)
        return Usage("--size takes WxH");
    } else if (flag == "--prefs") {
      options.prefsDirectory = value;
    } else {
      return Usage("unknown flag " + flag);
    }
  }
  if (!DesktopAvailable()) {
    std::fputs("quarterturn play: no display to open the game window on (set DISPLAY)\n", stderr);
    return 1;
  }
  std::string dir = StagesDir();
  auto content = std::make_shared<std::shared_ptr<GameContent>>();
  if (!stageFile.empty()) {
    if (stage == 0) stage = 1;
    puzzle::StageResult parsed = puzzle::LoadStageFile(stageFile);
    if (!parsed) {
      std::fprintf(stderr, "%s\n", parsed.error.c_str());
      return 2;
    }
  }
  auto registerScenes = [dir, content, stageFile, stage](Engine& engine) {
    *content = LoadGameContent(engine, dir);
    if (!stageFile.empty())
      (*content)->stages[static_cast<size_t>(stage - 1)] = puzzle::LoadStageFile(stageFile);
    RegisterGameScenes(engine, *content);
  };
  auto script = std::make_shared<SwipeScript>(swipes, 90);
  if (options.benchFrames > 0 && stage > 0) {
    // A roll every second: the stage's first solution move and back again.
    std::string pattern = "FB";
    {
      std::string path = dir + "/" + (stage < 10 ? "0" : "") + std::to_string(stage) + ".stage";
      puzzle::StageResult parsed = puzzle::LoadStageFile(path);
      if (parsed && parsed.stage->solution && !parsed.stage->solution->empty()) {
        char first = (*parsed.stage->solution)[0];
        pattern = std::string{first, Opposite(first)};
      }
    }
    // The timed frames start once the stage has been entered and drawn (the fade in included).
    options.benchWarmup = 90;
    script = std::make_shared<SwipeScript>(pattern, 90);
    script->Repeat(60);
  }
  options.beforeFrame = [script](Engine& engine, long long frame) { script->BeforeFrame(engine, frame); };
  if (stage == 0) return RunDesktop(registerScenes, 0, options);
  return RunDesktop(registerScenes, 0, options,
                    [stage](Engine& engine) { OpenStageDirectly(engine, stage); });
}

#else

int RunGame() {
  std::fputs("quarterturn: this build has no window (GLFW, OpenAL or GLES were not found)\n", stderr);
  return 1;
}

int PlayCommand(int, char**) { return RunGame(); }

#endif

}  // namespace qt
