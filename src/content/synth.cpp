#include "content/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace qt {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int kBlock = 64;
constexpr float kSilent = 5e-3f;             // -46 dB: a voice this far below its peak has ended
constexpr double kPhaseUnit = 4294967296.0;  // a full turn of a 32-bit phase

// One cycle of a waveform, read with linear interpolation from a 32-bit phase: exact enough
// and much cheaper than computing the wave per sample.
template <int kBits>
class Cycle {
 public:
  float operator()(uint32_t phase) const {
    uint32_t index = phase >> (32 - kBits);
    float frac =
        static_cast<float>(phase & ((1u << (32 - kBits)) - 1)) * (1.0f / (1u << (32 - kBits)));
    float a = table_[index];
    return a + (table_[index + 1] - a) * frac;
  }
  // Without interpolation: good to about -66 dB for a sine, enough for a modulator.
  float Coarse(uint32_t phase) const { return table_[phase >> (32 - kBits)]; }

 protected:
  static constexpr int kSize = 1 << kBits;
  std::array<float, kSize + 1> table_{};  // one more, so that interpolation never wraps
};

// A sine, to about 1e-7.
class SineTable : public Cycle<12> {
 public:
  SineTable() {
    for (int i = 0; i <= kSize; ++i)
      table_[static_cast<size_t>(i)] =
          static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kSize));
  }
};

const SineTable& Sine() {
  static const SineTable table;
  return table;
}

// A fixed timbre summed from its harmonics once: a voice whose timbre does not change over
// time then costs a single table read per sample. The harmonics stop well below the rate's
// limit for the notes these voices play, so nothing folds back.
class Wavetable : public Cycle<11> {
 public:
  explicit Wavetable(std::initializer_list<float> harmonics) {
    const SineTable& sine = Sine();
    float peak = 0;
    for (int i = 0; i < kSize; ++i) {
      float sum = 0;
      uint32_t k = 1;
      for (float amplitude : harmonics) {
        sum += amplitude * sine(static_cast<uint32_t>(i) * k << (32 - 11));
        ++k;
      }
      table_[static_cast<size_t>(i)] = sum;
      peak = std::max(peak, std::fabs(sum));
    }
    for (float& v : table_) v /= peak;
    table_[kSize] = table_[0];
  }
};

// A sawtooth whose upper harmonics are already rounded off, as a low-pass would leave it.
const Wavetable& SoftSaw() {
  static const Wavetable table(
      {1.0f, 0.45f, 0.267f, 0.173f, 0.118f, 0.083f, 0.06f, 0.045f, 0.034f, 0.026f});
  return table;
}

// A square (odd harmonics only), likewise softened.
const Wavetable& SoftSquare() {
  static const Wavetable table({1.0f, 0, 0.29f, 0, 0.144f, 0, 0.081f, 0, 0.049f});
  return table;
}

// Nearly a sine, with a little of the octave and the twelfth: a soft flute.
const Wavetable& Flute() {
  static const Wavetable table({1.0f, 0.2f, 0.07f, 0.02f});
  return table;
}

uint32_t PhaseStep(double frequency) {
  double step = frequency / kSynthRate * kPhaseUnit;
  return static_cast<uint32_t>(std::clamp(step, 0.0, kPhaseUnit / 2 - 1));
}

// A phase offset of `radians`, wrapped into a turn: how FM bends the carrier's phase.
uint32_t PhaseOffset(float radians) {
  return static_cast<uint32_t>(
      static_cast<int64_t>(radians * static_cast<float>(kPhaseUnit / kTwoPi)));
}

// The per-sample factor of an exponential fade with time constant `seconds`.
float DecayFactor(float seconds) {
  return seconds > 0 ? std::exp(-1.0f / (seconds * kSynthRate)) : 0.0f;
}

uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

float Noise(uint32_t& state) {
  return static_cast<float>(static_cast<int32_t>(NextRandom(state))) * (1.0f / 2147483648.0f);
}

// How each instrument's loudness moves: a linear rise, an exponential fall towards a sustain
// level while held, and an exponential release. Times in seconds; decay 0 holds the peak.
struct Envelope {
  float attack, decay, sustain, release;
};

struct Voicing {
  Envelope envelope;
  float level;
  bool oneShot;  // drums end by themselves: their length does not release them
};

