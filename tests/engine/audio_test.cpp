#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/engine.h"

namespace qt {
namespace {

// A mono clip of `seconds` at 1000 frames per second, every sample 0.25.
AudioClipPtr Tone(double seconds, const char* name = "tone") {
  return AudioClip::FromFloat(name, 1, 1000,
                              std::vector<float>(static_cast<size_t>(seconds * 1000), 0.25f));
}

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSource& AddSource(AudioClipPtr clip, bool playOnCreate = false) {
    SceneObject& o = engine.CreateTemplate("source");
    AudioSource& s = o.AddComponent<AudioSource>(std::move(clip));
    s.SetPlayOnCreate(playOnCreate);
    return *engine.CreateCopy(o).FindOwn<AudioSource>();
  }
  void Run(float seconds, int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(seconds);
  }

  Engine engine;
};

TEST_F(AudioSourceTest, PlayPauseResumeStopFollowRealTime) {
  AudioSource& s = AddSource(Tone(1));
  EXPECT_FALSE(s.IsPlaying());
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  Run(0.25f);
  EXPECT_NEAR(s.Time(), 0.25, 1e-6);

  s.Pause();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_TRUE(s.IsPaused());
  Run(0.25f, 4);
  EXPECT_NEAR(s.Time(), 0.25, 1e-6) << "a paused clip holds its place";

  s.Resume();
  EXPECT_TRUE(s.IsPlaying());
  engine.GetTime().gameTimeScale = 0;  // game time stopped; audio goes on
  Run(0.25f);
  EXPECT_NEAR(s.Time(), 0.5, 1e-6);

  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.Time(), 0);
  s.Play();
  Run(0.1f);
  EXPECT_NEAR(s.Time(), 0.1, 1e-6) << "Play after Stop starts from the beginning";
}

TEST_F(AudioSourceTest, ClipPlaysThroughOnceUnlessLooping) {
  struct Case {
    bool loop;
    float seconds;
    bool playing;
    double time;
  } cases[] = {
      {false, 0.9f, true, 0.9},
      {false, 1.1f, false, 0},
      {true, 0.9f, true, 0.9},
      {true, 2.3f, true, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "loop " << c.loop << " after " << c.seconds);
    AudioSource& s = AddSource(Tone(1));
    s.SetLoop(c.loop);
    s.Play();
    Run(c.seconds / 10, 10);
    EXPECT_EQ(s.IsPlaying(), c.playing);
    EXPECT_NEAR(s.Time(), c.time, 1e-4);
  }
}

TEST_F(AudioSourceTest, ExtraSoundsOverlapEachOtherAndTheSourcesOwnClip) {
  AudioClipPtr music = Tone(10, "music");
  AudioSource& s = AddSource(music);
  s.Play();
  s.PlayAlongside(Tone(0.5, "blip"));
  s.PlayAlongside(Tone(0.5, "blip"));  // the same effect twice in one frame: both sound
  EXPECT_EQ(s.VoiceCount(), 3);
  EXPECT_EQ(engine.Audio().Voices().size(), 3u);
  EXPECT_EQ(s.Clip(), music) << "a sound played alongside leaves the source's clip alone";

  s.Stop();
  EXPECT_EQ(s.VoiceCount(), 2) << "Stop leaves extra sounds to finish";
  Run(0.6f);
  EXPECT_EQ(s.VoiceCount(), 0);

  AudioSource& effects = AddSource(nullptr);
  EXPECT_FALSE(effects.IsPlaying());
  effects.PlayAlongside(Tone(0.5));
  EXPECT_EQ(effects.VoiceCount(), 1);
  EXPECT_FALSE(effects.IsPlaying()) << "IsPlaying is about the source's own clip";
}

TEST_F(AudioSourceTest, SettingTheSameClipKeepsItPlayingAndAnotherStopsIt) {
  AudioClipPtr first = Tone(5, "first");
  AudioSource& s = AddSource(first);
  s.SetLoop(true);
  s.Play();
  Run(0.5f);
  s.SetClip(first);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_NEAR(s.Time(), 0.5, 1e-6) << "no restart";

  s.SetClip(Tone(5, "second"));
  EXPECT_FALSE(s.IsPlaying());
  s.Play();
  EXPECT_EQ(s.Time(), 0);
}

