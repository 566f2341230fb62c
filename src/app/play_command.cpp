/*
 * Runs the windowed game, plainly or with the development flags of `play`. PlayCommand reads the
 * flags, checks a given stage file, then layers callbacks onto an AppDesc: benchmark, swipe
 * script, frame limit, debug view and screenshots, in that order. RunDesktop then drives them, and
 * the start callback loads the content and opens the first scene or the chosen stage. SwipeScript
 * feeds pointer events into the engine's input one frame at a time. Builds without a desktop still
 * read the flags but end with a message.
 */
#include "app/play_command.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/frame_hooks.h"
#include "app/sim_runner.h"
#include "app/stages_dir.h"
#include "content/scenes.h"
#include "engine/engine.h"
#include "game/player/player_move4.h"

#ifdef QT_HAS_DESKTOP
#include "platform/linux/desktop_app.h"
#endif

namespace qt {
namespace {

// Plays swipes as a finger would on the window: a press at the centre, five moves of 1/27 of
// the screen's width each frame, a release, then a wait until the piece is idle again.
class SwipeScript {
 public:
  SwipeScript(std::string swipes, int startFrame) : swipes_(std::move(swipes)), wait_(startFrame) {}
  // Plays `pattern` again and again, one swipe every `period` frames (the benchmark's rolls).
  void Repeat(int period) { period_ = period; }

  // Called once per frame and queues at most one event. Phase 0 waits and then presses, phases 1
  // to 5 move, phase 6 releases, so one swipe takes seven frames. On a screen 540 wide each move
  // is 20, or 100 for the whole swipe.
  void BeforeFrame(Engine& engine, long long) {
    if (swipes_.empty()) return;
    if (phase_ == 0) {
      if (wait_ > 0) {
        --wait_;
        return;
      }
      // Without a period the next letter waits for an idle piece and the script ends after the
      // last one. With a period neither test applies: presses keep to the clock and the index
      // wraps around.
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
      at_ += ScreenDirection(letter_) * step_;
      engine.GetInput().Queue({PointerEventKind::Move, at_});
      ++phase_;
      return;
    }
    engine.GetInput().Queue({PointerEventKind::Release, at_});
    phase_ = 0;
    // The seven frames of the swipe count towards the period: with 60, 53 frames of waiting put
    // the next press exactly 60 frames after the last. A period under 7 leaves no wait at all.
    // Otherwise two frames pass before Idle is asked again.
    wait_ = period_ > 0 ? period_ - 7 : 2;
  }

