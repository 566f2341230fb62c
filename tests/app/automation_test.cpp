// The answers behind the web page's automation hooks, on the real game: state through a stage
// and its clear, rectangles that land on what they name when tapped, and progress read back.
#include "app/automation.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "clear_fixture.h"
#include "content/scenes.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/frame_stepper.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/flow/music.h"
#include "game/flow/transition_screen.h"
#include "game/progress/array_prefs.h"
#include "game/progress/stage_and_mission_clear_manager.h"
#include "platform/web/canvas_fit.h"
#include "puzzle/model.h"
#include "puzzle/stage.h"

namespace qt {
namespace {

using Json = nlohmann::json;
using testing_clear::Swipe;

// A 390 x 844 phone page at ratio 3, so the screen is 780 x 1688 pixels.
const CanvasFit kFit = CanvasFit::For(390, 844, 3);
constexpr Vec2 kOrigin{0, 0};

// Stage 1 as it ships, played by its stored solution.
puzzle::Stage StageOne() {
  puzzle::StageResult loaded = puzzle::LoadStageFile(QT_STAGES_DIR "/01.stage");
  EXPECT_TRUE(loaded) << loaded.error;
  return loaded ? *loaded.stage : puzzle::Stage{};
}

Json CellJson(puzzle::Cell c) { return Json::array({c.x, c.y, c.z}); }

// Root cube first, then the joined cubes in joining order, as state() lists them.
Json CubesJson(const puzzle::Piece& piece) {
  Json cubes = Json::array({CellJson(piece.root)});
  for (const puzzle::JoinedCube& c : piece.cubes) cubes.push_back(CellJson(c.cell));
  return cubes;
}

class AutomationTest : public ::testing::Test {
 protected:
  LogCapture log;
  Engine engine;
  FrameStepper stepper{engine, testing_clear::kFrame};

  void SetUp() override {
    StageAndMissionClearManager::ResetClassData();
    Music::ResetForTests();
    TransitionScreen::ResetForTests();
    engine.GetInput().SetScreenSize(
        {static_cast<float>(kFit.width), static_cast<float>(kFit.height)});
    RegisterGameScenes(engine, LoadGameContent(engine, QT_STAGES_DIR, 2));
  }

  Json State() { return Json::parse(AutomationState(engine)); }
  Json Find(const char* name) { return Json::parse(AutomationFind(engine, name, kFit, kOrigin)); }

  // Steps until the scene is `name` and no fade runs.
  bool Settle(const std::string& name) {
    return stepper.StepUntil([&] { return State()["scene"] == name && !State()["fading"]; }, 400);
  }

  // A tap where find() says the object is: its rectangle's centre, back in screen pixels.
  void TapFound(const char* name) {
    Json r = Find(name);
    ASSERT_FALSE(r.is_null()) << name;
    Vec2 at = kFit.CssToScreen({r["x"].get<float>() + r["width"].get<float>() / 2,
                                r["y"].get<float>() + r["height"].get<float>() / 2});
    stepper.Tap(at);
  }