TEST_F(AudioSourceTest, PlayOnCreatePlaysWhenCreatedAndDisablingSilences) {
  AudioSource& quiet = AddSource(Tone(1), false);
  AudioSource& loud = AddSource(Tone(1), true);
  EXPECT_FALSE(quiet.IsPlaying());
  EXPECT_TRUE(loud.IsPlaying());

  loud.PlayAlongside(Tone(1));
  loud.SetEnabled(false);
  EXPECT_EQ(loud.VoiceCount(), 0);
  loud.SetEnabled(true);
  EXPECT_TRUE(loud.IsPlaying()) << "enabling again plays again";

  engine.Destroy(loud.Object());
  Run(0.01f);
  EXPECT_TRUE(engine.Audio().Voices().empty());
}

TEST(AudioMixerTest, MixSumsVoicesSampleBySample) {
  NullMixer mixer;
  // Stereo float and mono 16-bit, both at the output rate.
  AudioClipPtr stereo = AudioClip::FromFloat("s", 2, 1000, {0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f});
  AudioClipPtr mono = AudioClip::FromPcm16("m", 1, 1000, {16384, -8192, 4096, 8192});
  mixer.Start(stereo, 0, false, 1.0f);
  mixer.Start(mono, 0, false, 0.5f);

  std::vector<float> out(2 * 5, 0.0f);
  mixer.Mix(out.data(), 5, 2, 1000);
  // mono samples: 0.5, -0.25, 0.125, 0.25, at half volume, on both channels
  const std::vector<float> expected = {
      0.1f + 0.25f,
      -0.2f + 0.25f,  // frame 0
      0.3f - 0.125f,
      -0.4f - 0.125f,  // frame 1
      0.5f + 0.0625f,
      -0.6f + 0.0625f,  // frame 2, the stereo clip's last
      0.125f,
      0.125f,  // frame 3, only the mono clip is left
      0,
      0,  // both have ended
  };
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
  EXPECT_TRUE(mixer.Voices().empty()) << "played-through voices end";
}

TEST(AudioMixerTest, MixLoopsPausesAndResamples) {
  NullMixer mixer;
  VoiceId looping = mixer.Start(AudioClip::FromFloat("l", 1, 1000, {1, 2, 3}), 0, true, 1);
  std::vector<float> out(7, 0.0f);
  mixer.Mix(out.data(), 7, 1, 1000);
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 1, 2, 3, 1}));
  EXPECT_TRUE(mixer.Exists(looping));

  mixer.SetPaused(looping, true);
  // Half the output rate: every other output frame falls between two clip frames.
  mixer.Start(AudioClip::FromFloat("r", 1, 500, {0, 1}), 0, false, 1);
  std::vector<float> slow(6, 0.0f);
  mixer.Mix(slow.data(), 6, 1, 1000);
  EXPECT_EQ(slow, (std::vector<float>{0, 0.5f, 1, 1, 0, 0}));
  EXPECT_NEAR(mixer.Position(looping), 1.0 / 1000, 1e-9) << "a paused voice does not move";
}