Voicing VoicingOf(Instrument instrument) {
  switch (instrument) {
    case Instrument::kPiano:
      return {{0.003f, 1.1f, 0, 0.15f}, 0.55f, false};
    case Instrument::kMarimba:
      return {{0.001f, 0.42f, 0, 0.09f}, 0.6f, false};
    case Instrument::kBell:
      return {{0.001f, 1.5f, 0, 0.3f}, 0.35f, false};
    case Instrument::kPluck:
      return {{0.002f, 0, 1, 0.12f}, 1.0f, false};
    case Instrument::kSteel:
      return {{0.002f, 0.7f, 0, 0.12f}, 0.5f, false};
    case Instrument::kPad:
      return {{0.35f, 0, 1, 0.45f}, 0.16f, false};
    case Instrument::kBass:
      return {{0.004f, 0.8f, 0.45f, 0.06f}, 0.4f, false};
    case Instrument::kLead:
      return {{0.04f, 0.35f, 0.8f, 0.1f}, 0.42f, false};
    case Instrument::kChip:
      return {{0.002f, 0.16f, 0.3f, 0.04f}, 0.5f, false};
    case Instrument::kKick:
      return {{0.001f, 0.26f, 0, 0}, 0.5f, true};
    case Instrument::kSnare:
      return {{0.001f, 0.13f, 0, 0}, 0.65f, true};
    case Instrument::kClap:
      return {{0.0f, 0.11f, 0, 0}, 0.5f, true};
    case Instrument::kHat:
      return {{0.0005f, 0.028f, 0, 0}, 0.5f, true};
    case Instrument::kOpenHat:
      return {{0.0005f, 0.17f, 0, 0}, 0.35f, true};
    case Instrument::kShaker:
      return {{0.012f, 0.05f, 0, 0}, 0.45f, true};
    case Instrument::kWood:
      return {{0.0005f, 0.035f, 0, 0}, 0.6f, true};
    case Instrument::kConga:
      return {{0.001f, 0.16f, 0, 0}, 0.6f, true};
    case Instrument::kSweep:
      return {{0.0f, 0, 1, 0}, 0.5f, false};
    case Instrument::kGlide:
      return {{0.005f, 0, 1, 0.04f}, 0.5f, false};
  }
  return {{0.01f, 0, 1, 0.1f}, 0.5f, false};
}

constexpr int kPluckLine = 1024;  // holds one period down to about 22 Hz

struct Voice {
  Instrument kind = Instrument::kPiano;
  int64_t age = 0;
  int64_t releaseAt = 0;
  bool done = false;

  // Envelope.
  int64_t attackFrames = 0;
  float env = 0;
  float peak = 1;
  float sustain = 0;
  float decayMul = 1;
  float releaseMul = 0;
  float decayRamp = 1, releaseRamp = 0;  // the same over 16 frames
  float rampTo = 0;  // the envelope at the end of the current 16 frames; env holds their start

  // Oscillators: carrier and second partial or modulator, a secondary fading amount (the FM
  // index above its floor, or the second partial's level) and a pitch that may glide.
  uint32_t phase = 0, phase2 = 0;
  uint32_t step = 0, step2 = 0;
  float amount = 0, amountFloor = 0, amountMul = 1;
  float frequency = 0, frequency2 = 0, glideMul = 1, pitchEnv = 0, pitchMul = 1;
  int64_t glideEnd = 0;  // age at which a glide reaches its second frequency
  float z1 = 0, z2 = 0, lpA = 0, lpB = 0;
  uint32_t random = 1;

  // Plucked string.
  int line = -1;  // index into the pool of delay lines
  int write = 0;
  float delay = 0;
  float damping = 0.996f;

  float gainL = 0, gainR = 0, echo = 0, reverb = 0;
};

struct Comb {
  std::vector<float> buffer;
  size_t index = 0;
  float store = 0;
};

struct AllPass {
  std::vector<float> buffer;
  size_t index = 0;
};

}  // namespace

