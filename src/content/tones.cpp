#include "content/tones.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math.h"

namespace qt {
namespace {

constexpr int kRate = 22050;

// A plucked tone: a sine with a short attack and an exponential fade.
std::vector<float> Note(float frequency, float seconds, float volume) {
  auto frames = static_cast<size_t>(seconds * kRate);
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i) {
    float t = static_cast<float>(i) / kRate;
    float envelope = std::min(1.0f, t * 200) * std::exp(-4 * t / seconds);
    out[i] = volume * envelope * std::sin(2 * kPi * frequency * t);
  }
  return out;
}

AudioClipPtr Phrase(const std::string& name, const std::vector<float>& frequencies, float noteSeconds,
                    float volume) {
  std::vector<float> samples;
  for (float f : frequencies) {
    std::vector<float> note = f > 0 ? Note(f, noteSeconds, volume)
                                    : std::vector<float>(static_cast<size_t>(noteSeconds * kRate));
    samples.insert(samples.end(), note.begin(), note.end());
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