// A generated stereo clip against the same samples made up front: the generator runs only as
// playback reaches its frames, each frame once, and the two mix alike (to 16-bit precision).
TEST(AudioMixerTest, GeneratedClipIsMadeAsItPlaysAndOnlyOnce) {
  constexpr int64_t kFrames = 5000;  // not a whole number of generation steps
  auto value = [](int64_t frame, int channel) {
    return 0.8f * std::sin(0.01f * static_cast<float>(frame) * (channel + 1));
  };
  std::vector<float> eagerSamples;
  for (int64_t f = 0; f < kFrames; ++f)
    for (int c = 0; c < 2; ++c) eagerSamples.push_back(value(f, c));
  AudioClipPtr eager = AudioClip::FromFloat("eager", 2, 1000, eagerSamples);

  int64_t generated = 0;
  int calls = 0;
  AudioClipPtr lazy =
      AudioClip::FromGenerator("lazy", 2, 1000, kFrames, [&](float* out, int64_t n) {
        ++calls;
        for (int64_t i = 0; i < n; ++i, ++generated)
          for (int c = 0; c < 2; ++c) out[i * 2 + c] = value(generated, c);
      });
  EXPECT_EQ(lazy->Frames(), kFrames);
  EXPECT_DOUBLE_EQ(lazy->Length(), 5.0);

  NullMixer lazyMixer, eagerMixer;
  lazyMixer.Start(lazy, 0, true, 1);
  eagerMixer.Start(eager, 0, true, 1);
  lazyMixer.Advance(0.5);
  eagerMixer.Advance(0.5);
  EXPECT_EQ(calls, 0) << "starting and moving a voice silently makes no samples";

  // Mix past the end and around the loop, in frame-sized pieces.
  const float tolerance = 1.0f / 32767;
  for (int piece = 0; piece < 120; ++piece) {
    std::vector<float> a(2 * 50, 0.0f), b(2 * 50, 0.0f);
    lazyMixer.Mix(a.data(), 50, 2, 1000);
    eagerMixer.Mix(b.data(), 50, 2, 1000);
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], tolerance) << piece << " " << i;
    if (piece == 0) {
      EXPECT_GT(lazy->ReadyFrames(), 550) << "the frames being mixed are made";
      EXPECT_LT(lazy->ReadyFrames(), kFrames) << "but not the whole clip";
    }
  }
  EXPECT_EQ(generated, kFrames) << "every frame is generated exactly once";
  int callsAfterFirstPass = calls;
  lazy->Prepare();
  std::vector<float> again(2 * 100, 0.0f);
  lazyMixer.Mix(again.data(), 100, 2, 1000);
  EXPECT_EQ(calls, callsAfterFirstPass) << "a second pass reads the kept samples";
  for (int64_t f = 0; f < kFrames; f += 7)
    for (int c = 0; c < 2; ++c) ASSERT_NEAR(lazy->Sample(f, c), eager->Sample(f, c), tolerance);
}

// Made ahead in idle steps, a playing generated clip keeps its samples ahead of playback, so
// that mixing makes none; what plays is what mixing alone would have made.
TEST(AudioMixerTest, PrepareStepKeepsPlaybackAheadWithTheSameSound) {
  constexpr int64_t kFrames = 30000;
  auto make = [](int* calls) {
    auto next = std::make_shared<int64_t>(0);
    return AudioClip::FromGenerator("song", 1, 1000, kFrames, [calls, next](float* out, int64_t n) {
      ++*calls;
      for (int64_t i = 0; i < n; ++i, ++*next) out[i] = 0.5f * std::sin(0.003f * float(*next));
    });
  };
  int aheadCalls = 0, plainCalls = 0;
  AudioClipPtr ahead = make(&aheadCalls), plain = make(&plainCalls);
  NullMixer aheadMixer, plainMixer;
  aheadMixer.PrepareAhead(ahead);
  EXPECT_TRUE(aheadMixer.PrepareStep(1.0));
  EXPECT_EQ(aheadCalls, 1) << "a queued clip gets its first step before it plays";
  VoiceId voice = aheadMixer.Start(ahead, 0, true, 1);
  plainMixer.Start(plain, 0, true, 1);
  for (int frame = 0; frame < 100; ++frame) {
    while (aheadMixer.PrepareStep(1.0)) {
    }
    EXPECT_GE(double(ahead->ReadyFrames()), aheadMixer.Position(voice) * 1000 + 1000 - 1)
        << "a second ahead of playback";
    int before = aheadCalls;
    std::vector<float> a(100, 0.0f), b(100, 0.0f);
    aheadMixer.Mix(a.data(), 100, 1, 1000);
    plainMixer.Mix(b.data(), 100, 1, 1000);
    ASSERT_EQ(aheadCalls, before) << "mixing made samples at frame " << frame;
    ASSERT_EQ(a, b) << frame;
  }
  EXPECT_FALSE(NullMixer().PrepareStep(1.0)) << "nothing to do";
}