float NoteFrequency(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

struct Synth::State {
  std::vector<SynthNote> notes;
  size_t next = 0;
  int64_t frame = 0;
  bool quiet = false;  // voices move on, but nothing reaches the buses or the output
  SynthMix mix;
  std::vector<Voice> voices;
  std::vector<std::array<float, kPluckLine>> lines;
  std::vector<int> freeLines;

  std::vector<float> echoL, echoR;
  size_t echoIndex = 0;
  float echoTone = 0;
  std::array<Comb, 4> combs;
  std::array<AllPass, 4> allPasses;

  std::array<float, kBlock> dryL{}, dryR{}, echoIn{}, reverbIn{}, tone{}, envelope{};

  void StartVoice(const SynthNote& note);
  void FillEnvelope(Voice& v, int n);
  void RenderVoice(Voice& v, int n);
  void SkipVoice(Voice& v, int n);
  void RenderBlock(float* out, int n);
};

Synth::Synth(std::vector<SynthNote> notes, const SynthMix& mix, int64_t startFrame)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  notes.erase(std::remove_if(notes.begin(), notes.end(),
                             [&](const SynthNote& n) { return n.start < startFrame; }),
              notes.end());
  std::stable_sort(notes.begin(), notes.end(),
                   [](const SynthNote& a, const SynthNote& b) { return a.start < b.start; });
  s.notes = std::move(notes);
  s.frame = startFrame;
  s.mix = mix;
  s.voices.reserve(48);
  auto echoFrames = static_cast<size_t>(std::max(1.0f, mix.echoSeconds * kSynthRate));
  s.echoL.assign(echoFrames, 0);
  s.echoR.assign(echoFrames, 0);
  // A small room: four damped combs of unrelated lengths, then all-pass diffusers, different
  // on each side so that the room sounds wide.
  const size_t combFrames[4] = {617, 677, 733, 797};
  for (size_t i = 0; i < 4; ++i) s.combs[i].buffer.assign(combFrames[i], 0);
  const size_t allPassFrames[4] = {113, 173, 127, 191};
  for (size_t i = 0; i < 4; ++i) s.allPasses[i].buffer.assign(allPassFrames[i], 0);
}

Synth::~Synth() = default;

int64_t Synth::Frame() const { return state_->frame; }

bool Synth::Idle() const { return state_->next == state_->notes.size() && state_->voices.empty(); }

void Synth::Render(float* out, int64_t frames) {
  State& s = *state_;
  while (frames > 0) {
    while (s.next < s.notes.size() && s.notes[s.next].start <= s.frame)
      s.StartVoice(s.notes[s.next++]);
    // A block ends where the next note begins, so that every note starts on its own frame.
    // Voices count everything by their age, so how blocks fall changes no sample.
    int64_t n = std::min<int64_t>(frames, kBlock);
    if (s.next < s.notes.size()) n = std::min(n, s.notes[s.next].start - s.frame);
    s.RenderBlock(out, static_cast<int>(n));
    out += n * 2;
    frames -= n;
    s.frame += n;
  }
}

void Synth::Skip(int64_t frames) {
  std::array<float, kBlock * 2> scratch{};
  while (frames > 0) {
    int64_t n = std::min<int64_t>(frames, kBlock);
    Render(scratch.data(), n);
    frames -= n;
  }
}

void Synth::Advance(int64_t frames) {
  state_->quiet = true;
  Skip(frames);
  state_->quiet = false;
}

int64_t SoundingFrames(const SynthNote& note) {
  // Slack for the envelope's steps of 16 frames and the block in which a voice is let go.
  constexpr int64_t kSlack = 128;
  Voicing voicing = VoicingOf(note.instrument);
  if (note.instrument == Instrument::kSweep) return note.length * 2 + kSlack;
  // The rise, the time held, and the fade that ends it, down to where a voice stops.
  float fade = voicing.oneShot ? voicing.envelope.decay : voicing.envelope.release;
  int64_t held = voicing.oneShot ? 0 : std::max<int64_t>(note.length, 1);
  return static_cast<int64_t>((voicing.envelope.attack - fade * std::log(kSilent)) * kSynthRate) +
         held + kSlack;
}

