#include "content/tones.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qt {
namespace {

constexpr int kRate = 22050;

// A plucked tone, appended to `out`: a sine with a short attack and an exponential fade. Both
// the sine and the fade step by a constant factor per sample (a rotation and a scaling, in
// double so that they do not drift), which costs a few multiplications instead of a sin and an
// exp per sample.
void AddNote(std::vector<float>& out, float frequency, float seconds, float volume) {
  const auto frames = static_cast<size_t>(seconds * kRate);
  const size_t start = out.size();
  out.resize(start + frames);
  float* note = out.data() + start;
  const double step = 2 * 3.14159265358979323846 * frequency / kRate;
  const double turnCos = std::cos(step), turnSin = std::sin(step);
  const double decay = std::exp(-4.0 / (static_cast<double>(seconds) * kRate));
  double c = 1, s = 0, fade = 1;
  // The attack rises over the first 1/200 s; after it the tone only fades.
  const size_t attack = std::min(frames, static_cast<size_t>(kRate / 200) + 1);
  for (size_t i = 0; i < frames; ++i) {
    float level = volume;
    if (i < attack) level *= std::min(1.0f, static_cast<float>(i) / kRate * 200);
    note[i] = level * static_cast<float>(fade * s);
    double next = c * turnCos - s * turnSin;
    s = s * turnCos + c * turnSin;
    c = next;
    fade *= decay;
  }
}

AudioClipPtr Phrase(const std::string& name, const std::vector<float>& frequencies, float noteSeconds,
                    float volume) {
  const auto frames = static_cast<size_t>(noteSeconds * kRate);
  std::vector<float> samples;
  samples.reserve(frames * frequencies.size());
  for (size_t k = 0; k < frequencies.size(); ++k) {
    float f = frequencies[k];
    // An arpeggio comes back to its notes: a note already made is copied.
    size_t earlier = std::find(frequencies.begin(), frequencies.begin() + static_cast<long>(k), f) -
                     frequencies.begin();
    if (earlier < k) {
      size_t at = samples.size();
      samples.resize(at + frames);
      std::copy_n(samples.begin() + static_cast<long>(earlier * frames), frames,
                  samples.begin() + static_cast<long>(at));
    } else if (f > 0) {
      AddNote(samples, f, noteSeconds, volume);
    } else {
      samples.resize(samples.size() + frames, 0.0f);
    }
  }
  return AudioClip::FromFloat(name, 1, kRate, std::move(samples));
}

float Semitone(float base, int steps) { return base * std::pow(2.0f, static_cast<float>(steps) / 12); }

}  // namespace

GameSounds MakeTones(int worlds) {
  GameSounds sounds;
  // Each track walks a major arpeggio from its own root, so worlds sound apart.
  for (int track = 0; track <= worlds; ++track) {
    float root = Semitone(220, track * 2);
    std::vector<float> notes;
    for (int step : {0, 4, 7, 12, 7, 4, 0, -5}) notes.push_back(Semitone(root, step));
    sounds.music.push_back(Phrase("Music" + std::to_string(track), notes, 0.3f, 0.25f));
  }
  const float effectRoots[12] = {660, 0, 520, 880, 990, 1320, 0, 440, 180, 0, 740, 600};
  for (int id = 0; id < 12; ++id) {
    float f = effectRoots[id];
    sounds.effects.push_back(f > 0 ? Phrase("Effect" + std::to_string(id), {f, Semitone(f, 7)}, 0.08f, 0.4f)
                                   : nullptr);
  }
  return sounds;
}

}  // namespace qt
