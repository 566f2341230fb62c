// The clear result screen on the shipped stages: its buttons, the star, the slide-in and the
// fades, and the way on to the next world.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "clear_fixture.h"
#include "engine/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui_system.h"
#include "game/progress/clear_ui.h"
#include "game/progress/count.h"

namespace qt {
namespace {

using testing_clear::GameWorld;
using testing_clear::kFrame;
using testing_clear::Store;
using testing_clear::Tap;

void SetCount(GameWorld& w, const char* name, int value) {
  w.engine.Find(name)->FindOwn<count>()->nam = value;
}

// Shows the clear screen in the loaded stage as the controller does once the stage's counters
// hold `moves` and `par`, and runs the screen's first frame.
ClearUI& ShowClearScreen(GameWorld& w, int moves, int par) {
  w.stepper.Step();  // the stage starts and writes its par
  SetCount(w, "YourMove", moves);
  SetCount(w, "DesignMove", par);
  w.engine.CreateCopy(*w.content->assets.clearScreen);
  w.stepper.Step();
  return *w.engine.FindComponent<ClearUI>();
}

struct ButtonCase {
  const char* name;
  int stage;
  bool pictureRevealed;
  bool firstWorldClear;      // only the two new buttons
  const char* enterLeadsTo;  // the main button's scene, by Enter once the panel is in
};

TEST(ClearScreen, OffersTheNewButtonsOnlyAtTheFirstClearOfAWorldsLastStage) {
  const ButtonCase cases[] = {
      {"stage 7", 7, false, false, "Stage8"},
      {"stage 10, first clear", 10, false, true, "StageSelect"},
      {"stage 10 after its picture", 10, true, false, "Stage11"},
      {"stage 50 of 50", 50, false, false, nullptr},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld w;
    w.LoadShippedStages();
    if (c.pictureRevealed) Store::DirectSet_ImageEffectOK(c.stage);
    w.Enter(c.stage);
    ClearUI& ui = ShowClearScreen(w, 3, 3);
    EXPECT_EQ(ui.NewGoHomeButton->ActiveFlag(), c.firstWorldClear);
    EXPECT_EQ(ui.NewRetryButton->ActiveFlag(), c.firstWorldClear);
    EXPECT_EQ(ui.RetryButton->ActiveFlag(), !c.firstWorldClear);
    EXPECT_EQ(ui.GoHomeButton->ActiveFlag(), !c.firstWorldClear);
    EXPECT_EQ(ui.NextButton->ActiveFlag(), !c.firstWorldClear);
    if (!c.enterLeadsTo) continue;
    w.stepper.StepSeconds(2);
    w.engine.GetInput().QueueKey(Key::Enter);
    w.stepper.StepSeconds(1.2f);
    EXPECT_EQ(w.engine.ActiveScene().name, c.enterLeadsTo);
  }
}

// The stage's menu and retry buttons still show around the result; a tap or a key meant for
// them must not open the question over the result or start the stage a second time.
TEST(ClearScreen, TheStagesOwnControlsAnswerNothingUnderTheResult) {
  GameWorld w;
  w.LoadShippedStages();
  w.Enter(7);
  ShowClearScreen(w, 3, 3);
  w.stepper.StepSeconds(2);
  w.engine.GetInput().QueueKey(Key::Escape);
  w.stepper.Step();
  EXPECT_EQ(w.engine.Find("YesButton"), nullptr) << "Esc opened the question";
  ASSERT_TRUE(Tap(w.engine, w.stepper, "MenuButton"));
  w.stepper.Step();
  EXPECT_EQ(w.engine.Find("YesButton"), nullptr) << "a tap on the menu button opened it";
  const SceneObject* retry = w.engine.Find("RetryStageButton");
  ASSERT_NE(retry, nullptr);
  std::optional<Rect> r = UiSystem::ScreenRectOf(*retry);
  ASSERT_TRUE(r.has_value());
  const Button* reached =
      w.engine.Ui().ButtonAt(w.engine, {r->x + r->width / 2, r->y + r->height / 2});
  EXPECT_NE(reached, retry->FindOwn<Button>());
}

TEST(ClearScreen, StarAndItsSoundOnlyWithinPar) {
  struct Case {
    int moves, par;
    bool star;
  };
  for (Case c : {Case{15, 15, true}, Case{16, 15, false}}) {
    SCOPED_TRACE(std::to_string(c.moves) + " on " + std::to_string(c.par));
    GameWorld w;
    w.LoadShippedStages();
    w.Enter(7);
    ClearUI& ui = ShowClearScreen(w, c.moves, c.par);
    EXPECT_EQ(ui.YourMove->nam, c.moves);
    EXPECT_EQ(ui.Design_Count->nam, c.par);
    EXPECT_EQ(ui.Star->ActiveFlag(), c.star);
    EXPECT_EQ(w.Sounding(7), 1);
    EXPECT_EQ(w.Sounding(5), 0) << "not before the panel is in place";
    w.stepper.Step(static_cast<int>(std::ceil(0.7f / kFrame)));
    EXPECT_EQ(w.Sounding(5), c.star ? 1 : 0);
  }
}

TEST(ClearScreen, PanelSlidesInThenFrameAndPictureFadeInSideBySide) {
  GameWorld w;
  w.LoadShippedStages();
  const SpritePtr picture = w.content->assets.digits[7];
  Store::Stages[6]->ClearPuzzleImage.sprite = picture;
  w.Enter(7);
  ClearUI& ui = ShowClearScreen(w, 8, 8);
  EXPECT_EQ(ui.PuzzleImage->sprite, picture) << "the stage's own picture";

  // Frame 1 is the screen's first: it starts then, and its slide first moves then.
  int arrived = 0, frameOpaque = 0, pictureOpaque = 0, effect5 = 0;
  for (int frame = 1; frame <= 240 && !pictureOpaque; ++frame) {
    if (frame > 1) w.stepper.Step();
    SCOPED_TRACE(frame);
    const Color f = ui.PuzzleFrame->GetColor(), p = ui.PuzzleImage->GetColor();
    for (Color c : {f, p}) EXPECT_TRUE(c.r == 1 && c.g == 1 && c.b == 1) << "only alpha moves";
    if (!arrived) {
      EXPECT_EQ(f.a, 0);
      EXPECT_EQ(p.a, 0) << "the picture starts fully transparent";
    }
    if (!arrived && ui.rt->AnchoredPosition() == Vec2{0, 0}) arrived = frame;
    if (!effect5 && w.Sounding(5) > 0) effect5 = frame;
    if (!frameOpaque && f.a == 1) frameOpaque = frame;
    if (!pictureOpaque && p.a == 1) pictureOpaque = frame;
    if (frameOpaque && !pictureOpaque) {
      EXPECT_GT(p.a, 0) << "the picture does not wait";
    }
  }
  ASSERT_TRUE(arrived && frameOpaque && pictureOpaque);
  auto seconds = [](int frames) { return static_cast<float>(frames) * kFrame; };
  EXPECT_GE(seconds(arrived), 0.7f);
  EXPECT_LT(seconds(arrived), 0.7f + kFrame);
  EXPECT_EQ(effect5, arrived);
  // Both fades begin together, a frame after the panel arrives (they are made in its callback).
  EXPECT_EQ(seconds(frameOpaque - arrived), 0.5f);
  EXPECT_EQ(seconds(pictureOpaque - arrived), 2.5f);
}

TEST(ClearScreen, NextFromAWorldsLastStageEntersTheNextWorldWithItsMusic) {
  GameWorld w;
  w.LoadShippedStages();
  Store::DirectSet_ImageEffectOK(10);
  w.stepper.Step(2);  // the select screen makes the music player and the transition screen
  EnterStage(w.engine, 10);
  ASSERT_TRUE(w.stepper.StepUntil([&] { return w.engine.ActiveScene().name == "Stage10"; }, 64));
  AudioSource& music = *Music::Instance()->BGM_AudioSource;
  const auto& tracks = Music::Instance()->bgmLoopAudioClip;
  EXPECT_EQ(music.Clip(), tracks[1]);

  ShowClearScreen(w, 11, 11);
  w.stepper.Step(64);
  ASSERT_TRUE(Tap(w.engine, w.stepper, "NextButton"));
  EXPECT_EQ(Store::CurStageGet(), 11);
  EXPECT_EQ(music.Clip(), tracks[2]) << "the new world's music, before the fade";
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_EQ(music.VoiceCount(), 1) << "the old track stopped";
  EXPECT_EQ(w.CountLines("<StageAndMissionClearManager>11"), 1);
  EXPECT_TRUE(w.stepper.StepUntil([&] { return w.engine.ActiveScene().name == "Stage11"; }, 64));
}

}  // namespace
}  // namespace qt
