// A game in one engine as the player meets it: the real scene list with a stage of the test's
// own (or the shipped stages), the progress store prepared as a visit of the stage select screen
// prepares it, fixed frames and a scripted pointer. Shared by the goal, door and clear screen
// tests, and by the app tests that play the whole game.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/scenes.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/log.h"
#include "engine/ui_system.h"
#include "game/flow/music.h"
#include "game/flow/transition_screen.h"
#include "game/player/door.h"
#include "game/player/player_move4.h"
#include "game/progress/stage_and_mission_clear_manager.h"
#include "puzzle/stage.h"

namespace qt::testing_clear {

// A power of two, so that frame times add up to 0.25, 0.5 or 0.75 seconds exactly.
inline constexpr float kFrame = 1.0f / 64;
inline constexpr Vec2 kScreen{1080, 1920};

using Store = StageAndMissionClearManager;

// Taps the middle of the screen rectangle of the first active UI object named `name`: a press
// in one frame, the release (and the click) in the next. False when there is no such object.
[[nodiscard]] inline bool Tap(Engine& engine, FrameStepper& stepper, std::string_view name) {
  SceneObject* object = engine.Find(name);
  std::optional<Rect> r = object ? UiSystem::ScreenRectOf(*object) : std::nullopt;
  if (!r) return false;
  stepper.Tap({r->x + r->width / 2, r->y + r->height / 2});
  return true;
}

// Closes the tutorial overlay of a stage that opens with one, by its close button.
inline void CloseTutorial(Engine& engine, FrameStepper& stepper) {
  if (Tap(engine, stepper, "TutorialCloseButton")) stepper.Step();
}

// One swipe as a finger makes it from the middle of the screen: a press, five frames of
// 40-pixel moves towards screen up (F), down (B), right (R) or left (L), a release.
inline void Swipe(FrameStepper& stepper, char letter) {
  Vec2 at = kScreen * 0.5f;
  Vec2 step = letter == 'F'   ? Vec2{0, 40}
              : letter == 'B' ? Vec2{0, -40}
              : letter == 'R' ? Vec2{40, 0}
                              : Vec2{-40, 0};
  stepper.Press(at);
  stepper.Step();
  for (int i = 0; i < 5; ++i) {
    at += step;
    stepper.MoveTo(at);
    stepper.Step();
  }
  stepper.Release(at);
  stepper.Step();
}

class GameWorld {
 public:
  LogCapture log;
  Engine engine;
  FrameStepper stepper{engine, kFrame};
  std::shared_ptr<GameContent> content;

  GameWorld() {
    Store::ResetClassData();
    Music::ResetForTests();
    TransitionScreen::ResetForTests();
    engine.GetInput().SetScreenSize(kScreen);
  }

  // `toml` becomes stage `number` of a game of `stageCount` stages; the store is prepared and
  // that stage's scene loaded. No frame has run yet.
  [[nodiscard]] bool LoadStage(std::string_view toml, int number = 1,
                               int stageCount = kStageCount) {
    puzzle::StageResult parsed = puzzle::ParseStage(toml, "inline.stage");
    if (!parsed) {
      ADD_FAILURE() << parsed.error;
      return false;
    }
    content = std::make_shared<GameContent>();
    content->assets = MakeGameAssets(engine);
    content->stages.resize(static_cast<size_t>(stageCount));
    content->stages[static_cast<size_t>(number - 1)] = parsed;
    Prepare();
    Enter(number);
    return engine.Find("Player 1") != nullptr;
  }

  // The shipped stages; the store is prepared, no stage entered yet.
  void LoadShippedStages() {
    content = LoadGameContent(engine, QT_STAGES_DIR);
    Prepare();
  }

  // Enters stage `number` at once, as the tools do: no fade, no frame.
  void Enter(int number) {
    Store::CurStageSet(number);
    engine.LoadSceneNow("Stage" + std::to_string(number));
  }

  PlayerMove4& Move() { return *engine.Find("Player 1")->FindOwn<PlayerMove4>(); }
  Door& GoalDoor() { return *engine.FindComponent<Door>(); }

  // Swipes and steps until the piece is idle again (a roll, a drop or a wobble ends).
  void SwipeAndSettle(char letter) {
    Swipe(stepper, letter);
    EXPECT_TRUE(stepper.StepUntil([&] { return !Move().ismove; }, 400)) << letter;
  }

  // Voices of sound effect `id` still sounding; every effect lasts 30 s, so each play counts.
  int Sounding(int id) {
    const std::string name = "se" + std::to_string(id);
    int n = 0;
    for (const Voice& v : engine.Audio().Voices()) n += v.clip && v.clip->Name() == name;
    return n;
  }

  int CountLines(std::string_view line) const {
    int n = 0;
    for (const std::string& l : log.Debug()) n += l == line;
    return n;
  }

  template <class T>
  int CountOf() const {
    std::vector<T*> found;
    engine.FindComponents(found);
    return static_cast<int>(found.size());
  }

 private:
  void Prepare() {
    // Long silent effects: the generated ones end within a few frames.
    Music& music = *content->assets.music->FindOwn<Music>();
    music.audioClip.clear();
    for (int id = 0; id < 12; ++id)
      music.audioClip.push_back(
          AudioClip::FromFloat("se" + std::to_string(id), 1, 100, std::vector<float>(3000, 0.0f)));
    RegisterGameScenes(engine, content);
    VisitStageSelect(engine);
  }
};

// Stage text from layers, each {y, map}.
struct Layer {
  int y;
  std::string map;
};
inline std::string StageText(const std::vector<Layer>& layers, bool needsKey = false, int par = 5) {
  std::string text = "par = " + std::to_string(par) + "\n";
  if (needsKey) text += "needs_key = true\n";
  for (const Layer& l : layers)
    text += "[[layer]]\ny = " + std::to_string(l.y) + "\nmap = \"\"\"\n" + l.map + "\"\"\"\n";
  return text;
}

}  // namespace qt::testing_clear
