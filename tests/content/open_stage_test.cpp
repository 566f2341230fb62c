#include <gtest/gtest.h>

#include "content/scenes.h"
#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/frame_stepper.h"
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

}  // namespace
}  // namespace qt