void Synth::State::StartVoice(const SynthNote& note) {
  Voicing voicing = VoicingOf(note.instrument);
  Voice v;
  v.kind = note.instrument;
  v.releaseAt = voicing.oneShot ? INT64_MAX : std::max<int64_t>(note.length, 1);
  v.attackFrames = static_cast<int64_t>(voicing.envelope.attack * kSynthRate);
  v.peak = voicing.level * note.velocity;
  v.sustain = voicing.envelope.sustain * v.peak;
  v.decayMul = voicing.envelope.decay > 0 ? DecayFactor(voicing.envelope.decay) : 1.0f;
  v.releaseMul = DecayFactor(voicing.envelope.release);
  v.env = v.attackFrames > 0 ? 0 : v.peak;
  v.random = note.seed ? note.seed : 1;
  v.frequency = note.frequency;
  v.frequency2 = note.frequency2 > 0 ? note.frequency2 : note.frequency;
  float f = note.frequency;
  float brightness = 0.6f + 0.4f * std::min(note.velocity, 1.0f);
  // High notes get less modulation: their upper sidebands would fold back past the rate's limit.
  float fmScale = std::clamp(1200.0f / f, 0.35f, 1.0f);

  switch (note.instrument) {
    case Instrument::kPiano:
      v.step = v.step2 = PhaseStep(f);
      v.amountFloor = 0.25f;
      v.amount = 1.9f * brightness * fmScale - v.amountFloor;
      v.amountMul = DecayFactor(0.28f);
      break;
    case Instrument::kMarimba:
      v.step = PhaseStep(f);
      v.step2 = PhaseStep(f * 3.93f);
      v.amount = 0.35f * brightness;
      v.amountMul = DecayFactor(0.05f);
      break;
    case Instrument::kSteel:
      v.step = PhaseStep(f);
      v.step2 = PhaseStep(f * 2.0f);
      v.amount = 0.7f * brightness;
      v.amountMul = DecayFactor(0.3f);
      break;
    case Instrument::kWood:
      v.step = PhaseStep(f);
      v.step2 = PhaseStep(f * 2.71f);
      v.amount = 0.4f;
      v.amountMul = DecayFactor(0.012f);
      break;
    case Instrument::kBell:
      v.step = PhaseStep(f);
      v.step2 = PhaseStep(f * 3.5f);
      v.amountFloor = 0.12f;
      v.amount = 1.3f * brightness * fmScale - v.amountFloor;
      v.amountMul = DecayFactor(0.6f);
      break;
    case Instrument::kBass:
      v.step = v.step2 = PhaseStep(f);
      v.amountFloor = 0.35f;
      v.amount = 1.0f * brightness - v.amountFloor;
      v.amountMul = DecayFactor(0.15f);
      break;
    case Instrument::kLead:
      v.step = PhaseStep(f);
      break;
    case Instrument::kPad:
      // Two saws a few cents apart beat slowly against each other; they start apart so that
      // their sum does not spike.
      v.step = PhaseStep(f * 1.004f);
      v.step2 = PhaseStep(f * 0.996f);
      v.phase2 = 0x5E000000u;
      break;
    case Instrument::kChip:
      v.step = PhaseStep(f);
      break;
    case Instrument::kPluck: {
      if (freeLines.empty()) {
        freeLines.push_back(static_cast<int>(lines.size()));
        lines.emplace_back();
      }
      v.line = freeLines.back();
      freeLines.pop_back();
      // The loop's averaging adds half a sample of delay.
      v.delay = std::clamp(kSynthRate / f - 0.5f, 2.0f, kPluckLine - 2.0f);
      v.damping = 0.9985f - 0.0025f * std::clamp((f - 200.0f) / 800.0f, 0.0f, 1.0f);
      auto& line = lines[static_cast<size_t>(v.line)];
      line.fill(0);
      // A burst of softened noise as long as one period excites the string.
      float smooth = 0;
      float soft = 0.35f + 0.4f * brightness;
      int period = static_cast<int>(v.delay) + 1;
      for (int i = 0; i < period; ++i) {
        smooth += soft * (Noise(v.random) - smooth);
        line[static_cast<size_t>(i)] = smooth;
      }
      v.write = period;
      break;
    }
    case Instrument::kKick:
      v.frequency = 46;
      v.pitchEnv = 1;
      v.pitchMul = DecayFactor(0.032f);
      v.frequency2 = 115;  // depth of the pitch drop
      break;
    case Instrument::kConga:
      v.frequency = f;
      v.pitchEnv = 1;
      v.pitchMul = DecayFactor(0.02f);
      v.frequency2 = f * 0.3f;
      break;
    case Instrument::kSnare:
      v.step = PhaseStep(185);
      v.amount = 0.55f;
      v.amountMul = DecayFactor(0.045f);
      v.lpA = 1 - std::exp(-kTwoPi * 5000.0f / kSynthRate);
      break;
    case Instrument::kClap:
      v.lpA = 1 - std::exp(-kTwoPi * 2400.0f / kSynthRate);
      v.lpB = 1 - std::exp(-kTwoPi * 700.0f / kSynthRate);
      break;
    case Instrument::kHat:
    case Instrument::kOpenHat:
    case Instrument::kShaker:
      break;
    case Instrument::kSweep: {
      int64_t length = std::max<int64_t>(note.length, 1);
      v.attackFrames = length / 2;
      v.releaseAt = length / 2;
      v.releaseMul = DecayFactor(static_cast<float>(length) / kSynthRate * 0.22f);
      v.env = 0;
      v.glideEnd = length;
      v.glideMul = std::pow(v.frequency2 / v.frequency, 1.0f / static_cast<float>(length));
      break;
    }
    case Instrument::kGlide: {
      int64_t length = std::max<int64_t>(note.length, 1);
      v.glideEnd = length;
      v.glideMul = std::pow(v.frequency2 / v.frequency, 1.0f / static_cast<float>(length));
      break;
    }
  }

  float angle = (std::clamp(note.pan, -1.0f, 1.0f) + 1) * (kTwoPi / 8);
  v.gainL = std::cos(angle);
  v.gainR = std::sin(angle);
  v.echo = note.echo;
  v.reverb = note.reverb;
  v.decayRamp = std::pow(v.decayMul, 16.0f);
  v.releaseRamp = std::pow(v.releaseMul, 16.0f);
  voices.push_back(v);
}

