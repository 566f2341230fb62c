/*
 * Steps small scenes through a real engine, one fixed-length frame at a time, and checks the music
 * player, the transition screen and the controls that change scenes. FlowTest registers the scenes
 * and holds the templates; a load runs the scene's builder, and the frame after it lets the
 * creator supply the singletons. Tests then trigger fades, sounds or scene changes and count
 * frames until the effect should show. The singletons and some flags are static and outlive an
 * engine, so they are reset before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "game/flow/dont_destroy.h"
#include "game/flow/fade_and_music_creator.h"
#include "game/flow/go_home.h"
#include "game/flow/music.h"
#include "game/flow/re_start_button.h"
#include "game/flow/scene_change_template.h"
#include "game/flow/start_only.h"
#include "game/flow/transition_screen.h"

namespace qt {
namespace {

// Counts creation steps of the objects it sits on, duplicates included.
class CreationProbe : public ComponentOf<CreationProbe> {
 public:
  // Static, so it adds up over all objects and scenes. It reveals duplicates that were created and
  // then removed, which a count of the remaining components cannot.
  inline static int created = 0;

 protected:
  void OnCreate() override { ++created; }
};

// Asks for the transition screen in its own creation step, which may come before the screen's.
class InstanceProbe : public ComponentOf<InstanceProbe> {
 public:
  // Keeps the result of the early search, so the test can compare it later with the screen that
  // stayed registered.
  Ref<TransitionScreen> seen;

 protected:
  void OnCreate() override { seen = TransitionScreen::Instance(); }
};

// A component with no behaviour, to host step sequences.
class Host : public ComponentOf<Host> {};

// A silent mono clip at 1000 frames per second.
AudioClipPtr Clip(const std::string& name, double seconds) {
  // The clip's length is the sample count over the rate: 0.25 seconds gives 250 samples, which
  // last four test frames.
  return AudioClip::FromFloat(name, 1, 1000,
                              std::vector<float>(static_cast<size_t>(seconds * 1000), 0.0f));
}

// Scenes "Title", "StageSelect" and "Stage1" (indices 0, 1, 2), each with a creator for the
// music player and the transition screen, built from templates the way the game's content is.
class FlowTest : public ::testing::Test {
 protected:
  // 0.0625 is a power of two, so adding it up repeatedly gives exact times and fades end on a
  // predictable frame.
  static constexpr float kFrame = 0.0625f;  // a half-second fade is exactly 8 frames
  static constexpr int kFadeFrames = 8;

  void SetUp() override {
    // Without these resets a test would start with the instances, flag or count left by the one
    // before it.
    TransitionScreen::ResetForTests();
    Music::ResetForTests();
    StartOnly::OnlyOn = false;
    CreationProbe::created = 0;
    musicTemplate = &MusicTemplate();
    screenTemplate = &ScreenTemplate();
    // Registration order fixes the scene indices. The builder captures this and reads the fields
    // on each load, so a test must set matchNames and extra before it opens the scene they should
    // affect.
    for (const char* name : {"Title", "StageSelect", "Stage1"})
      engine.RegisterScene(name, [this](Engine& e) {
        auto& creator = e.CreateObject("Creator").AddComponent<FadeAndMusicCreator>();
        creator.musicPrefab = musicTemplate;
        creator.transitionscreenprefab = screenTemplate;
        if (!matchNames) {
          creator._Music_PrefabName = "NoSuchMusic";
          creator._TransitionScreen_PrefabName = "NoSuchScreen";
        }
        // Present in every scene, so that a test can find a scene change button wherever it
        // starts.
        e.CreateObject("Button").AddComponent<SceneChangeTemplate>().JumpSceneName = "Stage1";
        if (extra) extra(e);
      });
  }

  SceneObject& MusicTemplate() {
    SceneObject& root = engine.CreateTemplate("MusicManager");
    auto& bgm = engine.CreateObject("BGM", &root.GetTransform()).AddComponent<AudioSource>();
    auto& se = engine.CreateObject("SE", &root.GetTransform()).AddComponent<AudioSource>();
    // Leaves starting sound to the player, so the playback and voice counts seen in tests come
    // from its calls alone.
    bgm.SetPlayOnCreate(false);
    se.SetPlayOnCreate(false);
    root.AddComponent<CreationProbe>();  // before the singleton: a duplicate stops the rest
    Music& music = root.AddComponent<Music>();
    // Thirty seconds is far longer than the tests that compare track times run, so the position
    // does not wrap round. Twelve effects reach past index 7, which Reload plays.
    for (int i = 0; i < 3; ++i)
      music.bgmLoopAudioClip.push_back(Clip("bgm" + std::to_string(i), 30));
    for (int i = 0; i < 12; ++i) music.audioClip.push_back(Clip("se" + std::to_string(i), 0.25));
    music.BGM_AudioSource = &bgm;
    music.SE_AudioSource = &se;
    return root;
  }

  // "FadeCanvas" with a clear, disabled overlay, the way the template leaves it.
  SceneObject& ScreenTemplate() {
    SceneObject& root = engine.CreateTemplate("FadeCanvas");
    Image& image = engine.CreateObject("Overlay", &root.GetTransform()).AddComponent<Image>();
    image.SetColor({1, 1, 1, 0});
    image.SetEnabled(false);
    // Placed ahead of the screen for the same reason as in the music template.
    root.AddComponent<CreationProbe>();
    root.AddComponent<TransitionScreen>().image = &image;
    return root;
  }

  // Loads a scene and runs its first frame, in which the creator makes what is missing.
  void Open(const char* scene) {
    // The load itself happens at once, but the creator acts only in the step. Each call therefore
    // also moves time on by one frame, which tests comparing track positions must add.
    engine.LoadSceneNow(scene);
    stepper.Step();
  }

  // Dereferences the instance unchecked, as do the two helpers below, so a scene must have been
  // opened first.
  TransitionScreen& Screen() { return *TransitionScreen::Instance(); }
  Image& Overlay() { return *Screen().image; }
  AudioSource& Bgm() { return *Music::Instance()->BGM_AudioSource; }

  // Voices of `clip` sounding now.
  int Sounding(const std::string& clip) {
    // A voice may have no clip, so the pointer is tested before the name is read.
    const auto& voices = engine.Audio().Voices();
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [&](const Voice& v) {
      return v.clip && v.clip->Name() == clip;
    }));
  }

  template <class T>
  int CountOf() const {
    std::vector<T*> found;
    engine.FindComponents(found);
    return static_cast<int>(found.size());
  }

  int CountNamed(const std::string& name) const {
    int n = 0;
    // Objects already marked for destruction can still be visited, so they are left out. Returning
    // true carries the walk on to the next object.
    engine.VisitLoaded([&](SceneObject& o) {
      n += o.Name() == name && !o.IsDestroying();
      return true;
    });
    return n;
  }

  bool Logged(const std::string& line) const {
    return std::find(log.Debug().begin(), log.Debug().end(), line) != log.Debug().end();
  }

  Engine engine;
  // Declared after engine, because members are initialised in that order and the stepper is given
  // a reference to it.
  FrameStepper stepper{engine, kFrame};
  // Captures from before SetUp onwards, so a test that compares the whole log for one action
  // clears it first.
  LogCapture log;
  SceneObject* musicTemplate = nullptr;
  SceneObject* screenTemplate = nullptr;
  bool matchNames = true;
  std::function<void(Engine&)> extra;  // more content for every scene
};

// --- Singletons ----------------------------------------------------------------------------

TEST_F(FlowTest, EachSceneBringsAScreenAndTheFirstOneSurvivesCovered) {
  // Every scene also holds its own copy of the screen, not only the creator's.
  extra = [this](Engine& e) { e.CreateCopy(*screenTemplate); };
  Open("Title");
  TransitionScreen* first = TransitionScreen::Instance();
  ASSERT_NE(first, nullptr);
  // Covers the screen once, before the other scenes load, so a load that reset the overlay or
  // swapped the screen would show.
  first->StartFadeIn();
  stepper.Step(kFadeFrames);
  ASSERT_FALSE(first->IsFade());

  for (const char* next : {"StageSelect", "Stage1"}) {
    Open(next);
    stepper.Step();
    EXPECT_EQ(CountOf<TransitionScreen>(), 1) << next;
    EXPECT_EQ(TransitionScreen::Instance(), first) << next;
    EXPECT_TRUE(first->image->Enabled()) << "the overlay stays covered";
    EXPECT_EQ(first->image->GetColor().a, 1);
    EXPECT_FALSE(first->IsFade());
  }
  // Title adds a music player and its own screen copy, and the two later scenes add one screen
  // each: 2 + 1 + 1 = 4. The creator adds no further screen because it finds the one already
  // there.
  EXPECT_EQ(CreationProbe::created, 4) << "one music player, and one screen per scene";
}

// Instance asked before the screen's own creation step, on a fresh run and after the registered
// screen was destroyed: the search finds the screen, and its creation step keeps it.
TEST_F(FlowTest, InstanceSearchFindsAScreenBeforeItsCreationStep) {
  // The probe is added ahead of the screen, so that its creation step can ask before the screen
  // has registered itself.
  engine.RegisterScene("Probe", [this](Engine& e) {
    e.CreateObject("Probe").AddComponent<InstanceProbe>();
    e.CreateCopy(*screenTemplate);
  });
  for (bool destroyFirst : {false, true}) {
    if (destroyFirst) {
      engine.Destroy(Screen().Object());
      stepper.Step();
      // Tested before Instance, whose search could register a screen. Instance must then give null
      // although the template still exists, so the search may not return templates.
      EXPECT_TRUE(TransitionScreen::IsNullInstance());
      EXPECT_EQ(TransitionScreen::Instance(), nullptr) << "nothing left to find";
    } else {
      EXPECT_TRUE(TransitionScreen::IsNullInstance());
    }
    engine.LoadSceneNow("Probe");
    stepper.Step();
    InstanceProbe* probe = engine.FindComponent<InstanceProbe>();
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(probe->seen) << destroyFirst;
    EXPECT_EQ(TransitionScreen::Instance(), probe->seen.Get()) << destroyFirst;
    EXPECT_FALSE(probe->seen->Object().IsDestroying()) << "its own creation step kept it";
    EXPECT_EQ(CountOf<TransitionScreen>(), 1);
  }
}

// --- Fades ---------------------------------------------------------------------------------

TEST_F(FlowTest, StartFadeInLeavesTheScreenCoveredInTheFadeColour) {
  struct Case {
    float duration;
    int frames;  // tween updates until the fade completes
  };
  // At 0.0625 seconds a frame, 0.5 takes 8 updates and 0.25 takes 4. A zero duration still needs
  // one update and does not finish inside StartFadeIn.
  for (Case c : {Case{0.5f, kFadeFrames}, Case{0.25f, kFadeFrames / 2}, Case{0, 1}}) {
    Open("Title");
    TransitionScreen& screen = Screen();
    // The screen survives from one pass to the next, so its duration has to be set again each
    // time.
    screen.fadeDuration = c.duration;
    // The alpha of 0.125 differs from both end values, which shows that a fade takes only the
    // colour channels from here.
    screen.FadeColor = {0.25f, 0.5f, 0.75f, 0.125f};
    screen.StartFadeIn();
    EXPECT_TRUE(screen.IsFade());
    EXPECT_TRUE(Overlay().Enabled()) << "enabled at the start of the fade";
    stepper.Step(c.frames - 1);
    EXPECT_TRUE(screen.IsFade()) << c.duration;
    stepper.Step();
    EXPECT_FALSE(screen.IsFade()) << c.duration;
    // Further frames show that the covered state holds once the fade is over.
    stepper.Step(3);
    EXPECT_TRUE(Overlay().Enabled());
    EXPECT_EQ(Overlay().GetColor(), (Color{0.25f, 0.5f, 0.75f, 1})) << "alpha is the target";

    screen.StartFadeOut();
    stepper.Step(c.frames);
    EXPECT_FALSE(screen.IsFade());
    EXPECT_FALSE(Overlay().Enabled());
    EXPECT_EQ(Overlay().GetColor(), (Color{0.25f, 0.5f, 0.75f, 0}));
  }
  EXPECT_EQ(log.Debug(), (std::vector<std::string>{"FadeIn", "FadeOut", "FadeIn", "FadeOut",
                                                   "FadeIn", "FadeOut"}));
}

// Two fades at once: each completion uses its own target and type.
TEST_F(FlowTest, OverlappingFadesEachCompleteWithTheirOwnTarget) {
  Open("Title");
  TransitionScreen& screen = Screen();
  // A fade takes its duration when it starts, so the change on the next line shortens only the
  // fade-out: it ends after 4 frames and the fade-in after 8.
  screen.StartFadeIn();  // 0.5 s
  screen.fadeDuration = 0.25f;
  screen.StartFadeOut();
  stepper.Step(kFadeFrames / 2);
  // The flag is shared and does not count running fades: the fade-out's end clears it while the
  // fade-in is still going.
  EXPECT_FALSE(screen.IsFade()) << "the first completion clears the flag";
  EXPECT_FALSE(Overlay().Enabled());
  // The overlay was enabled when the fade-in started and disabled when the fade-out ended. The
  // late fade-in sets alpha to 1, but the overlay stays disabled.
  stepper.Step(kFadeFrames / 2);
  EXPECT_EQ(Overlay().GetColor().a, 1) << "the fade-in ends on its own target";
  EXPECT_FALSE(Overlay().Enabled()) << "a fade-in's completion does not enable";
}

// 0.5 s to cover, the load, 0.5 s to uncover, at 8 frames per fade; by name and by index.
TEST_F(FlowTest, LoadSceneWaitCoversLoadsAndUncovers) {
  // The host belongs to the scene that the sequence replaces, so the load removes it midway and
  // the fade-out must still begin.
  extra = [](Engine& e) { e.CreateObject("Caller").AddComponent<Host>(); };
  for (bool byIndex : {false, true}) {
    Open("Title");
    log.Clear();
    // The call only builds the sequence; it has to be moved into Start to run.
    Steps change = byIndex ? Screen().LoadSceneWait(engine.SceneIndex("Stage1"))
                           : Screen().LoadSceneWait("Stage1");
    EXPECT_TRUE(log.Debug().empty()) << "nothing runs before the sequence is started";
    EXPECT_FALSE(Screen().IsFade());

    // Start runs the sequence up to its first wait, so the fade-in is logged before any frame
    // passes.
    engine.Steps().Start(*engine.FindComponent<Host>(), std::move(change));
    EXPECT_EQ(log.Debug(), std::vector<std::string>{"FadeIn"});
    EXPECT_TRUE(Overlay().Enabled());
    // -1 means not seen yet. The loop is capped at 24 frames, so a change that never finishes
    // fails the checks below and does not hang.
    int loadFrame = -1, clearFrame = -1;
    for (int frame = 1; frame <= 3 * kFadeFrames && clearFrame < 0; ++frame) {
      stepper.Step();
      float alpha = Overlay().GetColor().a;
      // The curve is 1 - (1 - t)^2, so at t = 0.5 alpha is 0.75. The fade-out, halfway through at
      // frame 12, has covered the same share of its way down and leaves 0.25.
      if (frame == kFadeFrames / 2) {
        EXPECT_FLOAT_EQ(alpha, 0.75f) << "out-quadratic at half time";
      }
      if (frame == kFadeFrames + kFadeFrames / 2) {
        EXPECT_FLOAT_EQ(alpha, 0.25f);
      }
      if (loadFrame < 0 && engine.ActiveScene().name == "Stage1") {
        loadFrame = frame;
        EXPECT_EQ(alpha, 1) << "covered when the new scene appears";
        EXPECT_TRUE(Screen().IsFade()) << "the fade-out has begun";
        EXPECT_EQ(log.Debug(), (std::vector<std::string>{"FadeIn", "FadeOut"}));
      }
      // At frame 8 the fade-in clears the flag, but the fade-out sets it again within the same
      // frame, so the first false value seen here marks the end of the whole change.
      if (!Screen().IsFade()) clearFrame = frame;
    }
    EXPECT_EQ(loadFrame, kFadeFrames) << byIndex;
    EXPECT_EQ(clearFrame, 2 * kFadeFrames) << byIndex;
    EXPECT_FALSE(Overlay().Enabled());
    EXPECT_EQ(Overlay().GetColor().a, 0);
    EXPECT_EQ(engine.ActiveScene().listIndex, 2);
  }
}

// --- Music ---------------------------------------------------------------------------------

TEST_F(FlowTest, PlayBgmKeepsTheTrackThatPlaysAndRestartsAnother) {
  Open("Title");
  stepper.Step();  // the player's own scene-start step starts the menu music
  AudioSource& bgm = Bgm();
  ASSERT_TRUE(bgm.IsPlaying());
  ASSERT_EQ(bgm.Clip()->Name(), "bgm0");

  struct Case {
    int id;
    bool restarts;
  };
  // The rows depend on their order: each is judged against the track the row before left playing,
  // and the first against the menu music.
  for (Case c : {Case{0, false}, Case{2, true}, Case{2, false}, Case{1, true}, Case{0, true}}) {
    // Moves the position away from zero, so a restart can be told from a track that plays on.
    // After the call a restarted track stands at 0.25 seconds, another at its old time plus 0.25.
    stepper.Step(4);
    double before = bgm.Time();
    Music::Instance()->Play_BGM(c.id);
    stepper.Step(4);
    EXPECT_EQ(bgm.Clip()->Name(), "bgm" + std::to_string(c.id));
    EXPECT_TRUE(bgm.IsPlaying());
    EXPECT_TRUE(bgm.Loop());
    EXPECT_NEAR(bgm.Time(), (c.restarts ? 0 : before) + 4 * kFrame, 1e-9) << c.id;
    EXPECT_EQ(bgm.VoiceCount(), 1) << "the old track stopped";
  }
}

TEST_F(FlowTest, EffectsOverlapAndPauseHoldsOnlyTheMusic) {
  Open("Title");
  stepper.Step();
  Music& music = *Music::Instance();
  music.SEsound(3);
  // The same effect twice must give two voices, so the second call does not cut off the first.
  music.SEsound(4);
  music.SEsound(4);
  EXPECT_EQ(Sounding("se3"), 1);
  EXPECT_EQ(Sounding("se4"), 2) << "effects overlap";
  EXPECT_EQ(music.SE_AudioSource->Clip(), nullptr) << "the effect source's own clip is kept";

  music.Pause();
  double held = Bgm().Time();
  music.SEsound(5);
  stepper.Step(2);
  EXPECT_TRUE(Bgm().IsPaused());
  EXPECT_EQ(Bgm().Time(), held);
  EXPECT_EQ(Sounding("se5"), 1) << "effects play while the music is paused";
  EXPECT_EQ(Sounding("se3"), 1);
  music.UnPause();
  stepper.Step(2);
  EXPECT_NEAR(Bgm().Time(), held + 2 * kFrame, 1e-9);
  // By now 2 + 2 + 4 frames have passed, 0.5 seconds, twice the length of an effect.
  stepper.Step(4);
  EXPECT_EQ(Sounding("se3") + Sounding("se4"), 0) << "effects play once";
}

// --- Scene change controls -------------------------------------------------------------------

TEST_F(FlowTest, SceneChangeTemplateFadesToItsSceneWithItsSound) {
  struct Case {
    const char* from;
    void (SceneChangeTemplate::*change)();
    const char* to;
    const char* sound;
  };
  const Case cases[] = {
      {"Title", &SceneChangeTemplate::Jump, "Stage1", "se2"},
      {"Stage1", &SceneChangeTemplate::Reload, "Stage1", "se7"},
      {"Stage1", &SceneChangeTemplate::GoHome, "StageSelect", "se2"},
      {"StageSelect", &SceneChangeTemplate::Reload, "StageSelect", "se7"},
  };
  Open("Title");
  stepper.Step();
  for (const Case& c : cases) {
    Open(c.from);
    log.Clear();
    SceneChangeTemplate* button = engine.FindComponent<SceneChangeTemplate>();
    // The reference turns false when its object is destroyed. For Reload this is the proof of a
    // real load, since the scene name stays the same.
    ObjectRef oldButton = &button->Object();
    // Taken beforehand so the check counts only the new voice; several rows play the same effect.
    int sounding = Sounding(c.sound);
    double music = Bgm().Time();

    (button->*c.change)();
    EXPECT_EQ(Sounding(c.sound), sounding + 1) << c.to;
    EXPECT_EQ(log.Debug(), std::vector<std::string>{"FadeIn"});
    // Stops one frame short of full cover, to show that the old scene is not replaced too early.
    stepper.Step(kFadeFrames - 1);
    EXPECT_EQ(engine.ActiveScene().name, c.from) << "still covering";
    stepper.Step();
    EXPECT_EQ(engine.ActiveScene().name, c.to);
    EXPECT_EQ(engine.ActiveScene().listIndex, engine.SceneIndex(c.to));
    EXPECT_FALSE(oldButton) << "a reload makes the scene anew";
    stepper.Step(kFadeFrames);
    EXPECT_FALSE(Screen().IsFade());
    // Two fades of 8 frames are one second, and the track must have moved on by just that much,
    // without a stop or restart at the load.
    EXPECT_NEAR(Bgm().Time(), music + 2 * kFadeFrames * kFrame, 1e-9) << "the music goes on";
  }
}

TEST_F(FlowTest, JumpWithoutASceneNameOnlyLogs) {
  Open("Title");
  SceneChangeTemplate& button = *engine.FindComponent<SceneChangeTemplate>();
  button.JumpSceneName.clear();
  button.Jump();
  EXPECT_EQ(log.Debug(),
            std::vector<std::string>{
                "<SceneChangeTemplate:Jump> JumpSceneNameにScene名が指定されていません"});
  EXPECT_EQ(Sounding("se2"), 0);
  EXPECT_FALSE(Screen().IsFade());
  // A full change takes 16 frames, so 24 would also reveal one that started late.
  stepper.Step(3 * kFadeFrames);
  EXPECT_EQ(engine.ActiveScene().name, "Title");
}

TEST_F(FlowTest, GoHomeAndReStartChangeAtOnceWithoutFadeOrSound) {
  struct Case {
    std::function<void(SceneObject&)> click;
    const char* to;
  };
  // Both components are added to a bare object and clicked at once, so neither may rely on an
  // earlier frame or on fields set by the scene.
  const Case cases[] = {
      {[](SceneObject& o) { o.AddComponent<GoHome>().OnClick(); }, "StageSelect"},
      {[](SceneObject& o) { o.AddComponent<ReStartButton>().OnClick(); }, "Stage1"},
  };
  for (const Case& c : cases) {
    Open("Stage1");
    stepper.Step();
    log.Clear();
    // The music is already sounding, so the number of voices is compared with this count and not
    // with zero.
    size_t voices = engine.Audio().Voices().size();
    SceneObject& button = engine.CreateObject("Plain");
    ObjectRef oldButton = &button;
    c.click(button);
    // One step is enough, as there is no fade to wait for. In the second case the scene name does
    // not change, and only the dead button reference shows that a load took place.
    stepper.Step();
    EXPECT_EQ(engine.ActiveScene().name, c.to);
    EXPECT_EQ(engine.ActiveScene().listIndex, engine.SceneIndex(c.to));
    EXPECT_FALSE(oldButton);
    EXPECT_EQ(engine.Audio().Voices().size(), voices) << "no sound";
    EXPECT_TRUE(log.Debug().empty()) << "no fade";
    EXPECT_FALSE(Overlay().Enabled());
  }
}

// --- Creator, DontDestroy, StartOnly ---------------------------------------------------------

// With the looked-up names the creator of a later scene makes nothing; without them it makes
// copies that remove themselves. One player and one screen remain either way.
class CreatorTest : public FlowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CreatorTest, CreatesTheMissingSingletonsOnce) {
  // Must come before the first Open, because the builder copies the choice into each creator.
  matchNames = GetParam();
  Open("Title");
  Music* music = Music::Instance();
  TransitionScreen* screen = TransitionScreen::Instance();
  ASSERT_NE(music, nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(CreationProbe::created, 2);
  stepper.Step(4);
  double playing = Bgm().Time();

  for (const char* next : {"StageSelect", "Stage1", "Title"}) Open(next);
  EXPECT_EQ(CountOf<Music>(), 1);
  EXPECT_EQ(CountOf<TransitionScreen>(), 1);
  EXPECT_EQ(Music::Instance(), music);
  EXPECT_EQ(TransitionScreen::Instance(), screen);
  // When the lookup fails, each of the three later loads makes a player and a screen that remove
  // themselves: 2 + 2 * 3 = 8 creation steps.
  EXPECT_EQ(CreationProbe::created, matchNames ? 2 : 2 + 2 * 3);
  // Each of the three calls to Open runs one frame, so the track moves on by 3 * 0.0625 = 0.1875
  // seconds.
  EXPECT_NEAR(Bgm().Time(), playing + 3 * kFrame, 1e-9) << "the survivor's track plays on";
  EXPECT_EQ(Bgm().VoiceCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(LookupNames, CreatorTest, ::testing::Bool());

TEST_F(FlowTest, DontDestroyKeepsOneMoreCopyPerLoad) {
  // Unlike the singletons, a kept object does not look for an earlier copy: the third load leaves
  // two old ones and the new one.
  extra = [](Engine& e) { e.CreateObject("Keeper").AddComponent<DontDestroy>(); };
  for (int load = 1; load <= 3; ++load) {
    Open("Title");
    EXPECT_EQ(CountNamed("Keeper"), load);
  }
}

TEST_F(FlowTest, StartOnlyCreatesItsObjectInTheFirstSceneOnly) {
  SceneObject& once = engine.CreateTemplate("Once");
  // Two per scene, to show that the first does not keep the second from creating its object.
  extra = [&once](Engine& e) {
    for (int i = 0; i < 2; ++i)
      e.CreateObject("StartOnly").AddComponent<StartOnly>().StartObject = &once;
  };
  const std::string firstTime = "<StartOnly>:初回だよぉ";
  struct Case {
    bool switchOff;  // StartOnlyOff before the load
    int created;
    bool logs;
  };
  // The rows run in order on one static flag: off at the start, so two objects; on at the second
  // load, so none; switched off by hand before the third, so two again.
  for (Case c : {Case{false, 2, true}, Case{false, 0, false}, Case{true, 2, true}}) {
    // The flag is shared, so it does not matter which of the two components is found.
    if (c.switchOff) engine.FindComponent<StartOnly>()->StartOnlyOff();
    log.Clear();
    engine.LoadSceneNow("Title");
    // Counted before any frame runs, so the objects must be created during the load itself. The
    // third load gives 2 and not 4, as the first scene's objects went with it.
    EXPECT_EQ(CountNamed("Once"), c.created) << "each StartOnly of the first scene creates";
    stepper.Step();
    EXPECT_TRUE(StartOnly::OnlyOn);
    // The message appears once per first scene, although both components created their object.
    EXPECT_EQ(std::count(log.Debug().begin(), log.Debug().end(), firstTime), c.logs ? 1 : 0);
  }
}

}  // namespace
}  // namespace qt
