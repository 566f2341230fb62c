/*
 * Drives a horizontal scroll view with simulated drags and checks both the drag events it receives
 * and where its content ends up. A recording subclass lets the base view act first and then notes
 * each event. Events are in screen pixels while the content moves in canvas units, so distances
 * double between the two. Tests press, move and release in separate frames, and then step on with
 * no input to see whether inertia or the edge rule still moves the content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/frame_stepper.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "ui_test_scene.h"

namespace qt {
namespace {

// Delta and position are in screen pixels. The defaulted comparison lets a test check a whole list
// of events at once, order included.
struct DragRecord {
  std::string kind;
  Vec2 delta;
  Vec2 position;
  friend bool operator==(const DragRecord&, const DragRecord&) = default;
};

// Used by the test framework when a comparison fails. It is found by argument-dependent lookup, so
// it has to stay in the namespace of DragRecord.
void PrintTo(const DragRecord& r, std::ostream* os) {
  *os << r.kind << " d(" << r.delta.x << "," << r.delta.y << ") at (" << r.position.x << ","
      << r.position.y << ")";
}

// The way the game's own scroll views hear drags: overriding the hooks, base first.
class RecordingScrollView : public ComponentOf<RecordingScrollView, ScrollView> {
 public:
  // Must be set before the first drag, because the hooks write through it without a check.
  std::vector<DragRecord>* records = nullptr;
  void OnDragStart(const UiPointer& d) override {
    ScrollView::OnDragStart(d);
    records->push_back({"begin", d.delta, d.position});
  }
  void OnDragMove(const UiPointer& d) override {
    ScrollView::OnDragMove(d);
    records->push_back({"drag", d.delta, d.position});
  }
  void OnDragEnd(const UiPointer& d) override {
    ScrollView::OnDragEnd(d);
    records->push_back({"end", d.delta, d.position});
  }
};

// Screen 540 x 960 over a 1080 x 1920 canvas: one screen pixel is two canvas units. The
// viewport is 400 x 400 units (200 x 200 pixels, centred on the screen at (270, 480)); the
// content is a 1200-unit strip whose left edge starts at the viewport's, so its x may range
// over [-800, 0].
class ScrollViewTest : public testing::Test {
 protected:
  ScrollViewTest() {
    engine.GetInput().SetScreenSize({540, 960});
    canvas.AddComponent<CanvasScaler>().referenceResolution = {1080, 1920};
    Image& view = ui_test::MakeImage(engine, "View", canvas, {0, 0}, {400, 400});
    scroll = &view.Object().AddComponent<RecordingScrollView>();
    scroll->records = &records;
    scroll->vertical = false;
    content = &ui_test::MakeRect(engine, "Content", view.Object(), {}, {1200, 400});
    // With anchors and pivot on the left edge, anchoredPosition.x is the distance between the two
    // left edges: 0 lines those up, and 400 - 1200 = -800 lines up the right edges.
    content->anchorMin = content->anchorMax = content->pivot = {0, 0.5f};
    scroll->content = content;
    stepper.Step();
  }

  // Presses at the viewport's centre, moves to each x in turn (a frame each), and releases at
  // `releaseX`.
  void DragThrough(std::vector<float> xs, float releaseX) {
    // The press has a frame to itself, so the first move is measured from x 270.
    stepper.Press({270, 480});
    stepper.Step();
    for (float x : xs) {
      stepper.MoveTo({x, 480});
      stepper.Step();
    }
    stepper.Release({releaseX, 480});
    stepper.Step();
  }
  float ContentX() const { return content->anchoredPosition.x; }

  // Declared before the engine, so it is destroyed after it and outlives the view that points to
  // it.
  std::vector<DragRecord> records;
  Engine engine;
  FrameStepper stepper{engine};
  SceneObject& canvas = ui_test::MakeCanvas(engine, "Canvas");
  RecordingScrollView* scroll = nullptr;
  UiRect* content = nullptr;
};

TEST_F(ScrollViewTest, DragEventsCarryPixelDeltasAndContentFollowsInCanvasUnits) {
  scroll->inertia = false;
  stepper.Press({270, 480});
  stepper.Step();
  stepper.MoveTo({266, 480});  // under the drag threshold
  stepper.Step();
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(ContentX(), 0);

  stepper.MoveTo({250, 480});
  stepper.Step();
  // Crossing the threshold sends "begin" and "drag" in the same frame with the same delta, counted
  // from the previous frame: 250 - 266 = -16. The content instead makes up the whole way from the
  // press, 20 pixels or 40 units.
  EXPECT_EQ(records, (std::vector<DragRecord>{{"begin", {-16, 0}, {250, 480}},
                                              {"drag", {-16, 0}, {250, 480}}}));
  EXPECT_FLOAT_EQ(ContentX(), -40) << "follows the finger from the press, not from the threshold";

  stepper.MoveTo({220, 490});
  stepper.Step();
  // 270 - 220 = 50 pixels, or 100 units. The 10 pixels of upward movement must have no effect.
  EXPECT_FLOAT_EQ(ContentX(), -100);
  EXPECT_EQ(content->anchoredPosition.y, 0) << "vertical scrolling is off";

  records.clear();
  stepper.Release({210, 490});
  stepper.Step();
  // A release at a new position first sends a last "drag" for the remaining 10 pixels, so that
  // movement is not lost, and then "end" with the same delta.
  EXPECT_EQ(records, (std::vector<DragRecord>{{"drag", {-10, 0}, {210, 490}},
                                              {"end", {-10, 0}, {210, 490}}}));
  EXPECT_FLOAT_EQ(ContentX(), -120);
  stepper.Step(10);
  EXPECT_FLOAT_EQ(ContentX(), -120) << "no inertia";
}

TEST_F(ScrollViewTest, HorizontalOffStillSendsDragsButLeavesTheContent) {
  scroll->horizontal = false;
  DragThrough({240, 200}, 180);
  EXPECT_EQ(records.front().kind, "begin");
  EXPECT_EQ(records.back().kind, "end");
  // The extra frames show that the drag left no speed behind that could move the content later.
  stepper.Step(30);
  EXPECT_EQ(ContentX(), 0);
}

TEST_F(ScrollViewTest, DragFromAButtonScrollsInsteadOfClicking) {
  struct Case {
    const char* name;
    std::vector<float> moves;
    int clicks;
    bool dragged;
  };
  // The wobble stays within 5 pixels of the press on either side, so it still counts as a tap. A
  // move to 250 is 20 pixels away and turns the press into a drag.
  const Case cases[] = {
      {"tap", {}, 1, false},
      {"small wobble", {275, 265}, 1, false},
      {"drag", {250, 230}, 0, true},
  };
  Image& image = ui_test::MakeImage(engine, "Stage", content->Object(), {}, {200, 200});
  // The content's centre starts 600 - 200 = 400 units right of the viewport's, so -400 puts the
  // button at the centre, where DragThrough presses.
  image.Object().FindOwn<UiRect>()->anchoredPosition = {-400, 0};  // under the press
  int clicks = 0;
  Button& button = image.Object().AddComponent<Button>();
  button.onClick.Add([&clicks] { ++clicks; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = 0;
    records.clear();
    // The button travels with the content, so the content goes back to its start to have the
    // button under the press again.
    content->anchoredPosition = {};
    DragThrough(c.moves, c.moves.empty() ? 270 : c.moves.back());
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(!records.empty(), c.dragged);
    EXPECT_FALSE(button.IsPressed());
  }
}

TEST_F(ScrollViewTest, InertiaKeepsAFlungContentMovingOnlyWhenOn) {
  struct Case {
    bool inertia;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.inertia);
    content->anchoredPosition = {};
    // Both cases share one view, so the position and any leftover speed are cleared first.
    scroll->StopInertia();
    scroll->inertia = c.inertia;
    scroll->edgeRule = ScrollView::EdgeRule::Free;
    DragThrough({255, 245, 235, 225}, 215);
    // The drag left the content at -110; with inertia the release frame already moves it on.
    float x0 = ContentX();
    stepper.Step();
    float x1 = ContentX();
    stepper.Step();
    float x2 = ContentX();
    if (c.inertia) {
      EXPECT_LT(x0, -110);
      EXPECT_LT(x1, x0);
      EXPECT_LT(x2, x1);
      // Steps must get shorter from frame to frame, not merely keep the same direction.
      EXPECT_LT(x1 - x2, x0 - x1) << "slows down";
      // The comparison is exact, so the speed has to reach zero within 600 frames and not just
      // become very small.
      EXPECT_TRUE(stepper.StepUntil([&] { return scroll->Velocity() == Vec2{}; }, 600));
    } else {
      EXPECT_EQ(x0, -110);
      EXPECT_EQ(x2, -110);
    }
  }
}

TEST_F(ScrollViewTest, VelocityDecaysByTheRatePerSecondAndStopMovementHaltsIt) {
  scroll->edgeRule = ScrollView::EdgeRule::Free;
  scroll->speedKeptPerSecond = 0.135f;
  scroll->SetVelocity({-600, 0});
  stepper.Step();
  const float dt = stepper.FrameTime();
  // The speed decays before it moves the content, so the first step already uses v1. At 60 frames
  // a second v1 is about -580.3 and the content lands near -9.67.
  float v1 = -600 * std::pow(0.135f, dt);
  EXPECT_NEAR(scroll->Velocity().x, v1, 1e-3f);
  EXPECT_NEAR(ContentX(), v1 * dt, 1e-3f);

  stepper.Step(59);  // one second in all
  // Decay raised to the frame time adds up to the plain rate over one second: -600 * 0.135 = -81.
  EXPECT_NEAR(scroll->Velocity().x, -600 * 0.135f, 0.05f);

  scroll->StopInertia();
  float stoppedAt = ContentX();
  stepper.Step(10);
  EXPECT_EQ(scroll->Velocity(), Vec2{});
  EXPECT_EQ(ContentX(), stoppedAt);
}

TEST_F(ScrollViewTest, MovementTypeDecidesHowADragPastTheBoundsBehaves) {
  struct Case {
    const char* name;
    ScrollView::EdgeRule type;
    float minDuring, maxDuring;  // content x while held 50 px (100 units) past the left bound
    float settled;
  };
  const Case cases[] = {
      {"elastic stretches less than the finger and springs back", ScrollView::EdgeRule::Spring, 1,
       99, 0},
      {"clamped stops at the bound", ScrollView::EdgeRule::Stop, 0, 0, 0},
      {"unrestricted follows the finger", ScrollView::EdgeRule::Free, 100, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content->anchoredPosition = {};
    // Inertia is off, so any movement after the release comes from the edge rule alone.
    scroll->inertia = false;
    scroll->edgeRule = c.type;
    stepper.Press({270, 480});
    stepper.Step();
    stepper.MoveTo({320, 480});
    stepper.Step();
    EXPECT_GE(ContentX(), c.minDuring);
    EXPECT_LE(ContentX(), c.maxDuring);
    stepper.Step(5);
    EXPECT_GE(ContentX(), c.minDuring) << "held still past the bound, no spring yet";
    stepper.Release({320, 480});
    stepper.Step();
    float previous = ContentX();
    for (int i = 0; i < 60; ++i) {
      stepper.Step();
      // Equality is allowed because the clamped and unrestricted cases stay where they are. For
      // the elastic case, this and the next check together demand a steady return that does not
      // pass 0.
      EXPECT_LE(ContentX(), previous) << "moves back without overshooting, frame " << i;
      EXPECT_GE(ContentX(), c.settled);
      previous = ContentX();
    }
    EXPECT_NEAR(ContentX(), c.settled, 0.5f);
  }
}

}  // namespace
}  // namespace qt