// Loudness of the next `n` frames. It is worked out every 16 frames of the voice's age (under
// a millisecond) and drawn as a straight line in between, which keeps the per-sample loop free
// of the fade's chain of multiplications; a release starts at the first such point after it is
// due, and a voice that has faded out ends at one. Counting by age, not by block, makes a note
// sound the same wherever the blocks fall, so the copy of a note that carries over a loop's
// seam matches the note itself.
// Hot loops here work on local copies: written through the voice, every value would be
// stored and reloaded each sample, since the output buffer might alias it.
void Synth::State::FillEnvelope(Voice& v, int n) {
  constexpr int kRamp = 16;
  float* out = envelope.data();
  int64_t age = v.age;
  int i = 0;
  while (i < n) {
    auto offset = static_cast<int>(age % kRamp);
    if (offset == 0) {
      // Ended once it has faded out: held notes after their release, struck ones on their own.
      bool fading = age > v.releaseAt || (v.decayMul < 1 && v.sustain == 0 && age > v.attackFrames);
      if (fading && v.env < kSilent * v.peak + 1e-7f) {
        v.done = true;
        std::fill(out + i, out + n, 0.0f);
        break;
      }
      // Where this stretch ends, from the stage the voice is in at its start.
      if (age < v.attackFrames) {
        v.rampTo = std::min(
            v.peak, v.peak * static_cast<float>(age + kRamp) / static_cast<float>(v.attackFrames));
      } else if (age < v.releaseAt) {
        v.rampTo = v.sustain + (v.env - v.sustain) * v.decayRamp;
      } else {
        v.rampTo = v.env * v.releaseRamp;
      }
    }
    int count = std::min(kRamp - offset, n - i);
    const float from = v.env, slope = (v.rampTo - v.env) / kRamp;
    for (int k = 0; k < count; ++k) out[i + k] = from + slope * static_cast<float>(offset + k + 1);
    age += count;
    i += count;
    if (age % kRamp == 0) v.env = v.rampTo;
  }
}

