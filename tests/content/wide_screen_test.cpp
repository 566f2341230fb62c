// Screens wider than the portrait layout (tablets, a phone held sideways, desktop windows): the
// portrait area stands in the middle at full height; on the stage select only the page shown
// is drawn and takes taps there, the neighbouring pages being cut off at the area's sides; the
// stage's corner controls sit at the area's corners, not the screen's.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "clear_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui_system.h"
#include "game/progress/array_prefs.h"

namespace qt {
namespace {

using testing_clear::GameWorld;
using testing_clear::Store;

// Screens in device pixels: two phones (the area is the whole screen), a tablet, a phone held
// sideways and two desktop windows.
struct Shape {
  const char* name;
  Vec2 screen;
};
const Shape kShapes[] = {
    {"phone 390 x 844 at 3x", {1170, 2532}},   {"phone 320 x 568 at 2x", {640, 1136}},
    {"tablet 768 x 1024 at 2x", {1536, 2048}}, {"landscape 844 x 390 at 3x", {2532, 1170}},
    {"desktop 1280 x 800", {1280, 800}},       {"desktop 1920 x 1080", {1920, 1080}}};

Rect RectOf(GameWorld& w, const std::string& name) {
  SceneObject* o = w.engine.Find(name);
  EXPECT_TRUE(o) << name;
  std::optional<Rect> r = o ? UiSystem::ScreenRectOf(*o) : std::nullopt;
  EXPECT_TRUE(r) << name;
  return r.value_or(Rect{});
}

bool Inside(Rect r, Rect area) {
  const float e = 0.5f;
  return r.x >= area.x - e && r.y >= area.y - e && r.x + r.width <= area.x + area.width + e &&
         r.y + r.height <= area.y + area.height + e;
}

// The portrait area the layout is held to: the full height, at most 1080 : 1920 wide, centred.
Rect ExpectedArea(Vec2 screen) {
  float width = std::min(screen.x, screen.y * 1080.0f / 1920.0f);
  return {(screen.x - width) * 0.5f, 0, width, screen.y};
}

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

TEST(WideScreens, TheSelectShowsAndTakesOnlyThePageShownInsideThePortraitArea) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    GameWorld w;
    w.engine.GetInput().SetScreenSize(shape.screen);
    w.LoadShippedStages();
    // The neighbouring pages' stages open, so that only the clip can keep their taps away.
    for (int s = 1; s <= 30; ++s) Store::DirectSet_SelectOK(s);
    ArrayPrefs::SetLong(w.engine.Prefs(), "CurPage", -1);
    w.engine.LoadSceneNow("StageSelect");
    w.stepper.Step(2);
    const Rect area = ExpectedArea(shape.screen);
    const Rect shown = RectOf(w, "PortraitArea");
    EXPECT_NEAR(shown.x, area.x, 0.5f);
    EXPECT_NEAR(shown.width, area.width, 0.5f);

    // Every graphic of a stage button is drawn clipped to the area; for the page shown (stages
    // 11 to 20) the clip leaves the button whole, for its neighbours nothing of it.
    std::vector<std::string> drawnOutside;
    UiSystem::VisitInDrawOrder(w.engine, [&](Graphic& g, const Rect* clip) {
      for (const SceneObject* o = &g.Object(); o; o = o->Parent()) {
        if (o->Name().rfind("Stage", 0) != 0 || o->Name().size() != 7) continue;
        const int number = std::stoi(o->Name().substr(5));
        ASSERT_TRUE(clip) << o->Name() << " is drawn unclipped";
        EXPECT_TRUE(Inside(*clip, area)) << o->Name();
        const std::optional<Rect> r = UiSystem::ScreenRectOf(g.Object());
        ASSERT_TRUE(r);
        const Rect seen = r->Intersection(*clip);
        if (number >= 11 && number <= 20) {
          EXPECT_TRUE(Inside(*r, *clip)) << o->Name() << " is cut";
        } else if (seen.width > 0 && seen.height > 0) {
          drawnOutside.push_back(o->Name());
        }
        break;
      }
    });
    EXPECT_EQ(drawnOutside, std::vector<std::string>{});

    // A tap on a neighbouring page's button, where it lies on the screen, reaches no stage.
    int onScreen = 0;
    for (int s : {1, 2, 9, 10, 21, 22, 29, 30}) {
      const Rect r = RectOf(w, "Stage" + Two(s));
      const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
      if (!Rect{0, 0, shape.screen.x, shape.screen.y}.Contains(centre)) continue;
      ++onScreen;
      const Button* button = w.engine.Find("Stage" + Two(s))->FindOwn<Button>();
      EXPECT_NE(w.engine.Ui().ButtonAt(w.engine, centre), button) << s;
    }
    if (shape.screen.x > shape.screen.y) {
      EXPECT_GT(onScreen, 0) << "the neighbours lie on screen";
    }
    for (int s = 11; s <= 20; ++s) {
      const Rect r = RectOf(w, "Stage" + Two(s));
      EXPECT_TRUE(Inside(r, area)) << s;
      const Button* button = w.engine.Find("Stage" + Two(s))->FindOwn<Button>();
      EXPECT_EQ(w.engine.Ui().ButtonAt(w.engine, {r.x + r.width / 2, r.y + r.height / 2}), button)
          << s;
    }
    for (const char* name : {"Heading", "PageBadge", "RightArrow", "LeftArrow", "SettingsButton"})
      EXPECT_TRUE(Inside(RectOf(w, name), area)) << name;
  }
}

TEST(WideScreens, TheStagesControlsSitAtThePortraitAreasCorners) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    GameWorld w;
    w.engine.GetInput().SetScreenSize(shape.screen);
    w.LoadShippedStages();
    w.Enter(1);
    w.stepper.Step(2);
    const Rect area = ExpectedArea(shape.screen);
    const Rect menu = RectOf(w, "MenuButton"), retry = RectOf(w, "RetryStageButton");
    const Rect hint = RectOf(w, "HintButton"), undo = RectOf(w, "UndoButton");
    for (const Rect& r : {menu, retry, hint, undo, RectOf(w, "YourMove"), RectOf(w, "DesignMove"),
                          RectOf(w, "StageWorldLabel"), RectOf(w, "TutorialCloseButton")})
      EXPECT_TRUE(Inside(r, area)) << r.x << " " << r.y << " " << r.width << " " << r.height;
    // In the corners: nearer the area's sides than its middle.
    const float middle = area.x + area.width / 2;
    EXPECT_LT(menu.x - area.x, middle - (menu.x + menu.width));
    EXPECT_LT(undo.x - area.x, middle - (undo.x + undo.width));
    EXPECT_LT(area.x + area.width - (retry.x + retry.width), retry.x - middle);
    EXPECT_LT(area.x + area.width - (hint.x + hint.width), hint.x - middle);
  }
}

}  // namespace
}  // namespace qt
