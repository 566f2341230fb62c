/*
 * Steps the OpenAL mixer by hand with Tick and checks that voices keep to the sum of the tick
 * lengths, not to how much sound the device was handed. The driver is picked through
 * ALSOFT_DRIVERS, which has to be set before Open. Two tests run on the null driver and so need no
 * sound card; the third runs in a child process and expects a NullMixer that still keeps time.
 */
#include "platform/linux/openal_mixer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/log.h"

namespace qt {
namespace {

// Sets an environment variable for one test, restoring the old value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Held as a bare pointer and read again in the destructor, so the name must outlive this object;
  // string literals do.
  const char* name_;
  std::string old_;
  // Kept apart from old_ so that a variable set to an empty string is put back as empty, not
  // removed.
  bool had_ = false;
};

std::shared_ptr<AudioClip> Tone(double seconds) {
  std::vector<float> samples(static_cast<size_t>(seconds * 44100), 0.25f);
  return AudioClip::FromFloat("tone", 1, 44100, std::move(samples));
}

TEST(OpenAlMixer, OnTheNullDriverVoicesKeepTheFrameClock) {
  ScopedEnv driver("ALSOFT_DRIVERS", "null");
  LogCapture log;
  std::unique_ptr<AudioMixer> mixer = OpenAlMixer::Open();
  auto* al = dynamic_cast<OpenAlMixer*>(mixer.get());
  ASSERT_NE(al, nullptr) << "OpenAL's null driver opens without a sound card";
  EXPECT_TRUE(log.Debug().empty());
  VoiceId voice = mixer->Start(Tone(1.0), 0, false, 1);
  for (int i = 0; i < 30; ++i) mixer->Tick(1.0f / 60);
  // Half a second in, whatever sound the device was given ahead.
  EXPECT_NEAR(mixer->Position(voice), 0.5, 1.0 / 44100 * 2);
  EXPECT_GT(al->QueuedBuffers(), 1);
  // 61 ticks make 61/60 s, one tick past the clip's end, so float rounding in the ticks cannot
  // leave the voice just short of it.
  for (int i = 0; i < 31; ++i) mixer->Tick(1.0f / 60);
  EXPECT_FALSE(mixer->Exists(voice)) << "played through at one second of frames";
}

TEST(OpenAlMixer, AfterAStallItQueuesNoMoreThanItsLeadAndKeepsTime) {
  ScopedEnv driver("ALSOFT_DRIVERS", "null");
  std::unique_ptr<AudioMixer> mixer = OpenAlMixer::Open();
  ASSERT_NE(dynamic_cast<OpenAlMixer*>(mixer.get()), nullptr);
  VoiceId voice = mixer->Start(Tone(5.0), 0, false, 1);
  mixer->Tick(1.0f / 60);
  int64_t before = mixer->MixedFrames();
  EXPECT_NEAR(double(before), 44100.0 / 60, 1.0) << "an ordinary frame mixes its whole span";
  mixer->Tick(3.0f);
  // The 3 s tick adds only the kMostSeconds span to the mixed frames, yet the voice moves on by
  // all of it, to 3 + 1/60 s.
  EXPECT_EQ(mixer->MixedFrames() - before,
            static_cast<int64_t>(OpenAlMixer::kMostSeconds * OpenAlMixer::kSampleRate));
  EXPECT_NEAR(mixer->Position(voice), 3.0 + 1.0 / 60, 1e-4);
}

// OpenAL reads its driver list once per process, so this runs in a fresh one.
TEST(OpenAlMixer, WithoutADeviceTheGamePlaysSilentlyAndSaysSoOnce) {
  // The threadsafe style runs the test binary anew for the child, which reports its three checks
  // through the exit code.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        LogCapture log;
        std::unique_ptr<AudioMixer> mixer = OpenAlMixer::Open();
        bool silent = dynamic_cast<NullMixer*>(mixer.get()) != nullptr;
        bool oneLine = log.Debug().size() == 1 &&
                       log.Debug()[0] == "<OpenAlMixer>no audio device; the game plays silently";
        VoiceId voice = mixer->Start(Tone(1.0), 0, false, 1);
        mixer->Tick(0.25f);
        bool inTime = std::abs(mixer->Position(voice) - 0.25) < 1e-3;
        std::exit(silent && oneLine && inTime ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qt
