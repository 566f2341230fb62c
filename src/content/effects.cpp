#include "content/effects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/synth.h"

namespace qt {
namespace {

using I = Instrument;

struct Effect {
  std::vector<SynthNote> notes;
  float peak = 0.25f;    // loudest sample; two effects over the music still stay below full scale
  float longest = 1.0f;  // seconds; a longer tail fades out by then
  // Rendered well below the synthesizer's ceiling, so nothing is rounded off before scaling.
  SynthMix mix{
      .echoSeconds = 0.12f, .echoFeedback = 0.2f, .echoLevel = 0, .reverbLevel = 0, .gain = 0.5f};

  // A sound `seconds` in, held `hold` seconds, at `hz` (gliding to `hz2` where it glides).
  Effect& Add(float seconds, float hold, I instrument, float hz, float velocity, float pan = 0,
              float hz2 = 0) {
    SynthNote n;
    n.start = static_cast<int64_t>(seconds * kSynthRate);
    n.length = std::max<int64_t>(1, static_cast<int64_t>(hold * kSynthRate));
    n.instrument = instrument;
    n.frequency = hz;
    n.frequency2 = hz2;
    n.velocity = velocity;
    n.pan = pan;
    n.echo = 0.5f;
    n.seed = 0x5EED0000u + static_cast<uint32_t>(notes.size()) * 7919u;
    notes.push_back(n);
    return *this;
  }
};

Effect Roll() {
  // The cube tips over: a short brush of air, then a soft knock as it lands half a second on.
  Effect e;
  e.peak = 0.22f;
  e.longest = 0.7f;
  e.Add(0.00f, 0.30f, I::kSweep, 500, 0.45f, 0, 1700);
  e.Add(0.40f, 0.10f, I::kConga, 150, 0.8f);
  e.Add(0.40f, 0.05f, I::kWood, 640, 0.25f);
  return e;
}

Effect SceneChange() {
  // Air rising, and a two-note chime on top of it.
  Effect e;
  e.peak = 0.26f;
  e.longest = 0.9f;
  e.mix.echoLevel = 0.3f;
  e.Add(0.00f, 0.45f, I::kSweep, 400, 0.55f, -0.2f, 3000);
  e.Add(0.20f, 0.30f, I::kBell, NoteFrequency(79), 0.7f, -0.2f);  // G5
  e.Add(0.32f, 0.60f, I::kBell, NoteFrequency(84), 0.8f, 0.2f);   // C6
  return e;
}

Effect Goal() {
  // Made it: a bright major arpeggio running up, bells over marimba; the top note rings.
  Effect e;
  e.peak = 0.29f;
  e.longest = 1.0f;
  e.mix.echoLevel = 0.35f;
  const float notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    float at = 0.075f * static_cast<float>(i);
    float hold = i == 3 ? 0.5f : 0.15f;
    e.Add(at, hold, I::kBell, NoteFrequency(notes[i]), 0.8f, -0.3f + 0.2f * static_cast<float>(i));
    if (i % 2 == 0) e.Add(at, hold, I::kMarimba, NoteFrequency(notes[i] - 12), 0.6f);
  }
  return e;
}

Effect DoorOpens() {
  // A harp sweeping up a pentatonic scale while a low whoosh opens beneath it.
  Effect e;
  e.peak = 0.26f;
  e.longest = 0.9f;
  e.mix.echoLevel = 0.25f;
  const float notes[] = {60, 62, 64, 67, 69, 72, 76};
  for (int i = 0; i < 7; ++i)
    e.Add(0.045f * static_cast<float>(i), 0.3f, I::kPluck, NoteFrequency(notes[i]), 0.75f,
          -0.5f + 0.16f * static_cast<float>(i));
  e.Add(0.00f, 0.45f, I::kSweep, 250, 0.35f, 0, 900);
  return e;
}

Effect MissionStar() {
  // A twinkle: quick high bells climbing an E major chord, ringing in the echo.
  Effect e;
  e.peak = 0.29f;
  e.longest = 1.0f;
  e.mix.echoLevel = 0.45f;
  e.mix.echoFeedback = 0.35f;
  const float notes[] = {88, 92, 95, 100};  // E6 G#6 B6 E7
  for (int i = 0; i < 4; ++i)
    e.Add(0.06f * static_cast<float>(i), i == 3 ? 0.5f : 0.2f, I::kBell, NoteFrequency(notes[i]),
          0.7f, 0.3f - 0.2f * static_cast<float>(i));
  e.Add(0.00f, 0.25f, I::kSweep, 2500, 0.2f, 0, 3500);
  return e;
}

Effect Appear() {
  // Something pops up (or is waved away): a quick rising bloop with a light tap.
  Effect e;
  e.peak = 0.25f;
  e.longest = 0.4f;
  e.Add(0.00f, 0.07f, I::kGlide, 420, 0.8f, 0, 900);
  e.Add(0.00f, 0.05f, I::kWood, 1200, 0.25f);
  return e;
}

Effect LockedDoor() {
  // Locked: two dull knocks, the second lower, like a handle that will not turn.
  Effect e;
  e.peak = 0.27f;
  e.longest = 0.6f;
  e.Add(0.00f, 0.10f, I::kConga, 130, 0.9f).Add(0.00f, 0.05f, I::kWood, 420, 0.6f);
  e.Add(0.14f, 0.10f, I::kConga, 115, 0.8f).Add(0.14f, 0.05f, I::kWood, 370, 0.5f);
  return e;
}

Effect CharacterTurns() {
  // A quick whistle up, with a breath of air.
  Effect e;
  e.peak = 0.22f;
  e.longest = 0.4f;
  e.Add(0.00f, 0.10f, I::kGlide, 700, 0.6f, 0, 1300);
  e.Add(0.00f, 0.12f, I::kSweep, 1800, 0.25f, 0, 3500);
  return e;
}

Effect PageTurn() {
  // Paper: a brush of noise sweeping upwards.
  Effect e;
  e.peak = 0.24f;
  e.longest = 0.4f;
  e.Add(0.00f, 0.18f, I::kSweep, 900, 0.7f, 0.2f, 2600);
  e.Add(0.05f, 0.10f, I::kSweep, 2200, 0.3f, -0.2f, 1400);
  return e;
}

// Renders the notes until they and their echoes have died away (or for the effect's longest),
// cuts the silence after them, fades the end so that it does not click, and scales the
// loudest sample to the effect's peak.
AudioClipPtr Render(const std::string& name, const Effect& effect) {
  constexpr int64_t kChunk = 512;
  const auto longest = static_cast<int64_t>(effect.longest * kSynthRate);
  Synth synth(effect.notes, effect.mix, 0);
  std::vector<float> samples;
  samples.reserve(static_cast<size_t>(longest + kChunk) * 2);
  float peak = 0;
  while (static_cast<int64_t>(samples.size()) / 2 < longest) {
    size_t at = samples.size();
    samples.resize(at + kChunk * 2);
    synth.Render(samples.data() + at, kChunk);
    float chunkPeak = 0;
    for (size_t i = at; i < samples.size(); ++i)
      chunkPeak = std::max(chunkPeak, std::fabs(samples[i]));
    peak = std::max(peak, chunkPeak);
    if (synth.Idle() && chunkPeak < peak * 0.001f) break;
  }
  if (peak <= 0) return nullptr;
  const float quiet = peak * 0.001f;  // -60 dB
  auto frames = static_cast<int64_t>(samples.size() / 2);
  int64_t last = frames - 1;
  while (last > 0 && std::fabs(samples[static_cast<size_t>(last * 2)]) < quiet &&
         std::fabs(samples[static_cast<size_t>(last * 2 + 1)]) < quiet)
    --last;
  // A tail that dies away by itself gets a few milliseconds' fade; one cut short a longer one.
  int64_t fade = kSynthRate / 200;
  if (last + 1 + fade > longest) fade = kSynthRate / 5;
  int64_t length = std::min({frames, longest, last + 1 + fade});
  samples.resize(static_cast<size_t>(length * 2));
  float scale = effect.peak / peak;
  for (int64_t f = 0; f < length; ++f) {
    float g = scale * std::min(1.0f, static_cast<float>(length - f) / static_cast<float>(fade));
    samples[static_cast<size_t>(f * 2)] *= g;
    samples[static_cast<size_t>(f * 2 + 1)] *= g;
  }
  return AudioClip::FromFloat(name, 2, kSynthRate, std::move(samples));
}

}  // namespace

AudioClipPtr MakeSoundEffect(int id) {
  const std::string name = "Effect" + std::to_string(id);
  switch (id) {
    case 0:
      return Render(name, Roll());
    case 2:
      return Render(name, SceneChange());
    case 3:
      return Render(name, Goal());
    case 4:
      return Render(name, DoorOpens());
    case 5:
      return Render(name, MissionStar());
    case 7:
      return Render(name, Appear());
    case 8:
      return Render(name, LockedDoor());
    case 10:
      return Render(name, CharacterTurns());
    case 11:
      return Render(name, PageTurn());
    default:
      return nullptr;
  }
}

}  // namespace qt