void Synth::State::RenderVoice(Voice& v, int n) {
  FillEnvelope(v, n);
  const SineTable& sine = Sine();
  float* out = tone.data();
  const float* env = envelope.data();
  uint32_t phase = v.phase, phase2 = v.phase2;
  const uint32_t step = v.step, step2 = v.step2;
  float amount = v.amount;
  float z1 = v.z1, z2 = v.z2;
  uint32_t random = v.random;
  switch (v.kind) {
    case Instrument::kPiano:
    case Instrument::kBell:
    case Instrument::kBass: {
      // Frequency modulation: the modulator bends the carrier's phase by `amount` radians.
      const float floor = v.amountFloor, mul = v.amountMul;
      float above = amount;
      for (int i = 0; i < n; ++i) {
        float m = sine.Coarse(phase2) * (floor + above);
        out[i] = env[i] * sine(phase + PhaseOffset(m));
        phase += step;
        phase2 += step2;
        above *= mul;
      }
      amount = above;
      break;
    }
    case Instrument::kLead: {
      // A vibrato that sets in after a quarter of a second; the pitch moves every 64 frames of
      // the note's age.
      const Wavetable& flute = Flute();
      uint32_t carrierStep = step;
      for (int i = 0; i < n; ++i) {
        int64_t age = v.age + i;
        if (age % 64 == 0) {
          float seconds = static_cast<float>(age) / kSynthRate;
          float depth = std::clamp((seconds - 0.25f) * 2.0f, 0.0f, 1.0f) * 0.004f;
          carrierStep = PhaseStep(v.frequency * (1 + depth * std::sin(kTwoPi * 5.2f * seconds)));
        }
        out[i] = env[i] * flute(phase);
        phase += carrierStep;
      }
      v.step = carrierStep;
      break;
    }
    case Instrument::kMarimba:
    case Instrument::kSteel:
    case Instrument::kWood: {
      // Two partials; the upper one fades faster.
      const float mul = v.amountMul;
      for (int i = 0; i < n; ++i) {
        out[i] = env[i] * (sine(phase) + amount * sine(phase2));
        phase += step;
        phase2 += step2;
        amount *= mul;
      }
      break;
    }
    case Instrument::kPad: {
      const Wavetable& saw = SoftSaw();
      for (int i = 0; i < n; ++i) {
        out[i] = env[i] * 0.5f * (saw(phase) + saw(phase2));
        phase += step;
        phase2 += step2;
      }
      break;
    }
    case Instrument::kChip: {
      const Wavetable& square = SoftSquare();
      for (int i = 0; i < n; ++i) {
        out[i] = env[i] * square(phase);
        phase += step;
      }
      break;
    }
    case Instrument::kPluck: {
      // Karplus-Strong: a delay line one period long, averaged and damped as it circulates.
      float* line = lines[static_cast<size_t>(v.line)].data();
      constexpr int kMask = kPluckLine - 1;
      const int whole = static_cast<int>(v.delay);
      const float frac = v.delay - static_cast<float>(whole);
      const float damping = v.damping * 0.5f;
      int write = v.write;
      for (int i = 0; i < n; ++i) {
        int r0 = (write - whole) & kMask;
        int r1 = (r0 - 1) & kMask;
        float a = line[r0];
        float y = a + (line[r1] - a) * frac;
        line[write] = damping * (y + z1);
        z1 = y;
        write = (write + 1) & kMask;
        out[i] = env[i] * y;
      }
      v.write = write;
      break;
    }
    case Instrument::kKick:
    case Instrument::kConga: {
      // A sine whose pitch falls fast from a knock to its body.
      float pitch = v.pitchEnv;
      const float mul = v.pitchMul, base = v.frequency, depth = v.frequency2;
      const float toStep = static_cast<float>(kPhaseUnit / kSynthRate);
      for (int i = 0; i < n; ++i) {
        phase += static_cast<uint32_t>((base + depth * pitch) * toStep);
        pitch *= mul;
        out[i] = env[i] * sine(phase);
      }
      v.pitchEnv = pitch;
      break;
    }
    case Instrument::kSnare: {
      // A short tone under a longer burst of brightened noise.
      const float a = v.lpA, mul = v.amountMul;
      for (int i = 0; i < n; ++i) {
        float x = Noise(random);
        z1 += a * (x - z1);
        float bright = z1 - z2;
        z2 += 0.2f * (z1 - z2);
        out[i] = env[i] * (0.9f * bright + amount * sine(phase));
        phase += step;
        amount *= mul;
      }
      break;
    }
    case Instrument::kClap: {
      // Noise in a band around 1 kHz, struck three times in quick succession.
      const float a = v.lpA, b = v.lpB;
      for (int i = 0; i < n; ++i) {
        float x = Noise(random);
        z1 += a * (x - z1);
        z2 += b * (z1 - z2);
        int64_t age = v.age + i;
        float burst = age < 400 ? 1.4f * std::exp(-static_cast<float>(age % 200) / 60.0f)
                                : 1 + 0.4f * std::exp(-static_cast<float>(age - 400) / 60.0f);
        out[i] = env[i] * burst * (z1 - z2) * 1.8f;
      }
      break;
    }
    case Instrument::kHat:
    case Instrument::kOpenHat:
    case Instrument::kShaker:
      // Noise differentiated twice: only the hiss at the top is left.
      for (int i = 0; i < n; ++i) {
        float x = Noise(random);
        float d1 = x - z1;
        z1 = x;
        out[i] = env[i] * 0.5f * (d1 - z2);
        z2 = d1;
      }
      break;
    case Instrument::kSweep: {
      // Noise through a resonant band-pass whose centre glides.
      float f = v.frequency, coefficient = v.lpA;
      const float mul = v.glideMul;
      for (int i = 0; i < n; ++i) {
        // The filter stays stable below about a sixth of the rate.
        if (((v.age + i) & 15) == 0)
          coefficient = 2 * std::sin(3.14159265f * std::min(f, 3500.0f) / kSynthRate);
        if (v.age + i < v.glideEnd) f *= mul;
        float x = Noise(random);
        float high = x - z1 - 0.6f * z2;
        z2 += coefficient * high;  // band
        z1 += coefficient * z2;    // low
        out[i] = env[i] * z2 * 0.8f;
      }
      v.frequency = f;
      v.lpA = coefficient;
      break;
    }
    case Instrument::kGlide: {
      float f = v.frequency;
      const float toStep = static_cast<float>(kPhaseUnit / kSynthRate);
      for (int i = 0; i < n; ++i) {
        if (v.age + i < v.glideEnd) f *= v.glideMul;
        phase += static_cast<uint32_t>(f * toStep);
        out[i] = env[i] * sine(phase);
      }
      v.frequency = f;
      break;
    }
  }
  v.phase = phase;
  v.phase2 = phase2;
  v.amount = amount;
  v.z1 = z1;
  v.z2 = z2;
  v.random = random;
  v.age += n;
  const float gainL = v.gainL, gainR = v.gainR, echo = v.echo, reverb = v.reverb;
  for (int i = 0; i < n; ++i) {
    float x = out[i];
    dryL[static_cast<size_t>(i)] += x * gainL;
    dryR[static_cast<size_t>(i)] += x * gainR;
    echoIn[static_cast<size_t>(i)] += x * echo;
    reverbIn[static_cast<size_t>(i)] += x * reverb;
  }
}