  void OpenStage1() {
    VisitStageSelect(engine);
    stepper.Step(2);  // as the web page does for ?stage=N
    EnterStage(engine, 1);
    ASSERT_TRUE(Settle("Stage1"));
    testing_clear::CloseTutorial(engine, stepper);
  }
};

TEST_F(AutomationTest, OutsideAStageThePieceKeysAreNull) {
  engine.LoadSceneNow(0);
  stepper.Step(2);
  Json s = State();
  EXPECT_EQ(s["scene"], "Title");
  EXPECT_EQ(s["sceneIndex"], 0);
  for (const char* key : {"moves", "par", "root", "cubes", "isMove", "goal", "cleared", "curStage"})
    EXPECT_TRUE(s[key].is_null()) << key;
  EXPECT_EQ(s["curPage"], -1);
  EXPECT_EQ(s["fading"], false);
  EXPECT_EQ(s["music"], 0) << "the menu music plays on the title";

  // The stage select screen reports the page it keeps, 0-based.
  ArrayPrefs::SetLong(engine.Prefs(), "CurPage", -2);
  VisitStageSelect(engine);
  stepper.Step();
  EXPECT_EQ(State()["curPage"], 2);
}

TEST_F(AutomationTest, StateFollowsAStageToItsClear) {
  const puzzle::Stage stage = StageOne();
  const std::string solution = stage.solution.value_or("");
  ASSERT_GE(solution.size(), 2u) << "stage 1 stores a solution of more than one roll";
  const puzzle::Model model(stage);
  OpenStage1();
  Json s = State();
  EXPECT_EQ(s["moves"], 0);
  EXPECT_EQ(s["par"], stage.par);
  EXPECT_EQ(s["root"], CellJson(stage.root));
  EXPECT_EQ(s["cubes"], CubesJson(model.Start()));
  EXPECT_EQ(s["curStage"], 1);
  EXPECT_EQ(s["music"], 1) << "the first world's track";

  Swipe(stepper, solution[0]);
  EXPECT_EQ(State()["isMove"], true) << "the roll is running";
  ASSERT_TRUE(stepper.StepUntil([&] { return State()["isMove"] == false; }, 200));
  s = State();
  EXPECT_EQ(s["moves"], 1);
  EXPECT_EQ(s["root"], CellJson(model.Run(solution.substr(0, 1)).piece.root));
  EXPECT_EQ(s["goal"], false);

  for (size_t i = 1; i + 1 < solution.size(); ++i) {
    Swipe(stepper, solution[i]);
    ASSERT_TRUE(stepper.StepUntil([&] { return State()["isMove"] == false; }, 200));
  }
  Swipe(stepper, solution.back());
  ASSERT_TRUE(stepper.StepUntil([&] { return State()["cleared"] == true; }, 400));
  s = State();
  puzzle::Replay replay = model.Run(solution);
  EXPECT_EQ(s["moves"], replay.moves);
  EXPECT_EQ(s["goal"], true);
  EXPECT_EQ(s["root"], CellJson(replay.piece.root));
}

TEST_F(AutomationTest, FoundRectanglesAreWhereTapsReachTheirObjects) {
  engine.LoadSceneNow(0);
  stepper.Step(2);
  EXPECT_EQ(Find("StartButton")["interactable"], false) << "under the title's cover";
  stepper.StepSeconds(1.0f);
  Json start = Find("StartButton");
  EXPECT_EQ(start["active"], true);
  EXPECT_EQ(start["interactable"], true);
  // On the page: inside the 390 x 844 viewport, top-left origin, so below the title's middle.
  EXPECT_GT(start["y"].get<float>(), 422);
  EXPECT_LT(start["y"].get<float>() + start["height"].get<float>(), 844);
  TapFound("StartButton");
  ASSERT_TRUE(Settle("StageSelect"));

  // Stage 1 is open, stage 2 is not yet: a locked button does not take taps.
  EXPECT_EQ(Find("Stage01")["interactable"], true);
  EXPECT_EQ(Find("Stage02")["interactable"], false);
  TapFound("Stage01");
  ASSERT_TRUE(Settle("Stage1"));

  // The piece's projected bounds hold the projection of its centre.
  Json piece = Find("Player 1");
  ASSERT_FALSE(piece.is_null());
  EXPECT_EQ(piece["interactable"], false) << "not a button";
  Vec3 centre = Camera::Main()->WorldToScreen(engine.Find("Player 1")->GetTransform().Position());
  Rect css = kFit.ScreenToCss({centre.x, centre.y, 0, 0});
  EXPECT_GT(piece["width"].get<float>(), 10);
  EXPECT_GE(css.x, piece["x"].get<float>());
  EXPECT_LE(css.x, piece["x"].get<float>() + piece["width"].get<float>());
  EXPECT_GE(css.y, piece["y"].get<float>());
  EXPECT_LE(css.y, piece["y"].get<float>() + piece["height"].get<float>());

  EXPECT_TRUE(Find("NoSuchObject").is_null());
  engine.Find("YourMove")->SetActive(false);
  EXPECT_TRUE(Find("YourMove").is_null()) << "inactive objects are not found";
}

TEST_F(AutomationTest, TextsGiveEachDrawnLabelsSizeAndInk) {
  engine.LoadSceneNow(0);
  stepper.StepSeconds(1.5f);
  Json texts = Json::parse(AutomationTexts(engine, kFit, kOrigin));
  auto named = [&](const std::string& text) {
    for (const Json& t : texts)
      if (t["text"] == text) return t;
    return Json();
  };
  Json start = named("Start");
  ASSERT_FALSE(start.is_null());
  // The title's canvas follows the width on a phone twice as tall as wide: 390 / 1080 CSS
  // pixels a canvas unit; the em is the font's own share of its pixel height.
  const Text& label = *engine.Find("StartButton")->FindBelow<Text>();
  const Font& font = Font::Default();
  float em =
      static_cast<float>(label.fontSize) * 390.0f / 1080.0f * font.EmSize() / font.PixelHeight();
  EXPECT_NEAR(start["fontSize"].get<float>(), em, 0.01f);
  EXPECT_GT(font.EmSize(), font.PixelHeight() * 0.8f) << "the em is near the pixel height";
  EXPECT_LT(font.EmSize(), font.PixelHeight());
  // The ink of "Start" lies inside the button, narrower than it and as tall as its capital.
  Json button = Find("StartButton");
  EXPECT_EQ(start["box"], Json({{"x", button["x"]},
                                {"y", button["y"]},
                                {"width", button["width"]},
                                {"height", button["height"]}}));
  EXPECT_EQ(start["parent"], start["box"]) << "the label fills its button";
  float x = start["x"], y = start["y"], w = start["width"], h = start["height"];
  EXPECT_GT(x, button["x"].get<float>());
  EXPECT_LT(x + w, button["x"].get<float>() + button["width"].get<float>());
  EXPECT_GT(y, button["y"].get<float>());
  EXPECT_LT(y + h, button["y"].get<float>() + button["height"].get<float>());
  EXPECT_NEAR(h, em * 0.73f, em * 0.06f) << "the cap height of DejaVu Sans is 0.73 em";
  // The closed settings panel draws nothing.
  EXPECT_TRUE(named("Close").is_null());
  EXPECT_FALSE(named("Settings").is_null()) << "its button does";
}

TEST_F(AutomationTest, ADisabledButtonIsNotInteractable) {
  engine.LoadSceneNow(0);
  stepper.Step(2);
  Button* start = engine.Find("StartButton")->FindOwn<Button>();
  start->interactable = false;
  EXPECT_EQ(Find("StartButton")["interactable"], false);
  start->interactable = true;
  start->SetEnabled(false);
  EXPECT_EQ(Find("StartButton")["interactable"], false);
}

TEST_F(AutomationTest, ProgressIsReadBackFromTheStore) {
  Json fresh = Json::parse(AutomationProgress(engine.Prefs()));
  EXPECT_EQ(fresh["stageCount"], 0);
  EXPECT_EQ(fresh["stage"], Json::array());
  EXPECT_EQ(fresh["curPage"], 0);

  OpenStage1();
  const std::string solution = StageOne().solution.value_or("");
  for (size_t i = 0; i + 1 < solution.size(); ++i) {
    Swipe(stepper, solution[i]);
    ASSERT_TRUE(stepper.StepUntil([&] { return State()["isMove"] == false; }, 200));
  }
  Swipe(stepper, solution.back());
  ASSERT_TRUE(stepper.StepUntil(
      [&] { return Json::parse(AutomationProgress(engine.Prefs()))["stage"][0] == true; }, 600));
  Json p = Json::parse(AutomationProgress(engine.Prefs()));
  EXPECT_EQ(p["stageCount"], 2);
  EXPECT_EQ(p["stage"], Json::array({true, false}));
  EXPECT_EQ(p["mission"], Json::array({true, false}));
  EXPECT_EQ(p["selectOk"], Json::array({true, true}));
  EXPECT_EQ(p["clearEffect"].size(), 2u);
}

TEST(AutomationLinesTest, LinesThatAreNotUtf8StillMakeJson) {
  Json lines = Json::parse(AutomationLines({"quote \" and \\", "bad \xff byte", "は下ないです"}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "quote \" and \\");
  EXPECT_EQ(lines[2], "は下ないです");
}

}  // namespace
}  // namespace qt
