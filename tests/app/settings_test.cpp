// The settings panel through the pointer on the file storage: the sound toggles hold from the
// first sound of the next run, and a progress code shown in one run's panel, entered in another
// game's, brings the progress across.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clear_fixture.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/flow/sound_settings.h"
#include "game/progress/array_prefs.h"
#include "platform/storage/file_prefs.h"

namespace qt {
namespace {

using testing_clear::kFrame;
using testing_clear::kScreen;
using testing_clear::Store;
using testing_clear::Tap;

// One launch of the game on the save directory `dir`. The constructor resets the static state and
// loads the opening scene; the helpers then act on the scene as it stands. Members are destroyed
// in reverse order, so the stepper goes before the engine it was built with, and the log capture
// outlasts both.
class GameRun {
 public:
  LogCapture log;
  Engine engine;
  FrameStepper stepper{engine, kFrame};
  std::shared_ptr<GameContent> content;

  explicit GameRun(const std::string& dir, bool toSelect = false) {
    // These three keep state in statics, which would carry over from an earlier GameRun in the
    // same process. Without the resets, a second run could seem to remember something that never
    // reached the files.
    Store::ResetClassData();
    Music::ResetForTests();
    TransitionScreen::ResetForTests();
    // The prefs must be in place before a scene loads, because the first scene already starts its
    // music with the stored toggles.
    engine.SetPrefs(std::make_unique<FilePrefs>(dir));
    engine.GetInput().SetScreenSize(kScreen);
    content = LoadGameContent(engine, QT_STAGES_DIR);
    RegisterGameScenes(engine, content);
    if (toSelect) {
      VisitStageSelect(engine);
    } else {
      engine.LoadSceneNow(0);
    }
    stepper.Step(2);
  }

