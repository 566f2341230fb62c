// The synthesizer's own promises: each pitched voice sounds the note it is given, the samples
// do not depend on how rendering is divided up, and a note is silent by the time SoundingFrames
// says (the music's loop seam relies on the last two).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/synth.h"

namespace qt {
namespace {

SynthNote Note(Instrument instrument, float frequency, float seconds) {
  SynthNote n;
  n.instrument = instrument;
  n.frequency = frequency;
  n.length = static_cast<int64_t>(seconds * kSynthRate);
  return n;
}

// Loudness of one frequency in the left channel (Goertzel's single-bin transform).
double Power(const std::vector<float>& stereo, double frequency) {
  const double w = 2 * 3.14159265358979323846 * frequency / kSynthRate;
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < stereo.size(); i += 2) {
    double s = stereo[i] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

std::vector<float> Play(std::vector<SynthNote> notes, int64_t frames) {
  SynthMix dry{.echoLevel = 0, .reverbLevel = 0};
  Synth synth(std::move(notes), dry, 0);
  std::vector<float> out(static_cast<size_t>(frames * 2));
  synth.Render(out.data(), frames);
  return out;
}

TEST(SynthTest, PitchedVoicesSoundTheirNote) {
  const Instrument pitched[] = {Instrument::kPiano, Instrument::kMarimba, Instrument::kBell,
                                Instrument::kPluck, Instrument::kSteel,   Instrument::kPad,
                                Instrument::kBass,  Instrument::kLead,    Instrument::kChip};
  for (float frequency : {110.0f, 330.0f, 880.0f}) {
    for (Instrument instrument : pitched) {
      std::vector<float> out = Play({Note(instrument, frequency, 0.6f)}, kSynthRate * 6 / 10);
      double at = Power(out, frequency);
      // A semitone either side: a voice that is out of tune, or an octave off, fails here.
      double below = Power(out, frequency / 1.0595), above = Power(out, frequency * 1.0595);
      EXPECT_GT(at, 10 * below) << static_cast<int>(instrument) << " at " << frequency;
      EXPECT_GT(at, 10 * above) << static_cast<int>(instrument) << " at " << frequency;
    }
  }
  // A glide ends on its second frequency.
  SynthNote glide = Note(Instrument::kGlide, 300, 0.1f);
  glide.frequency2 = 600;
  std::vector<float> out = Play({glide}, kSynthRate / 5);
  std::vector<float> end(out.begin() + kSynthRate / 10 * 2, out.end());
  EXPECT_GT(Power(end, 600), 10 * Power(end, 300));
}

TEST(SynthTest, SamplesDoNotDependOnHowRenderingIsDivided) {
  std::vector<SynthNote> notes;
  const Instrument all[] = {Instrument::kPiano, Instrument::kPluck, Instrument::kLead,
                            Instrument::kPad,   Instrument::kKick,  Instrument::kSnare,
                            Instrument::kClap,  Instrument::kSweep, Instrument::kBell};
  int64_t at = 37;
  for (Instrument instrument : all) {
    SynthNote n = Note(instrument, 220 + static_cast<float>(at % 300), 0.3f);
    n.start = at;
    n.frequency2 = 900;
    n.echo = n.reverb = 0.5f;
    n.seed = static_cast<uint32_t>(at);
    notes.push_back(n);
    at += 1001;
  }
  const int64_t frames = kSynthRate;
  SynthMix mix;
  Synth whole(notes, mix, 0);
  std::vector<float> expected(static_cast<size_t>(frames * 2));
  whole.Render(expected.data(), frames);

  Synth pieces(notes, mix, 0);
  std::vector<float> actual(static_cast<size_t>(frames * 2));
  int64_t done = 0;
  const int64_t sizes[] = {1, 7, 64, 1000, 3};
  for (size_t k = 0; done < frames; ++k) {
    int64_t n = std::min(sizes[k % 5], frames - done);
    pieces.Render(actual.data() + done * 2, n);
    done += n;
  }
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << i / 2;
}

TEST(SynthTest, EveryNoteIsOverBySoundingFrames) {
  for (int k = 0; k <= static_cast<int>(Instrument::kGlide); ++k) {
    SynthNote n = Note(static_cast<Instrument>(k), 440, 0.25f);
    n.frequency2 = 880;
    Synth synth({n}, SynthMix{.echoLevel = 0, .reverbLevel = 0}, 0);
    synth.Skip(SoundingFrames(n));
    EXPECT_TRUE(synth.Idle()) << "instrument " << k;
  }
}

}  // namespace
}  // namespace qt
