// The web build's pure parts: the canvas's backing store and coordinate mapping, the touch
// and mouse pointer, and the frame pacing. They are plain C++ and tested natively.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input.h"
#include "platform/web/canvas_fit.h"
#include "platform/web/frame_pacer.h"
#include "platform/web/key_codes.h"
#include "platform/web/pointer_tracker.h"

namespace qt {
namespace {

struct FitCase {
  const char* what;
  float cssWidth, cssHeight, ratio;
  int width, height;
};

TEST(CanvasFitTest, BackingStoreFollowsThePixelRatioWithinTheCaps) {
  const FitCase cases[] = {
      {"phone at ratio 3 is held at ratio 2", 390, 844, 3, 780, 1688},
      {"phone at ratio 1", 390, 844, 1, 390, 844},
      {"fractional ratio", 412, 915, 1.75f, 721, 1601},
      {"tall tablet: long side capped, aspect kept", 1024, 1366, 2, 1080, 1441},
      {"landscape desktop: short side is the height", 1920, 1080, 1, 1920, 1080},
      {"wide window at ratio 2: both sides capped", 2560, 1080, 2, 1920, 810},
      {"zoomed-out page keeps a ratio below 1", 800, 600, 0.5f, 400, 300},
      {"a missing ratio counts as 1", 300, 500, 0, 300, 500},
      {"a collapsed canvas still has one pixel", 0, 0, 2, 2, 2},
  };
  for (const FitCase& c : cases) {
    CanvasFit fit = CanvasFit::For(c.cssWidth, c.cssHeight, c.ratio);
    EXPECT_EQ(fit.width, c.width) << c.what;
    EXPECT_EQ(fit.height, c.height) << c.what;
    EXPECT_LE(std::max(fit.width, fit.height), CanvasFit::kMaxLongSide) << c.what;
    EXPECT_LE(std::min(fit.width, fit.height), CanvasFit::kMaxShortSide) << c.what;
  }
}

TEST(CanvasFitTest, CssPointsMapToBottomLeftScreenPixels) {
  CanvasFit fit = CanvasFit::For(390, 844, 3);  // 780 x 1688
  struct {
    Vec2 css, screen;
  } cases[] = {
      {{0, 0}, {0, 1688}},       // top-left of the page is the top of the screen
      {{0, 844}, {0, 0}},        // bottom-left is the origin
      {{195, 422}, {390, 844}},  // centre
      {{390, 100}, {780, 1488}},
  };
  for (const auto& c : cases) {
    Vec2 s = fit.CssToScreen(c.css);
    EXPECT_FLOAT_EQ(s.x, c.screen.x);
    EXPECT_FLOAT_EQ(s.y, c.screen.y);
  }
}

TEST(CanvasFitTest, ScreenRectanglesMapBackToTopLeftCssRectangles) {
  CanvasFit fit = CanvasFit::For(390, 844, 3);
  // A button 200 x 100 screen pixels whose bottom-left corner is at (100, 1500): its top edge
  // is 1688 - 1600 = 88 pixels below the top, 44 CSS pixels.
  Rect css = fit.ScreenToCss({100, 1500, 200, 100});
  EXPECT_FLOAT_EQ(css.x, 50);
  EXPECT_FLOAT_EQ(css.y, 44);
  EXPECT_FLOAT_EQ(css.width, 100);
  EXPECT_FLOAT_EQ(css.height, 50);
  // Round trip of the rectangle's corners through both mappings.
  Vec2 topLeft = fit.CssToScreen({css.x, css.y});
  EXPECT_FLOAT_EQ(topLeft.x, 100);
  EXPECT_FLOAT_EQ(topLeft.y, 1600);
}

TEST(CanvasFitTest, SafeAreaComesFromTheInsets) {
  CanvasFit fit = CanvasFit::For(390, 844, 3);
  // A notch of 47 CSS pixels on top and a home bar of 34 below.
  Rect safe = fit.SafeArea(47, 0, 34, 0);
  EXPECT_FLOAT_EQ(safe.x, 0);
  EXPECT_FLOAT_EQ(safe.y, 68);
  EXPECT_FLOAT_EQ(safe.width, 780);
  EXPECT_FLOAT_EQ(safe.height, 1688 - 68 - 94);
  // Insets that overlap leave an empty area, never a negative one.
  Rect squeezed = fit.SafeArea(600, 300, 600, 300);
  EXPECT_GE(squeezed.width, 0);
  EXPECT_GE(squeezed.height, 0);
  EXPECT_EQ(fit.SafeArea(0, 0, 0, 0), (Rect{0, 0, 780, 1688}));
}

// What the engine sees of a queue of pointer events, frame by frame.
struct Seen {
  bool pressed, held, released;
  Vec2 position;
};

std::vector<Seen> Drain(Input& input, int frames) {
  std::vector<Seen> out;
  for (int i = 0; i < frames; ++i) {
    input.Sample();
    out.push_back({input.PointerPressed(), input.PointerHeld(), input.PointerReleased(),
                   input.PointerPosition()});
  }
  return out;
}

using Touch = PointerTracker::Touch;

TEST(PointerTrackerTest, FirstFingerIsThePointerAndOthersAreIgnored) {
  Input input;
  PointerTracker tracker;
  Touch first{7, {100, 100}};
  tracker.TouchStart(&first, 1, input);
  Touch second{9, {500, 500}};
  tracker.TouchStart(&second, 1, input);  // a second finger lands
  Touch both[] = {{9, {600, 600}}, {7, {100, 300}}};
  tracker.TouchMove(both, 2, input);
  tracker.TouchEnd(&second, 1, input);  // the second finger lifts: no release
  std::vector<Seen> seen = Drain(input, 2);
  EXPECT_TRUE(seen[0].pressed);
  EXPECT_EQ(seen[0].position, (Vec2{100, 100}));
  EXPECT_TRUE(seen[1].held);
  EXPECT_FALSE(seen[1].released);
  EXPECT_EQ(seen[1].position, (Vec2{100, 300}));  // the first finger's move, not the second's

  Touch lift{7, {100, 320}};
  tracker.TouchEnd(&lift, 1, input);
  seen = Drain(input, 1);
  EXPECT_TRUE(seen[0].released);
  EXPECT_EQ(seen[0].position, (Vec2{100, 320}));
  EXPECT_FALSE(tracker.Held());
}

// A pinch is no swipe: the engine hears of the second finger, whether it lands later or in the
// same event as the first, and not of a lone finger.
TEST(PointerTrackerTest, ASecondFingerMarksThePressAsAPinch) {
  const struct {
    const char* name;
    std::vector<std::vector<Touch>> starts;  // one touchstart event each
    bool pinched;
  } cases[] = {
      {"one finger", {{{1, {10, 10}}}}, false},
      {"a second finger later", {{{1, {10, 10}}}, {{2, {90, 90}}}}, true},
      {"two fingers in one event", {{{1, {10, 10}}, {2, {90, 90}}}}, true},
  };
  for (const auto& c : cases) {
    Input input;
    PointerTracker tracker;
    for (const auto& event : c.starts)
      tracker.TouchStart(event.data(), static_cast<int>(event.size()), input);
    Touch lift{1, {200, 10}};
    tracker.TouchEnd(&lift, 1, input);
    std::vector<Seen> seen = Drain(input, 2);
    EXPECT_TRUE(seen[0].pressed) << c.name;
    EXPECT_EQ(seen[0].position, (Vec2{10, 10})) << c.name;
    EXPECT_TRUE(seen[1].released) << c.name;
    EXPECT_EQ(seen[1].position, (Vec2{200, 10})) << c.name << ": the first finger's own lift";
    EXPECT_EQ(input.PointerPinched(), c.pinched) << c.name;
  }
}

TEST(KeyCodesTest, PlacesOfKeysNotTheirLetters) {
  EXPECT_EQ(KeyOfCode("ArrowUp"), Key::Up);
  EXPECT_EQ(KeyOfCode("KeyW"), Key::W);
  EXPECT_EQ(KeyOfCode("KeyZ"), Key::Z) << "where Z is on a QWERTY board, whatever it prints";
  EXPECT_EQ(KeyOfCode("NumpadEnter"), Key::Enter);
  EXPECT_EQ(KeyOfCode("Space"), Key::Space);
  EXPECT_EQ(KeyOfCode("Escape"), Key::Escape);
  EXPECT_EQ(KeyOfCode("KeyQ"), std::nullopt);
  EXPECT_EQ(KeyOfCode(""), std::nullopt);
}

TEST(PointerTrackerTest, AfterTheFirstFingerLiftsANewTouchTakesOver) {
  Input input;
  PointerTracker tracker;
  Touch a{1, {10, 10}}, b{2, {50, 50}};
  tracker.TouchStart(&a, 1, input);
  tracker.TouchStart(&b, 1, input);
  tracker.TouchEnd(&a, 1, input);
  tracker.TouchMove(&b, 1, input);  // b was never the pointer: still ignored
  Touch c{3, {70, 70}};
  tracker.TouchStart(&c, 1, input);
  std::vector<Seen> seen = Drain(input, 3);
  EXPECT_TRUE(seen[0].pressed);
  EXPECT_TRUE(seen[1].released);
  EXPECT_EQ(seen[1].position, (Vec2{10, 10}));
  EXPECT_TRUE(seen[2].pressed);
  EXPECT_EQ(seen[2].position, (Vec2{70, 70}));
}

TEST(PointerTrackerTest, MouseActsOnlyWithItsPrimaryButtonAndNoFingerDown) {
  Input input;
  PointerTracker tracker;
  tracker.MouseMove({5, 5}, input);     // hover: nothing
  tracker.MouseDown(2, {5, 5}, input);  // right button: nothing
  tracker.MouseDown(0, {20, 20}, input);
  tracker.MouseMove({40, 20}, input);
  Touch t{4, {300, 300}};
  tracker.TouchStart(&t, 1, input);     // a finger while the mouse holds: ignored
  tracker.MouseUp(2, {40, 20}, input);  // other button up: nothing
  tracker.MouseUp(0, {60, 20}, input);
  std::vector<Seen> seen = Drain(input, 3);
  EXPECT_TRUE(seen[0].pressed);
  EXPECT_EQ(seen[0].position, (Vec2{20, 20}));
  EXPECT_TRUE(seen[1].released);
  EXPECT_EQ(seen[1].position, (Vec2{60, 20}));
  EXPECT_FALSE(seen[2].held);

  // Emulated mouse events while a finger is down do nothing.
  tracker.TouchStart(&t, 1, input);
  tracker.MouseDown(0, {1, 1}, input);
  tracker.MouseUp(0, {1, 1}, input);
  seen = Drain(input, 2);
  EXPECT_TRUE(seen[0].pressed);
  EXPECT_EQ(seen[0].position, (Vec2{300, 300}));
  EXPECT_TRUE(seen[1].held);
}

// Animation-frame times of a display at `hz`, starting at 0, for `seconds`.
std::vector<double> Callbacks(double hz, double seconds) {
  std::vector<double> t;
  for (int i = 0; i / hz < seconds; ++i) t.push_back(i / hz);
  return t;
}

TEST(FramePacerTest, KeepsTheTargetRateOnEveryDisplayRate) {
  struct {
    double hz;
    int target;
    int framesPerSecond;
  } cases[] = {
      {60, 60, 60},   {120, 60, 60}, {90, 60, 60},
      {144, 60, 60},  {30, 60, 30},  // a slow display cannot go faster
      {120, -1, 120},                // no target: every callback
      {60, 30, 30},
  };
  for (const auto& c : cases) {
    FramePacer pacer;
    int frames = 0;
    double total = 0;
    for (double t : Callbacks(c.hz, 10)) {
      double dt = pacer.Tick(t, c.target);
      if (dt >= 0) {
        ++frames;
        total += dt;
      }
    }
    EXPECT_NEAR(frames / 10.0, c.framesPerSecond, 1) << c.hz << " Hz, target " << c.target;
    // Engine time follows real time: the durations add up to the ten seconds.
    EXPECT_NEAR(total, 10, 0.05) << c.hz << " Hz, target " << c.target;
  }
}

TEST(FramePacerTest, JitteredCallbacksAtTheTargetRateAreNeverSkipped) {
  FramePacer pacer;
  int skipped = 0;
  for (int i = 0; i < 600; ++i) {
    double jitter = (i % 3 - 1) * 0.0015;  // +-1.5 ms
    if (pacer.Tick(i / 60.0 + jitter, 60) < 0) ++skipped;
  }
  EXPECT_EQ(skipped, 0);
}

TEST(FramePacerTest, StallsAreCappedAndHiddenTimeIsNotCounted) {
  FramePacer pacer;
  pacer.Tick(0, 60);
  pacer.Tick(1 / 60.0, 60);
  EXPECT_DOUBLE_EQ(pacer.Tick(2.0, 60), FramePacer::kMaxFrameSeconds);  // a two-second stall
  // Right after the stall the pacer does not rush: the next callback a frame later runs once.
  EXPECT_NEAR(pacer.Tick(2.0 + 1 / 60.0, 60), 1 / 60.0, 1e-9);
  EXPECT_LT(pacer.Tick(2.0 + 1 / 60.0 + 0.001, 60), 0);

  pacer.Restart();  // the page was hidden for a minute
  EXPECT_NEAR(pacer.Tick(62.0, 60), 1 / 60.0, 1e-9);
  EXPECT_NEAR(pacer.Tick(62.0 + 1 / 60.0, 60), 1 / 60.0, 1e-9);
}

}  // namespace
}  // namespace qt