  // Returns void because gtest's ASSERT macros need it. A failed tap ends only this helper, and
  // the calling test runs on with the failure recorded.
  void Press(const char* name) {
    ASSERT_TRUE(Tap(engine, stepper, name)) << name;
    stepper.Step();
  }
  // A name that finds nothing gives "(none)", so the caller's comparison fails with a readable
  // value instead of following a null pointer.
  std::string Label(const char* name) {
    SceneObject* o = engine.Find(name);
    return o ? o->FindBelow<Text>()->text : std::string("(none)");
  }
  // Looks for the voice playing the music source's clip. A muted track still has its voice, at
  // volume 0, while -1 means no such voice exists; neither `== 0` nor `> 0` accepts -1, so missing
  // music cannot pass for silence.
  float MusicVolume() {
    const AudioSource* bgm = Music::Instance()->BGM_AudioSource.Get();
    for (const Voice& v : engine.Audio().Voices())
      if (v.clip == bgm->Clip()) return v.volume;
    return -1;
  }
};

std::string TempDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / (std::string("qt_settings_") + name);
  // Files left by an earlier run would count as saved settings or progress. The directory is only
  // removed here, not created again.
  std::filesystem::remove_all(dir);
  return dir.string();
}

// The panel's pictures are painted when it is first shown, not with the title it starts
// hidden on: the frame that shows it must draw none of them blank.
TEST(SettingsTest, ThePanelsPicturesArePaintedByTheFrameThatShowsIt) {
  const std::string dir = TempDir("pictures");
  for (bool toSelect : {false, true}) {
    SCOPED_TRACE(toSelect ? "stage select" : "title");
    GameRun run(dir, toSelect);
    run.Press("SettingsButton");
    SceneObject* panel = run.engine.Find("SettingsPanel");
    ASSERT_TRUE(panel && panel->ActiveInTree());
    int pictures = 0;
    // Walks the panel's whole subtree with an explicit stack, the panel itself included, since
    // pictures may sit at any depth.
    std::vector<SceneObject*> open{panel};
    while (!open.empty()) {
      SceneObject* o = open.back();
      open.pop_back();
      for (SceneObject* child : o->Children()) open.push_back(child);
      const Image* image = o->FindOwn<Image>();
      if (!image || !image->sprite) continue;
      ++pictures;
      EXPECT_FALSE(image->sprite->texture->rgba.empty()) << o->Name();
    }
    // Without a minimum count, a walk that found no pictures would pass with nothing checked.
    EXPECT_GE(pictures, 7) << "the card, the field and the buttons";
  }
}

TEST(SettingsTest, SoundTogglesAreKeptAndHeardFromTheFirstSoundOfTheNextRun) {
  std::string dir = TempDir("sound");
  {
    // The inner scope ends this run before the second one starts on the same directory, so the
    // toggles can only come back through the stored prefs.
    GameRun first(dir);
    EXPECT_GT(first.MusicVolume(), 0);
    EXPECT_EQ(first.engine.Find("MusicToggle"), nullptr) << "the panel starts closed";
    first.Press("SettingsButton");
    EXPECT_EQ(first.Label("MusicToggle"), "Music: on");
    first.Press("MusicToggle");
    first.Press("EffectsToggle");
    EXPECT_EQ(first.Label("MusicToggle"), "Music: off");
    EXPECT_EQ(first.Label("EffectsToggle"), "Effects: off");
    EXPECT_EQ(first.MusicVolume(), 0) << "applied at once";
    first.Press("SettingsClose");
    EXPECT_EQ(first.engine.Find("MusicToggle"), nullptr);
  }
  GameRun second(dir);
  EXPECT_FALSE(SoundSettings::MusicOn(second.engine.Prefs()));
  EXPECT_FALSE(SoundSettings::EffectsOn(second.engine.Prefs()));
  EXPECT_EQ(second.MusicVolume(), 0) << "the menu music starts silent";
  // The muted music still holds a voice, so the test compares the count before and after the
  // effect instead of expecting zero.
  size_t voices = second.engine.Audio().Voices().size();
  Music::Instance()->SEsound(2);
  EXPECT_EQ(second.engine.Audio().Voices().size(), voices) << "no effect plays";
  // Switched on again, the music is heard where it is.
  second.Press("SettingsButton");
  second.Press("MusicToggle");
  EXPECT_GT(second.MusicVolume(), 0);
  std::filesystem::remove_all(dir);
}

TEST(SettingsTest, AProgressCodeFromOneGameBringsItsProgressToAnother) {
  std::string from = TempDir("from"), to = TempDir("to");
  std::string code;
  {
    GameRun a(from, true);
    // Clears stages 1 to 4 and opens 2 to 5. The setters count from one and the stored arrays from
    // zero, so stage 4 is read back at index 3 and mission 3 at index 2.
    for (int n = 1; n <= 4; ++n) {
      Store::DirectSet_StageClear(n);
      Store::DirectSet_SelectOK(n + 1);
    }
    Store::DirectSet_MissionClear(3);
    a.engine.FindComponent<StageAndMissionClearManager>()->Save();
    a.stepper.Step();
    a.Press("SettingsButton");
    a.Press("ProgressCodeCopy");
    code = a.Label("ProgressCodeText");
    // Rules out the "(none)" that Label returns for a missing object, which would otherwise be
    // carried on as the code.
    EXPECT_GT(code.size(), 20u);
  }
  // Building this run clears the statics the first game filled, and its directory is a different
  // one, so the first game's clears can arrive only through the code.
  GameRun b(to, true);
  Store::DirectSet_StageClear(7);  // earned here only: kept
  b.engine.FindComponent<StageAndMissionClearManager>()->Save();
  b.Press("SettingsButton");
  InputField* field = b.engine.Find("ProgressCodeField")->FindOwn<InputField>();
  field->text = "not a code";
  b.Press("ProgressCodeApply");
  EXPECT_EQ(b.Label("ProgressCodeMessage"), "That is not a progress code");
  // Stage 1 was cleared only in the other game, so a true here would mean the refused text had
  // changed the saved progress.
  EXPECT_FALSE(ArrayPrefs::GetBoolArray(b.engine.Prefs(), "Stage")[0]);
  field->text = code;
  b.Press("ProgressCodeApply");
  b.stepper.Step();
  std::vector<bool> stage = ArrayPrefs::GetBoolArray(b.engine.Prefs(), "Stage");
  ASSERT_EQ(stage.size(), 50u);
  // The merge is a union: indices 0 to 3 come from the code, index 6 is stage 7 cleared here, and
  // indices 4 and 5 stay false because neither game cleared stages 5 and 6.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(stage[static_cast<size_t>(i)], i < 4 || i == 6) << i;
  EXPECT_TRUE(ArrayPrefs::GetBoolArray(b.engine.Prefs(), "Mission")[2]);
  // The select screen is built again with the merged progress: stage 5 opens.
  EXPECT_TRUE(b.engine.Find("Stage05")->FindOwn<Button>()->IsInteractable());
  std::filesystem::remove_all(from);
  std::filesystem::remove_all(to);
}

}  // namespace
}  // namespace qt