// Moves a voice on without its samples where its state follows from its age alone: phases
// step by whole numbers and the fades by powers. The others (strings, noise, falling pitches,
// all short-lived) are rendered as usual.
void Synth::State::SkipVoice(Voice& v, int n) {
  const auto frames = static_cast<uint32_t>(n);
  switch (v.kind) {
    case Instrument::kPiano:
    case Instrument::kBell:
    case Instrument::kBass:
      v.amount *= std::pow(v.amountMul, static_cast<float>(n));
      break;
    case Instrument::kMarimba:
    case Instrument::kSteel:
    case Instrument::kWood:
      v.amount *= std::pow(v.amountMul, static_cast<float>(n));
      break;
    case Instrument::kPad:
    case Instrument::kChip:
      break;
    case Instrument::kLead: {
      // The vibrato's step changes every 64 frames of age: step through those stretches.
      int64_t age = v.age;
      const int64_t end = v.age + n;
      while (age < end) {
        if (age % 64 == 0) {
          float seconds = static_cast<float>(age) / kSynthRate;
          float depth = std::clamp((seconds - 0.25f) * 2.0f, 0.0f, 1.0f) * 0.004f;
          v.step = PhaseStep(v.frequency * (1 + depth * std::sin(kTwoPi * 5.2f * seconds)));
        }
        int64_t stretch = std::min(end, age - age % 64 + 64) - age;
        v.phase += v.step * static_cast<uint32_t>(stretch);
        age = age + stretch;
      }
      FillEnvelope(v, n);
      v.age += n;
      return;
    }
    default:
      RenderVoice(v, n);
      return;
  }
  FillEnvelope(v, n);
  v.phase += v.step * frames;
  v.phase2 += v.step2 * frames;
  v.age += n;
}

