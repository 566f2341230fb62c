#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/log.h"
#include "game/flow/music.h"
#include "game/flow/transition_screen.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

// Opening a stage directly must leave it as a player's visit would: the stage's scene with its
// world's music, not the menu's.
TEST(OpenStageDirectly, EntersTheStageWithItsWorldsMusic) {
  for (int stage : {1, 11, 50}) {
    SCOPED_TRACE(stage);
    StageAndMissionClearManager::ResetClassData();
    Music::ResetForTests();
    TransitionScreen::ResetForTests();
    Engine engine;
    RegisterGameScenes(engine, LoadGameContent(engine, QT_STAGES_DIR));
    OpenStageDirectly(engine, stage);
    FrameStepper(engine).StepSeconds(1.5f);  // the fade out and back in
    EXPECT_EQ(engine.ActiveScene().name, "Stage" + std::to_string(stage));
    EXPECT_EQ(StageAndMissionClearManager::CurStageGet(), stage);
    Music* music = Music::Instance();
    ASSERT_NE(music, nullptr);
    const AudioSource& bgm = *music->BGM_AudioSource;
    EXPECT_EQ(bgm.Clip(), music->bgmLoopAudioClip[static_cast<size_t>((stage - 1) / 10 + 1)]);
    EXPECT_TRUE(bgm.IsPlaying());
  }
}

// The game reads every stage at start: a file the parser rejects, even one that used to crash
// the TOML reader, costs one error line and its own stage, and the others play.
TEST(OpenStageDirectly, ARejectedStageFileLeavesTheOthersPlayable) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / "qt_rejected_stage";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const fs::directory_entry& e : fs::directory_iterator(QT_STAGES_DIR))
    if (e.path().extension() == ".stage") fs::copy_file(e.path(), dir / e.path().filename());
  {
    std::ofstream deep(dir / "02.stage", std::ios::binary | std::ios::trunc);
    deep << "a";
    for (int i = 0; i < 240000; ++i) deep << ".a";
    deep << " = 1\n";
  }
  const std::string rejected =
      (dir / "02.stage").string() + ":1:1: key of more than 8 dotted parts";

  for (int stage : {2, 3}) {
    SCOPED_TRACE(stage);
    StageAndMissionClearManager::ResetClassData();
    Music::ResetForTests();
    TransitionScreen::ResetForTests();
    LogCapture log;
    Engine engine;
    std::shared_ptr<GameContent> content = LoadGameContent(engine, dir.string());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Stage file rejected: " + rejected});
    ASSERT_EQ(content->stages.size(), static_cast<size_t>(kStageCount));
    EXPECT_EQ(std::count_if(content->stages.begin(), content->stages.end(),
                            [](const puzzle::StageResult& r) { return !r; }),
              1);
    RegisterGameScenes(engine, content);
    OpenStageDirectly(engine, stage);
    FrameStepper(engine).StepSeconds(1.5f);
    EXPECT_EQ(engine.ActiveScene().name, "Stage" + std::to_string(stage));
    EXPECT_EQ(engine.Find("Player 1") != nullptr, stage == 3) << "only a parsed stage has a piece";
    EXPECT_EQ(engine.Find("Error") != nullptr, stage == 2) << "the rejected one says why";
  }
  fs::remove_all(dir);
}

// Content loaded lazily reads a stage file only when its stage is entered (from the files, or
// through its own reader as the web build does) and makes the stage scenes' assets with the
// first of them, and the stage then is the one that content loaded at once gives, object for
// object.
TEST(OpenStageDirectly, LazyContentBuildsTheSameStage) {
  auto objectsOf = [](Engine& engine) {
    std::vector<std::string> names;
    engine.VisitLoaded([&](SceneObject& o) {
      names.push_back(o.Name());
      return true;
    });
    return names;
  };
  enum class Load { AtOnce, LazilyFromFiles, LazilyThroughAReader };
  std::vector<std::string> scenes[3];
  for (Load load : {Load::AtOnce, Load::LazilyFromFiles, Load::LazilyThroughAReader}) {
    SCOPED_TRACE(static_cast<int>(load));
    const bool lazy = load != Load::AtOnce;
    StageAndMissionClearManager::ResetClassData();
    Music::ResetForTests();
    TransitionScreen::ResetForTests();
    Engine engine;
    std::shared_ptr<GameContent> content = lazy ? LoadGameContentLazily(engine, QT_STAGES_DIR)
                                                : LoadGameContent(engine, QT_STAGES_DIR);
    std::vector<std::string> read;
    if (load == Load::LazilyThroughAReader)
      content->readStage = [&read](const std::string& path) {
        read.push_back(path);
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return puzzle::ParseStage(text, path);
      };
    ASSERT_EQ(content->stages.size(), static_cast<size_t>(kStageCount));
    EXPECT_EQ(StageAssetsMade(content->assets), !lazy);
    RegisterGameScenes(engine, content);
    OpenStageDirectly(engine, 12);
    FrameStepper(engine).StepSeconds(1.5f);
    EXPECT_EQ(engine.ActiveScene().name, "Stage12");
    EXPECT_TRUE(StageAssetsMade(content->assets));
    EXPECT_FALSE(content->MakeStep()) << "nothing left to make";
    if (lazy) {
      for (size_t i = 0; i < content->stages.size(); ++i)
        EXPECT_EQ(content->stages[i].stage.has_value(), i == 11) << "stage " << i + 1;
    }
    if (load == Load::LazilyThroughAReader) {
      EXPECT_EQ(read, std::vector<std::string>{std::string(QT_STAGES_DIR) + "/12.stage"});
    }
    scenes[static_cast<int>(load)] = objectsOf(engine);
  }
  EXPECT_GT(scenes[0].size(), 10u);
  EXPECT_EQ(scenes[1], scenes[0]);
  EXPECT_EQ(scenes[2], scenes[0]);
}

}  // namespace
}  // namespace qt