// A deferred clip is made once, on its first use or ahead of it, with the made clip's format
// and samples; a maker without a sound leaves an empty clip that starts no voice.
TEST(AudioMixerTest, DeferredClipIsMadeOnceOnFirstUse) {
  int made = 0;
  auto clip = AudioClip::FromMaker("effect", [&made] {
    ++made;
    return AudioClip::FromFloat("made", 2, 8000, {0.25f, -0.25f, 0.5f, -0.5f});
  });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(clip->Name(), "effect");
  NullMixer mixer;
  EXPECT_NE(mixer.Start(clip, 0, false, 1), kNoVoice);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->SampleRate(), 8000);
  EXPECT_EQ(clip->Frames(), 2);
  EXPECT_FLOAT_EQ(clip->Sample(1, 1), -0.5f);
  EXPECT_EQ(made, 1);

  int silentMade = 0;
  auto silent = AudioClip::FromMaker("none", [&silentMade] {
    ++silentMade;
    return AudioClipPtr();
  });
  mixer.PrepareAhead(silent);
  EXPECT_TRUE(mixer.PrepareStep(1.0));
  EXPECT_EQ(silentMade, 1) << "made ahead";
  EXPECT_EQ(silent->Frames(), 0);
  EXPECT_EQ(mixer.Start(silent, 0, false, 1), kNoVoice);
  EXPECT_EQ(silentMade, 1);
}

// A device mixer as the platforms write one: 1000 frames a second, a buffer of 0.24 s ahead.
class DeviceMixer final : public AudioMixer {
 public:
  static constexpr int kRate = 1000;
  static constexpr double kAheadSeconds = 0.24;
  void Tick(float seconds) override {
    int frames = FramesToMix(seconds, kRate, kAheadSeconds, carry_);
    last.assign(static_cast<size_t>(std::max(frames, 0)), 0.0f);
    Mix(last.data(), frames, 1, kRate);
  }
  std::vector<float> last;  // the last tick's sound

 private:
  double carry_ = 0;
};

// Frames of any length keep the voices on the frame clock; a frame longer than the device's
// buffer (a stall) mixes only the buffer's worth, the end of its span, as the device would
// have played it.
TEST(AudioMixerTest, AFrameMixesAtMostTheBuffersWorthAndKeepsTime) {
  struct Case {
    const char* what;
    std::vector<float> ticks;
    int64_t mixed;     // frames mixed over all the ticks
    size_t lastMixed;  // by the last tick
  };
  const float sixtieth = 1.0f / 60;
  const std::vector<Case> cases = {
      {"frames at 60 a second mix their whole span", std::vector<float>(60, sixtieth), 1000, 16},
      {"a slow frame within the buffer mixes all of it", {sixtieth, 0.2f}, 216, 200},
      {"a stall mixes only the buffer's worth", {5.0f}, 240, 240},
      {"a stall after frames does too", {sixtieth, sixtieth, 3.0f, sixtieth}, 289, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A ramp: each sample tells the clip frame it comes from.
    std::vector<float> ramp(10000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 10000;
    DeviceMixer mixer;
    VoiceId voice =
        mixer.Start(AudioClip::FromFloat("ramp", 1, DeviceMixer::kRate, ramp), 0, false, 1);
    double elapsed = 0;
    for (float t : c.ticks) {
      mixer.Tick(t);
      elapsed += t;
      // The sound of a tick is the clip just before where the voice now stands.
      ASSERT_FALSE(mixer.last.empty());
      double first = mixer.Position(voice) * DeviceMixer::kRate - double(mixer.last.size());
      EXPECT_NEAR(mixer.last.front(), first / 10000, 1.5e-4);
      EXPECT_NEAR(mixer.last.back(), (first + double(mixer.last.size()) - 1) / 10000, 1.5e-4);
    }
    EXPECT_NEAR(double(mixer.MixedFrames()), double(c.mixed), 1.0);
    EXPECT_NEAR(double(mixer.last.size()), double(c.lastMixed), 1.0);
    // Within the frame that the carry still owes.
    EXPECT_NEAR(mixer.Position(voice), elapsed, 1.0 / DeviceMixer::kRate)
        << "keeps the frame clock";
  }
}

}  // namespace
}  // namespace qt
