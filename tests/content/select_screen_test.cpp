// The stage select screen and the clear screen as the content builds them: five world pages
// of ten buttons, each stage's picture piece registered with its record, the reveal of a piece
// cleared since the last visit, the ending, and the clear screen's layout on phone screens.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clear_fixture.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui_system.h"
#include "game/progress/array_prefs.h"
#include "game/progress/clear_ui.h"
#include "game/progress/count.h"
#include "game/select/dynamite_scroll_rect.h"
#include "game/select/home_image.h"

namespace qt {
namespace {

using testing_clear::GameWorld;
using testing_clear::kFrame;
using testing_clear::Store;

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

Color ColorOf(GameWorld& w, const std::string& name) {
  return w.engine.Find(name)->FindOwn<Image>()->GetColor();
}

void ExpectColor(Color c, Color e) {
  EXPECT_NEAR(c.r, e.r, 1e-4f);
  EXPECT_NEAR(c.g, e.g, 1e-4f);
  EXPECT_NEAR(c.b, e.b, 1e-4f);
  EXPECT_NEAR(c.a, e.a, 1e-4f);
}

// Back to the select screen, as a later visit in the run.
void Revisit(GameWorld& w) {
  w.engine.LoadSceneNow("StageSelect");
  w.stepper.Step();
}

TEST(StageSelectScreen, FiveWorldPagesOfTenWithEachStagesPieceRegistered) {
  GameWorld w;
  w.LoadShippedStages();
  w.stepper.Step();
  auto* strip = w.engine.FindComponent<DynamiteScrollRect>();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->AllPage(), 5);
  EXPECT_FLOAT_EQ(strip->pageWidth, 1080);
  ASSERT_EQ(Store::StagesLength(), 50);
  for (int s = 1; s <= 50; ++s) {
    SCOPED_TRACE(s);
    SceneObject* button = w.engine.Find("Stage" + Two(s));
    ASSERT_TRUE(button);
    // The page of the button is its world's.
    EXPECT_EQ(button->Parent()->Name(), "World" + std::to_string((s - 1) / 10 + 1));
    EXPECT_EQ(Store::Stages[static_cast<size_t>(s - 1)]->ClearPuzzleImage.image.Get(),
              w.engine.Find("Picture" + Two(s))->FindOwn<Image>())
        << "the clear screen shows the stage-clear piece";
    ExpectColor(ColorOf(w, "Mission" + Two(s)), {0, 0, 0, 1});
  }
}

TEST(StageSelectScreen, APieceClearedSinceTheLastVisitFadesInAfterTheScreenOpens) {
  GameWorld w;
  w.LoadShippedStages();
  for (int s = 11; s <= 20; ++s) {
    Store::DirectSet_StageClear(s);
    if (s < 20) Store::DirectSet_ImageEffectOK(s);  // shown on an earlier visit
  }
  Revisit(w);
  // The first frame: the older pieces shown, the new one hidden, the world not complete yet.
  ExpectColor(ColorOf(w, "Picture19"), {1, 1, 1, 1});
  ExpectColor(ColorOf(w, "Picture20"), {0, 0, 0, 0});
  EXPECT_TRUE(Store::Stages[19]->Get_ImageEffectOK()) << "marked as shown at once";
  auto ribbonOf = [&](int world) {
    for (SceneObject* o : w.engine.Find("World" + std::to_string(world))->Children())
      if (o->Name() == "CompleteRibbon") return o;
    return static_cast<SceneObject*>(nullptr);
  };
  EXPECT_FALSE(ribbonOf(2)->ActiveFlag());
  // The piece keeps to its own cell of the picture while it comes in: a silhouette larger
  // than its cell reads as a dark square off the picture's grid.
  const Rect cell = *UiSystem::ScreenRectOf(*w.engine.Find("Picture20"));
  auto watch = [&](float seconds) {
    for (float t = 0; t < seconds; t += kFrame) {
      w.stepper.Step();
      const Rect r = *UiSystem::ScreenRectOf(*w.engine.Find("Picture20"));
      if (r.x < cell.x - 1e-3f || r.y < cell.y - 1e-3f ||
          r.x + r.width > cell.x + cell.width + 1e-3f ||
          r.y + r.height > cell.y + cell.height + 1e-3f) {
        ADD_FAILURE() << "out of its cell: " << r.x << " " << r.y << " " << r.width << " "
                      << r.height;
        return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(watch(0.6f));
  ExpectColor(ColorOf(w, "Picture20"), {0, 0, 0, 0});  // waits for the fade-in
  ASSERT_TRUE(watch(0.4f));
  Color during = ColorOf(w, "Picture20");
  EXPECT_EQ(during.r, 0) << "a silhouette while it fades in";
  EXPECT_GT(during.a, 0);
  ASSERT_TRUE(watch(0.6f));
  ExpectColor(ColorOf(w, "Picture20"), {1, 1, 1, 1});
  w.stepper.StepSeconds(0.6f);
  EXPECT_TRUE(ribbonOf(2)->ActiveFlag()) << "the whole picture is there";

  // The next visit shows it all at once.
  Revisit(w);
  ExpectColor(ColorOf(w, "Picture20"), {1, 1, 1, 1});
  EXPECT_TRUE(ribbonOf(2)->ActiveFlag());
  EXPECT_FALSE(ribbonOf(1)->ActiveFlag());
}

TEST(StageSelectScreen, EnterOrSpaceStartsThePagesNextStage) {
  const struct {
    const char* what;
    int cleared;  // stages 1 to this cleared, the next one open
    int page;     // page index shown
    Key key;
    bool settingsOpen;
    const char* scene;  // where the key leads
  } cases[] = {
      {"a first visit: stage 1", 0, 0, Key::Enter, false, "Stage1"},
      {"the next stage to play, by Space", 4, 0, Key::Space, false, "Stage5"},
      {"a page all cleared: its newest stage", 10, 0, Key::Enter, false, "Stage10"},
      {"the next world's first stage on its page", 10, -1, Key::Enter, false, "Stage11"},
      {"a page of locked stages: nothing", 10, -2, Key::Enter, false, "StageSelect"},
      {"under the open settings panel: nothing", 4, 0, Key::Enter, true, "StageSelect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorld w;
    w.LoadShippedStages();
    for (int s = 1; s <= c.cleared; ++s) {
      Store::DirectSet_StageClear(s);
      Store::DirectSet_ImageEffectOK(s);
    }
    Store::DirectSet_SelectOK(c.cleared + 1);
    ArrayPrefs::SetLong(w.engine.Prefs(), "CurPage", c.page);
    Revisit(w);
    w.stepper.Step();
    if (c.settingsOpen) {
      ASSERT_TRUE(testing_clear::Tap(w.engine, w.stepper, "SettingsButton"));
      w.stepper.Step();
    }
    w.engine.GetInput().QueueKey(c.key);
    w.stepper.StepSeconds(1.2f);
    EXPECT_EQ(w.engine.ActiveScene().name, c.scene);
  }
}

TEST(StageSelectScreen, TheEndingCelebratesOnceEveryStageIsClearedAndThenGoes) {
  GameWorld w;
  w.LoadShippedStages();
  Store::DirectSet_StageClear(50);
  Revisit(w);
  EXPECT_TRUE(w.engine.Find("EndingBanner"));
  w.stepper.StepSeconds(5);
  EXPECT_FALSE(w.engine.Find("EndingBanner"));
  Revisit(w);
  EXPECT_FALSE(w.engine.Find("EndingBanner")) << "stage 50's picture has been shown";
}

// The clear screen's parts, once the panel is in place, at phone screens in device pixels.
TEST(ClearScreenLayout, NothingOverlapsAndEverythingIsInsideThePanelOnPhones) {
  const struct {
    const char* what;
    Vec2 screen;
    int stage;
  } cases[] = {{"390 x 844, stage 7", {780, 1688}, 7},
               {"390 x 844, stage 10 first clear", {780, 1688}, 10},
               {"412 x 915, stage 7", {824, 1830}, 7},
               {"412 x 915, stage 10 first clear", {824, 1830}, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorld w;
    w.engine.GetInput().SetScreenSize(c.screen);
    w.LoadShippedStages();
    w.Enter(c.stage);
    w.stepper.Step();
    w.engine.Find("YourMove")->FindOwn<count>()->nam = 3;
    w.engine.CreateCopy(*w.content->assets.clearScreen);
    w.stepper.StepSeconds(1.0f);
    auto rect = [&](const char* name) {
      SceneObject* o = w.engine.Find(name);
      return o ? UiSystem::ScreenRectOf(*o) : std::nullopt;
    };
    const std::optional<Rect> panel = rect("Panel");
    ASSERT_TRUE(panel);
    EXPECT_GE(panel->y, 0);
    EXPECT_LE(panel->y + panel->height, c.screen.y);
    std::vector<std::pair<const char*, Rect>> parts;
    for (const char* name :
         {"ClearYourMove", "ClearDesignMove", "Star", "PuzzleFrame", "RetryButton", "GoHomeButton",
          "NextButton", "NewRetryButton", "NewGoHomeButton", "NewWorldText"})
      if (std::optional<Rect> r = rect(name)) parts.push_back({name, *r});
    // Counters, star, frame and three buttons; or two buttons and the line above them.
    EXPECT_EQ(parts.size(), 7u);
    for (size_t i = 0; i < parts.size(); ++i) {
      const Rect& a = parts[i].second;
      EXPECT_TRUE(a.x >= panel->x && a.y >= panel->y && a.x + a.width <= panel->x + panel->width &&
                  a.y + a.height <= panel->y + panel->height)
          << parts[i].first << " leaves the panel";
      for (size_t j = i + 1; j < parts.size(); ++j) {
        const Rect& b = parts[j].second;
        bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                     b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << parts[i].first << " overlaps " << parts[j].first;
      }
    }
  }
}

}  // namespace
}  // namespace qt
