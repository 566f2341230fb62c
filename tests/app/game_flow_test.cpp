// The whole game through the pointer alone, as a player meets it: the first scene, the stage
// select screen, ten stages solved by swipes and left through their clear screens, and a second
// run of the program on the same storage file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clear_fixture.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui_system.h"
#include "game/progress/array_prefs.h"
#include "game/progress/clear_ui.h"
#include "platform/storage/file_prefs.h"

namespace qt {
namespace {

using testing_clear::kFrame;
using testing_clear::kScreen;
using testing_clear::Store;
using testing_clear::Swipe;
using testing_clear::Tap;

constexpr int kFadeFrames = 32;  // 0.5 s

// One run of the program: its own engine on the file storage in `dir`, opened on the first
// scene of the scene list.
class GameRun {
 public:
  LogCapture log;
  Engine engine;
  FrameStepper stepper{engine, kFrame};
  std::shared_ptr<GameContent> content;

  explicit GameRun(const std::string& dir, bool maintenance = false) {
    Store::ResetClassData();
    Music::ResetForTests();
    TransitionScreen::ResetForTests();
    engine.SetPrefs(std::make_unique<FilePrefs>(dir));
    engine.GetInput().SetScreenSize(kScreen);
    content = LoadGameContent(engine, QT_STAGES_DIR);
    content->maintenance = maintenance;
    RegisterGameScenes(engine, content);
    engine.LoadSceneNow(0);
    // The title's cover fades for a second; only then does the start button take taps.
    stepper.StepSeconds(1.1f);
  }

  // The mixer's voice of music track `id`, if it sounds.
  std::optional<VoiceId> TrackVoice(int id) {
    const AudioClipPtr& track = Music::Instance()->bgmLoopAudioClip[static_cast<size_t>(id)];
    for (const Voice& v : engine.Audio().Voices())
      if (v.clip == track) return v.id;
    return std::nullopt;
  }

  // Taps `button` and follows the fading scene change into `scene`: half a second to cover,
  // the load, half a second to uncover, and still one music player and one transition screen.
  void ChangeScene(const char* button, const std::string& scene) {
    SCOPED_TRACE(std::string(button) + " to " + scene);
    Music* music = Music::Instance();
    TransitionScreen* screen = TransitionScreen::Instance();
    ASSERT_TRUE(music && screen);
    const size_t mark = log.Debug().size();
    ASSERT_TRUE(Tap(engine, stepper, button));
    EXPECT_EQ(FadeLines(mark), std::vector<std::string>{"FadeIn"}) << "at the click";
    int frames = 1;  // the click's frame, in which the fade first advances
    while (engine.ActiveScene().name != scene && frames < 3 * kFadeFrames) {
      stepper.Step();
      ++frames;
    }
    ASSERT_EQ(engine.ActiveScene().name, scene);
    EXPECT_EQ(frames, kFadeFrames);
    EXPECT_EQ(FadeLines(mark), (std::vector<std::string>{"FadeIn", "FadeOut"}))
        << "the fade out starts with the load";
    Image& overlay = *screen->image;
    EXPECT_EQ(overlay.GetColor().a, 1);
    frames = 0;
    while (screen->IsFade() && frames < 3 * kFadeFrames) {
      stepper.Step();
      ++frames;
    }
    EXPECT_EQ(frames, kFadeFrames);
    EXPECT_EQ(overlay.GetColor().a, 0);
    EXPECT_FALSE(overlay.Enabled());
    EXPECT_EQ(Count<Music>(), 1);
    EXPECT_EQ(Count<TransitionScreen>(), 1);
    EXPECT_EQ(Music::Instance(), music) << "the first player survives";
    EXPECT_EQ(TransitionScreen::Instance(), screen);
  }

  // Plays the loaded stage's stored solution and waits for the clear screen to settle.
  void Solve(int number) {
    SCOPED_TRACE("stage " + std::to_string(number));
    const puzzle::Stage& stage = *content->stages[static_cast<size_t>(number - 1)].stage;
    PlayerMove4& move = *engine.Find("Player 1")->FindOwn<PlayerMove4>();
    testing_clear::CloseTutorial(engine, stepper);
    for (char letter : stage.solution.value_or("")) {
      Swipe(stepper, letter);
      ASSERT_TRUE(stepper.StepUntil([&] { return !move.ismove; }, 200));
      stepper.Step();
    }
    ASSERT_TRUE(move.GoalHan);
    ASSERT_TRUE(stepper.StepUntil([&] { return engine.FindComponent<ClearUI>() != nullptr; }, 200));
    stepper.Step(64);  // the panel slides in for 0.7 s
    const StageRecord& record = *Store::Stages[static_cast<size_t>(number - 1)];
    EXPECT_TRUE(record.Stage_Clear);
    EXPECT_TRUE(record.Mission_Clear);
    EXPECT_TRUE(Store::Stages[static_cast<size_t>(number)]->Select_OK);
  }