 private:
  static bool Idle(Engine& engine) {
    // A scene without this object or its component counts as not idle, so the script holds its
    // next swipe until a stage is there.
    SceneObject* player = engine.Find("Player 1");
    PlayerMove4* move = player ? player->FindOwn<PlayerMove4>() : nullptr;
    return move && !move->ismove;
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

constexpr long long kMaxFrames = 1'000'000'000;  // about six months at 60 frames a second
constexpr int kMaxBenchFrames = 1'000'000;
constexpr int kMaxWindowSide = 8192;

// --screenshot FRAME:PATH, repeatable.
CommandLine::Parse ScreenshotParser(std::vector<Screenshot>& out) {
  // Holds `out` by reference, so the vector must outlive the reading of the flags. An empty string
  // means accepted; other text is the complaint.
  return [&out](const std::string& value) {
    // Splits at the first colon, so the path may contain more of them: 120:a:b.png is frame 120
    // and a:b.png. A value such as 120: has no path and is refused.
    size_t colon = value.find(':');
    long long frame = 0;
    if (colon == std::string::npos || !ReadWhole(value.substr(0, colon), frame) || frame < 1 ||
        frame > kMaxFrames || colon + 1 == value.size())
      return "takes FRAME:PATH, FRAME from 1 to " + std::to_string(kMaxFrames);
    out.push_back({frame, value.substr(colon + 1)});
    return std::string();
  };
}

// --size WxH, the window's size in screen units.
CommandLine::Parse SizeParser(int& width, int& height) {
  return [&width, &height](const std::string& value) {
    // npos has to be ruled out first, as npos + 1 wraps to 0 and would read the whole value as the
    // height. Width and height are written only once both have passed.
    size_t x = value.find('x');
    long long w = 0, h = 0;
    if (x == std::string::npos || !ReadWhole(value.substr(0, x), w) ||
        !ReadWhole(value.substr(x + 1), h) || w < 1 || h < 1 || w > kMaxWindowSide ||
        h > kMaxWindowSide)
      return "takes WxH, each from 1 to " + std::to_string(kMaxWindowSide);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return std::string();
  };
}

}  // namespace

// Shared by builds with and without a window, so --help and usage errors behave alike in both.
bool ReadPlayOptions(int argc, char** argv, PlayOptions& o, int& status) {
  CommandLine line("play", "Opens the game in a window, on the title or directly in a stage.");
  line.Whole("--stage", "N", o.stage, 1, kStageCount, "opens stage N at once")
      .Text("--file", "STAGE_FILE", o.stageFile, "plays this file in stage N's place (N = 1)")
      .Value("--swipes", "SEQ", SwipesParser(o.swipes), "swipes to play: F, B, L, R")
      .Value("--screenshot", "FRAME:PATH", ScreenshotParser(o.screenshots),
             "saves a PNG after that frame (repeatable)")
      .Whole("--frames", "N", o.frames, 1, kMaxFrames, "ends after N frames")
      .Whole("--bench-frames", "N", o.benchFrames, 1, kMaxBenchFrames,
             "times N frames with a roll every second and prints the figures")
      .Value("--size", "WxH", SizeParser(o.width, o.height), "the window's size (540x960)")
      .Switch("--debug", o.debugView,
              "starts in the debug view (F1 switches it) with the maintenance panel")
      .Text("--prefs", "DIR", o.prefsDirectory, "keeps the saved progress in DIR");
  return line.Read(argc, argv, status);
}

#ifdef QT_HAS_DESKTOP

namespace {

// The way back of a benchmark roll.
char Opposite(char c) {
  switch (c) {
    case 'F':
      return 'B';
    case 'B':
      return 'F';
    case 'L':
      return 'R';
    default:
      return 'L';
  }
}

}  // namespace

int RunGame() {
  if (!DesktopAvailable()) {
    std::fputs("quarterturn: no display to open the game window on (set DISPLAY)\n", stderr);
    return 1;
  }
  std::string dir = ShippedStagesDir();
  AppDesc desc;
  AddDebugView(desc, false);
  AddScreenshots(desc, {});
  // Captures the folder by value because the callback runs later, from within RunDesktop.
  desc.start = [dir](Engine& engine) {
    RegisterGameScenes(engine, LoadGameContent(engine, dir));
    engine.LoadSceneNow(0);
  };
  return RunDesktop(desc);
}

int PlayCommand(int argc, char** argv) {
  PlayOptions o;
  if (int status = 0; !ReadPlayOptions(argc, argv, o, status)) return status;
  if (!DesktopAvailable()) {
    std::fputs("quarterturn play: no display to open the game window on (set DISPLAY)\n", stderr);
    return 1;
  }
  int stage = o.stage;
  std::string dir = ShippedStagesDir();
  if (!o.stageFile.empty()) {
    // A file needs a stage number to stand in for, so without --stage it takes the place of stage
    // 1.
    if (stage == 0) stage = 1;
    // Parsed here only to report a bad file before a window opens; the start callback loads it
    // again for play.
    puzzle::StageResult parsed = puzzle::LoadStageFile(o.stageFile);
    if (!parsed) {
      std::fprintf(stderr, "%s\n", parsed.error.c_str());
      return 2;
    }
  }
  AppDesc desc;
  auto script = std::make_shared<SwipeScript>(o.swipes, 90);
  if (o.benchFrames > 0 && stage > 0) {
    // A roll every second: the stage's first solution move and back again.
    std::string pattern = "FB";
    {
      // Stage 7 is looked up as 07.stage. If it cannot be read or holds no solution, the pattern
      // stays FB; a solution RRF gives RL.
      std::string path = dir + "/" + (stage < 10 ? "0" : "") + std::to_string(stage) + ".stage";
      puzzle::StageResult parsed = puzzle::LoadStageFile(path);
      if (parsed && parsed.stage->solution && !parsed.stage->solution->empty()) {
        char first = (*parsed.stage->solution)[0];
        pattern = std::string{first, Opposite(first)};
      }
    }
    // Replaces the script made from --swipes. Its 90 frames of waiting equal the benchmark's
    // warmup, so the first press falls in the first timed frame.
    script = std::make_shared<SwipeScript>(pattern, 90);
    script->Repeat(60);
  }
  // The timed frames start once the stage has been entered and drawn (the fade in included).
  if (o.benchFrames > 0) AddBenchmark(desc, stage > 0 ? 90 : 0, o.benchFrames);
  // Runs the benchmark's callback, if there is one, before the script, so no swipe is queued in
  // the frame that ends the run.
  desc.frame = [script, next = std::move(desc.frame)](Engine& engine, AppFrame& frame) {
    if (next && !next(engine, frame)) return false;
    script->BeforeFrame(engine, frame.number);
    return true;
  };
  // A benchmark ends by its own count, so --frames has no effect beside it.
  if (o.frames > 0 && o.benchFrames == 0) AddFrameLimit(desc, o.frames);
  AddDebugView(desc, o.debugView);
  AddScreenshots(desc, o.screenshots);
  desc.width = o.width;
  desc.height = o.height;
  // `o` lives until RunDesktop has returned, which keeps this pointer valid for the whole run.
  if (!o.prefsDirectory.empty()) desc.prefsDirectory = o.prefsDirectory.c_str();
  std::string stageFile = o.stageFile;
  bool maintenance = o.debugView;
  desc.start = [dir, stageFile, stage, maintenance](Engine& engine) {
    std::shared_ptr<GameContent> content = LoadGameContent(engine, dir);
    content->maintenance = maintenance;
    // Stage numbers start at 1 and the vector at 0. The swap is made before the scenes are
    // registered with this content.
    if (!stageFile.empty())
      content->stages[static_cast<size_t>(stage - 1)] = puzzle::LoadStageFile(stageFile);
    RegisterGameScenes(engine, content);
    engine.LoadSceneNow(0);
    // Follows the loading of the first scene, which happens in either case; with stage 0 the game
    // stays there.
    if (stage > 0) OpenStageDirectly(engine, stage);
  };
  return RunDesktop(desc);
}

#else

int RunGame() {
  std::fputs("quarterturn: this build has no window (GLFW, OpenAL or GLES were not found)\n",
             stderr);
  return 1;
}

int PlayCommand(int argc, char** argv) {
  PlayOptions o;
  if (int status = 0; !ReadPlayOptions(argc, argv, o, status)) return status;
  return RunGame();
}

#endif

}  // namespace qt