void Synth::State::RenderBlock(float* out, int n) {
  std::fill_n(dryL.begin(), n, 0.0f);
  std::fill_n(dryR.begin(), n, 0.0f);
  std::fill_n(echoIn.begin(), n, 0.0f);
  std::fill_n(reverbIn.begin(), n, 0.0f);
  for (Voice& v : voices) {
    if (quiet) {
      SkipVoice(v, n);
    } else {
      RenderVoice(v, n);
    }
  }
  for (const Voice& v : voices)
    if (v.done && v.line >= 0) freeLines.push_back(v.line);
  voices.erase(std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return v.done; }),
               voices.end());
  if (quiet) return;

  // The buses, one stage at a time over the block, each with its state in locals. A bus
  // the mix does not hear is skipped.
  if (mix.echoLevel <= 0) {
    std::fill_n(echoIn.begin(), n, 0.0f);
    std::fill_n(tone.begin(), n, 0.0f);
  } else {
    // Echo: repeats alternate sides and lose their top each time round.
    float* left = echoL.data();
    float* right = echoR.data();
    const size_t length = echoL.size();
    const float feedback = mix.echoFeedback;
    size_t index = echoIndex;
    float toneState = echoTone;
    for (int i = 0; i < n; ++i) {
      float dl = left[index];
      float dr = right[index];
      toneState += 0.5f * (dr - toneState);
      left[index] = echoIn[static_cast<size_t>(i)] + feedback * toneState;
      right[index] = feedback * dl;
      echoIn[static_cast<size_t>(i)] = dl;  // the input is spent: keep the left output here
      tone[static_cast<size_t>(i)] = dr;
      if (++index == length) index = 0;
    }
    echoIndex = index;
    echoTone = toneState;
  }
  // Room: parallel damped combs, then two all-passes per side. The four combs run side by
  // side in one loop, so that their filters' chains of arithmetic overlap.
  std::array<float, kBlock> room{};
  if (mix.reverbLevel > 0) {
    float* buffer[4];
    size_t length[4], index[4];
    float store[4];
    for (size_t c = 0; c < 4; ++c) {
      buffer[c] = combs[c].buffer.data();
      length[c] = combs[c].buffer.size();
      index[c] = combs[c].index;
      store[c] = combs[c].store;
    }
    for (int i = 0; i < n; ++i) {
      const float in = 0.25f * reverbIn[static_cast<size_t>(i)];
      float sum = 0;
      for (size_t c = 0; c < 4; ++c) {
        float y = buffer[c][index[c]];
        store[c] = 0.65f * store[c] + 0.35f * y;
        buffer[c][index[c]] = in + 0.8f * store[c];
        if (++index[c] == length[c]) index[c] = 0;
        sum += y;
      }
      room[static_cast<size_t>(i)] = sum;
    }
    for (size_t c = 0; c < 4; ++c) {
      combs[c].index = index[c];
      combs[c].store = store[c];
    }
  }
  std::array<float, kBlock> side[2] = {room, room};
  for (size_t a = 0; a < (mix.reverbLevel > 0 ? 4u : 0u); ++a) {
    AllPass& p = allPasses[a];
    float* x = side[a / 2].data();
    float* buffer = p.buffer.data();
    const size_t length = p.buffer.size();
    size_t index = p.index;
    for (int i = 0; i < n; ++i) {
      float delayed = buffer[index];
      float y = delayed - 0.5f * x[i];
      buffer[index] = x[i] + 0.5f * delayed;
      if (++index == length) index = 0;
      x[i] = y;
    }
    p.index = index;
  }

  const float echoLevel = mix.echoLevel;
  const float reverbLevel = mix.reverbLevel;
  const float gain = mix.gain;
  const float ceiling = mix.ceiling;
  const float knee = 0.8f * ceiling;
  for (int i = 0; i < n; ++i) {
    auto k = static_cast<size_t>(i);
    float channel[2] = {dryL[k] + echoLevel * echoIn[k] + reverbLevel * side[0][k],
                        dryR[k] + echoLevel * tone[k] + reverbLevel * side[1][k]};
    for (int c = 0; c < 2; ++c) {
      float x = channel[c] * gain;
      float a = std::fabs(x);
      if (a > knee) {
        float over = (a - knee) / (ceiling - knee);
        a = knee + (ceiling - knee) * over / (1 + over);
        x = std::copysign(a, x);
      }
      out[i * 2 + c] = x;
    }
  }
}

}  // namespace qt