  bool Interactable(const std::string& name) {
    SceneObject* o = engine.Find(name);
    return o && o->FindOwn<Button>()->IsInteractable();
  }

 private:
  std::vector<std::string> FadeLines(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < log.Debug().size(); ++i)
      if (log.Debug()[i] == "FadeIn" || log.Debug()[i] == "FadeOut") out.push_back(log.Debug()[i]);
    return out;
  }

  template <class T>
  int Count() const {
    std::vector<T*> found;
    engine.FindComponents(found);
    return static_cast<int>(found.size());
  }
};

class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quarterturn_flow_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string dir;
};

TEST_F(GameFlowTest, TitleToTenStagesAndBackThenTheNextRunRestoresTheProgress) {
  {
    GameRun run(dir);
    EXPECT_EQ(run.engine.ActiveScene().name, "Title");
    const std::optional<VoiceId> menu = run.TrackVoice(0);
    ASSERT_TRUE(menu);
    run.ChangeScene("StartButton", "StageSelect");
    EXPECT_EQ(run.TrackVoice(0), menu) << "the menu music goes on";
    EXPECT_TRUE(run.Interactable("Stage01"));
    EXPECT_FALSE(run.Interactable("Stage02"));

    run.ChangeScene("Stage01", "Stage1");
    const std::optional<VoiceId> world0 = run.TrackVoice(1);
    ASSERT_TRUE(world0);
    EXPECT_FALSE(run.TrackVoice(0));
    for (int stage = 1; stage < 10; ++stage) {
      run.Solve(stage);
      ASSERT_TRUE(run.engine.Find("NextButton"));
      run.ChangeScene("NextButton", "Stage" + std::to_string(stage + 1));
      EXPECT_EQ(run.TrackVoice(1), world0) << "one world, one unbroken track";
    }

    // The first clear of a world's last stage offers only the way home and a retry.
    run.Solve(10);
    EXPECT_EQ(run.engine.Find("NextButton"), nullptr);
    run.ChangeScene("NewGoHomeButton", "StageSelect");
    const std::optional<VoiceId> menuAgain = run.TrackVoice(0);
    ASSERT_TRUE(menuAgain);
    EXPECT_NE(menuAgain, menu) << "the menu music starts again";
    EXPECT_FALSE(run.TrackVoice(1));
    EXPECT_TRUE(run.Interactable("Stage11"));
    EXPECT_FALSE(run.Interactable("Stage12"));

    // Stage 11 is on the next page, out of sight (and out of reach) until the page is turned.
    ASSERT_TRUE(Tap(run.engine, run.stepper, "RightArrow"));
    run.stepper.StepSeconds(0.7f);
    run.ChangeScene("Stage11", "Stage11");
    EXPECT_TRUE(run.TrackVoice(2)) << "the next world's music";
    EXPECT_FALSE(run.TrackVoice(0));
    EXPECT_TRUE(run.log.Errors().empty()) << run.log.Errors().front();
  }

  GameRun second(dir);
  second.ChangeScene("StartButton", "StageSelect");
  for (int stage = 1; stage <= 50; ++stage) {
    SCOPED_TRACE(stage);
    const StageRecord& record = *Store::Stages[static_cast<size_t>(stage - 1)];
    EXPECT_EQ(record.Stage_Clear, stage <= 10);
    EXPECT_EQ(record.Mission_Clear, stage <= 10);
    EXPECT_EQ(record.Select_OK, stage <= 11);
    EXPECT_EQ(second.Interactable(stage < 10 ? "Stage0" + std::to_string(stage)
                                             : "Stage" + std::to_string(stage)),
              stage <= 11);
  }
  EXPECT_EQ(ArrayPrefs::GetLong(second.engine.Prefs(), "CurPage"), -1) << "stage 11's world";
  // A locked stage stays shut to the pointer.
  ASSERT_TRUE(Tap(second.engine, second.stepper, "Stage12"));
  second.stepper.Step(kFadeFrames * 2);
  EXPECT_EQ(second.engine.ActiveScene().name, "StageSelect");
  EXPECT_TRUE(second.log.Errors().empty()) << second.log.Errors().front();
}

// The maintenance panel's jump enters a stage without any visit of the select screen; a clear
// made there must not cost the stages saved before.
TEST_F(GameFlowTest, AClearAfterAJumpKeepsEverySavedStage) {
  {
    GameRun run(dir);
    EXPECT_EQ(run.engine.Find("JumpField"), nullptr) << "no panel unless asked for";
    run.ChangeScene("StartButton", "StageSelect");
    run.ChangeScene("Stage01", "Stage1");
    run.Solve(1);
  }
  {
    GameRun run(dir, true);
    ASSERT_TRUE(Tap(run.engine, run.stepper, "JumpField"));
    run.engine.Ui().TypeText("12");
    run.stepper.Step();
    ASSERT_TRUE(Tap(run.engine, run.stepper, "JumpButton"));
    run.stepper.Step(2);
    ASSERT_EQ(run.engine.ActiveScene().name, "Stage12");
    testing_clear::CloseTutorial(run.engine, run.stepper);
    PlayerMove4& move = *run.engine.Find("Player 1")->FindOwn<PlayerMove4>();
    const puzzle::Stage& stage = *run.content->stages[11].stage;
    for (char letter : stage.solution.value_or("")) {
      Swipe(run.stepper, letter);
      ASSERT_TRUE(run.stepper.StepUntil([&] { return !move.ismove; }, 200));
      run.stepper.Step();
    }
    ASSERT_TRUE(move.GoalHan);
    ASSERT_TRUE(
        run.stepper.StepUntil([&] { return run.engine.FindComponent<ClearUI>() != nullptr; }, 200));
    run.stepper.Step(64);
  }
  GameRun after(dir);
  std::vector<bool> cleared = ArrayPrefs::GetBoolArray(after.engine.Prefs(), "Stage");
  ASSERT_GE(cleared.size(), 1u) << "the saved stages are gone";
  EXPECT_TRUE(cleared[0]) << "stage 1's clear is kept";
}

// A desktop player without a mouse: Enter on the title and on the select, the arrows through
// stage 1, Enter on the clear screen, then Back screen by screen to the title, where Back has
// nowhere left to go.
TEST_F(GameFlowTest, KeyboardAloneFromTheTitleThroughStageOneAndBackToTheTitle) {
  GameRun run(dir);
  auto press = [&](Key key, const std::string& scene) {
    SCOPED_TRACE(scene);
    run.engine.GetInput().QueueKey(key);
    ASSERT_TRUE(run.stepper.StepUntil(
        [&] {
          return run.engine.ActiveScene().name == scene && !TransitionScreen::Instance()->IsFade();
        },
        4 * kFadeFrames));
  };
  press(Key::Enter, "StageSelect");
  // Enter on the select starts the page's next stage to play.
  press(Key::Enter, "Stage1");
  // Stage 1 opens with its tutorial, which Esc closes.
  ASSERT_TRUE(run.engine.Find("TutorialCloseButton"));
  run.engine.GetInput().QueueKey(Key::Escape);
  run.stepper.Step(30);
  EXPECT_EQ(run.engine.Find("TutorialCloseButton"), nullptr);
  PlayerMove4& move = *run.engine.Find("Player 1")->FindOwn<PlayerMove4>();
  EXPECT_FALSE(move.RockMega) << "the piece is free once the tutorial is closed";
  const std::string solution = run.content->stages[0].stage->solution.value_or("");
  ASSERT_FALSE(solution.empty());
  for (char letter : solution) {
    Key key = letter == 'F' ? Key::Up : letter == 'B' ? Key::Down : letter == 'L' ? Key::A : Key::D;
    run.engine.GetInput().QueueKey(key);
    run.stepper.Step();
    ASSERT_TRUE(run.stepper.StepUntil([&] { return !move.ismove; }, 200));
    run.stepper.Step();
  }
  ASSERT_TRUE(move.GoalHan);
  ASSERT_TRUE(
      run.stepper.StepUntil([&] { return run.engine.FindComponent<ClearUI>() != nullptr; }, 200));
  run.stepper.Step(64);
  EXPECT_TRUE(Store::Stages[0]->Mission_Clear);
  press(Key::Enter, "Stage2");
  press(Key::Back, "StageSelect");
  press(Key::Back, "Title");
  run.engine.GetInput().QueueKey(Key::Back);
  run.stepper.Step(kFadeFrames * 2);
  EXPECT_EQ(run.engine.ActiveScene().name, "Title");
  EXPECT_TRUE(run.log.Errors().empty()) << run.log.Errors().front();
}

}  // namespace
}  // namespace qt
