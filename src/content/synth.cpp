#include "content/synth.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <variant>
#include <vector>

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
  bool oneShot = false;  // drums end by themselves: their length does not release them
  // The note's length shapes the loudness instead: a rise over its first half, then a fall
  // over the second with a time constant of a fifth of the length, a tail as long again.
  bool shapedByLength = false;
};

// The instruments that share one way of making their sound.
enum class Family : uint8_t {
  kFm,          // a sine whose phase a second sine bends by a fading amount
  kPartials,    // two sines, the upper one fading faster
  kFlute,       // a soft flute wave with a late vibrato
  kSawPair,     // two detuned soft saws
  kSquare,      // a soft square
  kString,      // a plucked string (a damped delay line)
  kPitchDrop,   // a sine falling fast from a knock to its body
  kSnare,       // a short tone under brightened noise
  kClap,        // band-passed noise struck three times
  kHiss,        // noise with only its top left
  kNoiseSweep,  // noise through a band-pass whose centre glides
  kGlide,       // a sine whose pitch glides
};

// An instrument's own constants for its family. The second oscillator is the FM modulator or
// the upper partial, at `ratio` times the note; for a pitch drop, `ratio` is the knock's depth
// as a share of the body's pitch.
struct Timbre {
  float ratio = 1;
  float amount = 0;         // FM index or upper partial's level, at full velocity
  float floor = 0;          // FM index the fade never goes below
  float fade = 0;           // seconds: time constant of the amount's (or the knock's) fade
  float fixedHz = 0;        // a pitch of its own, whatever the note says; 0 plays the note
  bool byVelocity = false;  // softer notes are duller
  bool softerHigh = false;  // high notes modulated less, so that sidebands do not fold back
};

struct InstrumentRow {
  Family family;
  Voicing voicing;
  Timbre timbre;
};

// In the order of `Instrument`: family, voicing (attack, decay, sustain, release; level), timbre.
constexpr InstrumentRow kInstruments[] = {
    // Electric piano
    {Family::kFm,
     {{0.003f, 1.1f, 0, 0.15f}, 0.55f},
     {.ratio = 1,
      .amount = 1.9f,
      .floor = 0.25f,
      .fade = 0.28f,
      .byVelocity = true,
      .softerHigh = true}},
    // Marimba
    {Family::kPartials,
     {{0.001f, 0.42f, 0, 0.09f}, 0.6f},
     {.ratio = 3.93f, .amount = 0.35f, .fade = 0.05f, .byVelocity = true}},
    // Bell
    {Family::kFm,
     {{0.001f, 1.5f, 0, 0.3f}, 0.35f},
     {.ratio = 3.5f,
      .amount = 1.3f,
      .floor = 0.12f,
      .fade = 0.6f,
      .byVelocity = true,
      .softerHigh = true}},
    // Pluck
    {Family::kString, {{0.002f, 0, 1, 0.12f}, 1.0f}, {}},
    // Steel drum
    {Family::kPartials,
     {{0.002f, 0.7f, 0, 0.12f}, 0.5f},
     {.ratio = 2.0f, .amount = 0.7f, .fade = 0.3f, .byVelocity = true}},
    // Pad
    {Family::kSawPair, {{0.35f, 0, 1, 0.45f}, 0.16f}, {}},
    // Bass
    {Family::kFm,
     {{0.004f, 0.8f, 0.45f, 0.06f}, 0.4f},
     {.ratio = 1, .amount = 1.0f, .floor = 0.35f, .fade = 0.15f, .byVelocity = true}},
    // Lead
    {Family::kFlute, {{0.04f, 0.35f, 0.8f, 0.1f}, 0.42f}, {}},
    // Chip
    {Family::kSquare, {{0.002f, 0.16f, 0.3f, 0.04f}, 0.5f}, {}},
    // Kick: always the same pitch
    {Family::kPitchDrop,
     {{0.001f, 0.26f, 0, 0}, 0.5f, true},
     {.ratio = 2.5f, .fade = 0.032f, .fixedHz = 46}},
    // Snare
    {Family::kSnare, {{0.001f, 0.13f, 0, 0}, 0.65f, true}, {}},
    // Clap
    {Family::kClap, {{0.0f, 0.11f, 0, 0}, 0.5f, true}, {}},
    // Hat
    {Family::kHiss, {{0.0005f, 0.028f, 0, 0}, 0.5f, true}, {}},
    // Open hat
    {Family::kHiss, {{0.0005f, 0.17f, 0, 0}, 0.35f, true}, {}},
    // Shaker
    {Family::kHiss, {{0.012f, 0.05f, 0, 0}, 0.45f, true}, {}},
    // Wood block
    {Family::kPartials,
     {{0.0005f, 0.035f, 0, 0}, 0.6f, true},
     {.ratio = 2.71f, .amount = 0.4f, .fade = 0.012f}},
    // Conga
    {Family::kPitchDrop, {{0.001f, 0.16f, 0, 0}, 0.6f, true}, {.ratio = 0.3f, .fade = 0.02f}},
    // Sweep
    {Family::kNoiseSweep, {{0.0f, 0, 1, 0}, 0.5f, false, true}, {}},
    // Glide
    {Family::kGlide, {{0.005f, 0, 1, 0.04f}, 0.5f}, {}},
};
static_assert(std::size(kInstruments) == static_cast<size_t>(Instrument::kGlide) + 1,
              "one row per instrument");

const InstrumentRow& RowOf(Instrument instrument) {
  return kInstruments[static_cast<size_t>(instrument)];
}

constexpr int kStringFrames = 1024;  // holds one period down to about 22 Hz

// The plucked strings' delay lines, kept for the next string once a note ends.
class StringLines {
 public:
  int Take() {
    if (free_.empty()) {
      free_.push_back(static_cast<int>(lines_.size()));
      lines_.emplace_back();
    }
    int line = free_.back();
    free_.pop_back();
    return line;
  }
  void Give(int line) { free_.push_back(line); }
  float* Line(int line) { return lines_[static_cast<size_t>(line)].data(); }

 private:
  std::vector<std::array<float, kStringFrames>> lines_;
  std::vector<int> free_;
};

// Each family's own state. Phases are 32-bit turns, steps their advance per frame.
// Two sines, the second at a ratio to the note, and an amount that fades: for FM the index by
// which the second bends the first's phase (the part above its floor fades), for two partials
// the upper one's level.
struct TwoSinesState {
  uint32_t phase = 0, secondPhase = 0;
  uint32_t step = 0, secondStep = 0;
  float amountFloor = 0, amountAbove = 0, amountFade = 1;
};

struct FluteState {
  uint32_t phase = 0;
  uint32_t step = 0;  // with the vibrato's bend as it was last worked out
  float frequency = 0;
};

struct SawPairState {
  uint32_t phase = 0, otherPhase = 0;
  uint32_t step = 0, otherStep = 0;
};

struct SquareState {
  uint32_t phase = 0;
  uint32_t step = 0;
};

struct StringState {
  int line = -1;  // in StringLines
  int write = 0;
  float delay = 0;  // frames around the loop, fractional
  float damping = 0.996f;
  float previous = 0;  // the loop's last output, which the next one is averaged with
};

struct PitchDropState {
  uint32_t phase = 0;
  float bodyHz = 0, knockHz = 0;  // the knock falls away from body + knock to the body
  float knockLeft = 1, knockFade = 1;
};

struct SnareState {
  uint32_t tonePhase = 0, toneStep = 0;
  float toneLevel = 0, toneFade = 1;
  float lowPass = 0;        // coefficient of the noise's one-pole low-pass
  float low = 0, slow = 0;  // the low-passed noise, and a slower copy taken off to brighten it
  uint32_t random = 1;
};

struct ClapState {
  float upper = 0, lower = 0;  // coefficients of the two low-passes whose difference is the band
  float belowUpper = 0, belowLower = 0;
  uint32_t random = 1;
};

struct HissState {
  float lastNoise = 0, lastSlope = 0;
  uint32_t random = 1;
};

struct NoiseSweepState {
  float centreHz = 0, glideMul = 1;
  int64_t glideEnd = 0;   // age at which the centre reaches its second frequency
  float coefficient = 0;  // the filter's, worked out every 16 frames from the centre
  float low = 0, band = 0;
  uint32_t random = 1;
};

struct GlideState {
  uint32_t phase = 0;
  float frequency = 0, glideMul = 1;
  int64_t glideEnd = 0;
};

using FamilyState =
    std::variant<TwoSinesState, FluteState, SawPairState, SquareState, StringState, PitchDropState,
                 SnareState, ClapState, HissState, NoiseSweepState, GlideState>;

// Where a voice's loudness stands; see FillLoudness.
struct Loudness {
  int64_t attackFrames = 0;
  int64_t releaseAt = 0;
  float level = 0;
  float peak = 1;
  float sustain = 0;
  float decayMul = 1;
  float releaseMul = 0;
  float decayRamp = 1, releaseRamp = 0;  // the same over 16 frames
  float rampTo = 0;  // the level at the end of the current 16 frames; level holds their start
};

struct Voice {
  Family family = Family::kFm;
  int64_t age = 0;
  bool done = false;
  Loudness loudness;
  float gainL = 0, gainR = 0, echoSend = 0, roomSend = 0;
  FamilyState state;
};

template <class T>
T& StateOf(Voice& v) {
  T* state = std::get_if<T>(&v.state);
  assert(state && "a voice renders with its own family's functions");
  return *state;
}

// What a family's start is given besides the voice: the note's own measures.
struct NoteStart {
  const SynthNote& note;
  const Timbre& timbre;
  float brightness;  // from the velocity: softer notes are duller
  float highScale;   // less modulation for high notes, whose sidebands would fold back
  StringLines& strings;
};

// One block of a voice: its loudness per frame in, its samples out.
struct VoiceBlock {
  const float* loudness;
  float* out;
  int n;
  StringLines& strings;
};

// Every family's three ways of handling a note. `skip` moves a voice on without its samples
// where its state follows from its age alone (phases step by whole numbers, fades by powers);
// where it is null (strings, noise, falling pitches, all short-lived) the voice is rendered.
struct FamilyRow {
  void (*start)(Voice& voice, const NoteStart& note);
  void (*render)(Voice& voice, const VoiceBlock& block);
  void (*skip)(Voice& voice, int n);
};

// Where the flute's vibrato has bent its pitch at `age`: the vibrato sets in after a quarter
// of a second, and the pitch moves every 64 frames of the note's age.
constexpr int64_t kVibratoFrames = 64;
uint32_t VibratoStep(float frequency, int64_t age) {
  float seconds = static_cast<float>(age) / kSynthRate;
  float depth = std::clamp((seconds - 0.25f) * 2.0f, 0.0f, 1.0f) * 0.004f;
  return PhaseStep(frequency * (1 + depth * std::sin(kTwoPi * 5.2f * seconds)));
}

// --- two sines: frequency modulation and two partials ----------------------------------------

void StartTwoSines(Voice& v, const NoteStart& s) {
  TwoSinesState& two = v.state.emplace<TwoSinesState>();
  const float f = s.note.frequency;
  two.step = PhaseStep(f);
  two.secondStep = PhaseStep(f * s.timbre.ratio);
  two.amountFloor = s.timbre.floor;
  two.amountAbove = s.timbre.amount * (s.timbre.byVelocity ? s.brightness : 1.0f) *
                        (s.timbre.softerHigh ? s.highScale : 1.0f) -
                    two.amountFloor;
  two.amountFade = DecayFactor(s.timbre.fade);
}

// Hot loops here work on local copies: written through the voice, every value would be
// stored and reloaded each sample, since the output buffer might alias it.
void RenderFm(Voice& v, const VoiceBlock& b) {
  TwoSinesState& fm = StateOf<TwoSinesState>(v);
  const SineTable& sine = Sine();
  uint32_t carrier = fm.phase, modulator = fm.secondPhase;
  const uint32_t carrierStep = fm.step, modulatorStep = fm.secondStep;
  const float floor = fm.amountFloor, mul = fm.amountFade;
  float above = fm.amountAbove;
  for (int i = 0; i < b.n; ++i) {
    // The modulator bends the carrier's phase by this many radians.
    float m = sine.Coarse(modulator) * (floor + above);
    b.out[i] = b.loudness[i] * sine(carrier + PhaseOffset(m));
    carrier += carrierStep;
    modulator += modulatorStep;
    above *= mul;
  }
  fm.phase = carrier;
  fm.secondPhase = modulator;
  fm.amountAbove = above;
}

void RenderPartials(Voice& v, const VoiceBlock& b) {
  TwoSinesState& p = StateOf<TwoSinesState>(v);
  const SineTable& sine = Sine();
  uint32_t phase = p.phase, upperPhase = p.secondPhase;
  const uint32_t step = p.step, upperStep = p.secondStep;
  const float mul = p.amountFade;
  float upper = p.amountAbove;
  for (int i = 0; i < b.n; ++i) {
    b.out[i] = b.loudness[i] * (sine(phase) + upper * sine(upperPhase));
    phase += step;
    upperPhase += upperStep;
    upper *= mul;
  }
  p.phase = phase;
  p.secondPhase = upperPhase;
  p.amountAbove = upper;
}

void SkipTwoSines(Voice& v, int n) {
  TwoSinesState& two = StateOf<TwoSinesState>(v);
  two.amountAbove *= std::pow(two.amountFade, static_cast<float>(n));
  two.phase += two.step * static_cast<uint32_t>(n);
  two.secondPhase += two.secondStep * static_cast<uint32_t>(n);
}

// --- flute -----------------------------------------------------------------------------------

void StartFlute(Voice& v, const NoteStart& s) {
  FluteState& flute = v.state.emplace<FluteState>();
  flute.frequency = s.note.frequency;
  flute.step = PhaseStep(flute.frequency);
}

void RenderFlute(Voice& v, const VoiceBlock& b) {
  FluteState& flute = StateOf<FluteState>(v);
  const Wavetable& wave = Flute();
  uint32_t phase = flute.phase;
  uint32_t step = flute.step;
  for (int i = 0; i < b.n; ++i) {
    int64_t age = v.age + i;
    if (age % kVibratoFrames == 0) step = VibratoStep(flute.frequency, age);
    b.out[i] = b.loudness[i] * wave(phase);
    phase += step;
  }
  flute.phase = phase;
  flute.step = step;
}

void SkipFlute(Voice& v, int n) {
  // The vibrato's step changes every 64 frames of age: step through those stretches.
  FluteState& flute = StateOf<FluteState>(v);
  int64_t age = v.age;
  const int64_t end = v.age + n;
  while (age < end) {
    if (age % kVibratoFrames == 0) flute.step = VibratoStep(flute.frequency, age);
    int64_t stretch = std::min(end, age - age % kVibratoFrames + kVibratoFrames) - age;
    flute.phase += flute.step * static_cast<uint32_t>(stretch);
    age = age + stretch;
  }
}

// --- pad and chip ----------------------------------------------------------------------------

void StartSawPair(Voice& v, const NoteStart& s) {
  // Two saws a few cents apart beat slowly against each other; they start apart so that
  // their sum does not spike.
  SawPairState& pair = v.state.emplace<SawPairState>();
  const float f = s.note.frequency;
  pair.step = PhaseStep(f * 1.004f);
  pair.otherStep = PhaseStep(f * 0.996f);
  pair.otherPhase = 0x5E000000u;
}

void RenderSawPair(Voice& v, const VoiceBlock& b) {
  SawPairState& pair = StateOf<SawPairState>(v);
  const Wavetable& saw = SoftSaw();
  uint32_t phase = pair.phase, other = pair.otherPhase;
  const uint32_t step = pair.step, otherStep = pair.otherStep;
  for (int i = 0; i < b.n; ++i) {
    b.out[i] = b.loudness[i] * 0.5f * (saw(phase) + saw(other));
    phase += step;
    other += otherStep;
  }
  pair.phase = phase;
  pair.otherPhase = other;
}

void SkipSawPair(Voice& v, int n) {
  SawPairState& pair = StateOf<SawPairState>(v);
  pair.phase += pair.step * static_cast<uint32_t>(n);
  pair.otherPhase += pair.otherStep * static_cast<uint32_t>(n);
}

void StartSquare(Voice& v, const NoteStart& s) {
  v.state.emplace<SquareState>().step = PhaseStep(s.note.frequency);
}

void RenderSquare(Voice& v, const VoiceBlock& b) {
  SquareState& square = StateOf<SquareState>(v);
  const Wavetable& wave = SoftSquare();
  uint32_t phase = square.phase;
  const uint32_t step = square.step;
  for (int i = 0; i < b.n; ++i) {
    b.out[i] = b.loudness[i] * wave(phase);
    phase += step;
  }
  square.phase = phase;
}

void SkipSquare(Voice& v, int n) {
  SquareState& square = StateOf<SquareState>(v);
  square.phase += square.step * static_cast<uint32_t>(n);
}

// --- plucked string --------------------------------------------------------------------------

void StartString(Voice& v, const NoteStart& s) {
  StringState& string = v.state.emplace<StringState>();
  const float f = s.note.frequency;
  string.line = s.strings.Take();
  // The loop's averaging adds half a sample of delay.
  string.delay = std::clamp(kSynthRate / f - 0.5f, 2.0f, kStringFrames - 2.0f);
  string.damping = 0.9985f - 0.0025f * std::clamp((f - 200.0f) / 800.0f, 0.0f, 1.0f);
  float* line = s.strings.Line(string.line);
  std::fill_n(line, kStringFrames, 0.0f);
  // A burst of softened noise as long as one period excites the string.
  uint32_t random = s.note.seed ? s.note.seed : 1;
  float smooth = 0;
  float soft = 0.35f + 0.4f * s.brightness;
  int period = static_cast<int>(string.delay) + 1;
  for (int i = 0; i < period; ++i) {
    smooth += soft * (Noise(random) - smooth);
    line[i] = smooth;
  }
  string.write = period;
}

void RenderString(Voice& v, const VoiceBlock& b) {
  // Karplus-Strong: a delay line one period long, averaged and damped as it circulates.
  StringState& string = StateOf<StringState>(v);
  float* line = b.strings.Line(string.line);
  constexpr int kMask = kStringFrames - 1;
  const int whole = static_cast<int>(string.delay);
  const float frac = string.delay - static_cast<float>(whole);
  const float damping = string.damping * 0.5f;
  int write = string.write;
  float previous = string.previous;
  for (int i = 0; i < b.n; ++i) {
    int r0 = (write - whole) & kMask;
    int r1 = (r0 - 1) & kMask;
    float a = line[r0];
    float y = a + (line[r1] - a) * frac;
    line[write] = damping * (y + previous);
    previous = y;
    write = (write + 1) & kMask;
    b.out[i] = b.loudness[i] * y;
  }
  string.write = write;
  string.previous = previous;
}

// --- drums -----------------------------------------------------------------------------------

void StartPitchDrop(Voice& v, const NoteStart& s) {
  PitchDropState& drop = v.state.emplace<PitchDropState>();
  drop.bodyHz = s.timbre.fixedHz > 0 ? s.timbre.fixedHz : s.note.frequency;
  drop.knockHz = drop.bodyHz * s.timbre.ratio;
  drop.knockFade = DecayFactor(s.timbre.fade);
}

void RenderPitchDrop(Voice& v, const VoiceBlock& b) {
  PitchDropState& drop = StateOf<PitchDropState>(v);
  const SineTable& sine = Sine();
  uint32_t phase = drop.phase;
  float knock = drop.knockLeft;
  const float mul = drop.knockFade, body = drop.bodyHz, depth = drop.knockHz;
  const float toStep = static_cast<float>(kPhaseUnit / kSynthRate);
  for (int i = 0; i < b.n; ++i) {
    phase += static_cast<uint32_t>((body + depth * knock) * toStep);
    knock *= mul;
    b.out[i] = b.loudness[i] * sine(phase);
  }
  drop.phase = phase;
  drop.knockLeft = knock;
}

void StartSnare(Voice& v, const NoteStart& s) {
  SnareState& snare = v.state.emplace<SnareState>();
  snare.toneStep = PhaseStep(185);
  snare.toneLevel = 0.55f;
  snare.toneFade = DecayFactor(0.045f);
  snare.lowPass = 1 - std::exp(-kTwoPi * 5000.0f / kSynthRate);
  snare.random = s.note.seed ? s.note.seed : 1;
}

void RenderSnare(Voice& v, const VoiceBlock& b) {
  SnareState& snare = StateOf<SnareState>(v);
  const SineTable& sine = Sine();
  uint32_t phase = snare.tonePhase, random = snare.random;
  const uint32_t step = snare.toneStep;
  const float a = snare.lowPass, mul = snare.toneFade;
  float tone = snare.toneLevel, low = snare.low, slow = snare.slow;
  for (int i = 0; i < b.n; ++i) {
    float x = Noise(random);
    low += a * (x - low);
    float bright = low - slow;
    slow += 0.2f * (low - slow);
    b.out[i] = b.loudness[i] * (0.9f * bright + tone * sine(phase));
    phase += step;
    tone *= mul;
  }
  snare.tonePhase = phase;
  snare.random = random;
  snare.toneLevel = tone;
  snare.low = low;
  snare.slow = slow;
}

void StartClap(Voice& v, const NoteStart& s) {
  // Noise in a band around 1 kHz.
  ClapState& clap = v.state.emplace<ClapState>();
  clap.upper = 1 - std::exp(-kTwoPi * 2400.0f / kSynthRate);
  clap.lower = 1 - std::exp(-kTwoPi * 700.0f / kSynthRate);
  clap.random = s.note.seed ? s.note.seed : 1;
}

void RenderClap(Voice& v, const VoiceBlock& b) {
  // Struck three times in quick succession.
  ClapState& clap = StateOf<ClapState>(v);
  const float a = clap.upper, c = clap.lower;
  float belowUpper = clap.belowUpper, belowLower = clap.belowLower;
  uint32_t random = clap.random;
  for (int i = 0; i < b.n; ++i) {
    float x = Noise(random);
    belowUpper += a * (x - belowUpper);
    belowLower += c * (belowUpper - belowLower);
    int64_t age = v.age + i;
    float burst = age < 400 ? 1.4f * std::exp(-static_cast<float>(age % 200) / 60.0f)
                            : 1 + 0.4f * std::exp(-static_cast<float>(age - 400) / 60.0f);
    b.out[i] = b.loudness[i] * burst * (belowUpper - belowLower) * 1.8f;
  }
  clap.belowUpper = belowUpper;
  clap.belowLower = belowLower;
  clap.random = random;
}

void StartHiss(Voice& v, const NoteStart& s) {
  v.state.emplace<HissState>().random = s.note.seed ? s.note.seed : 1;
}

void RenderHiss(Voice& v, const VoiceBlock& b) {
  // Noise differentiated twice: only the hiss at the top is left.
  HissState& hiss = StateOf<HissState>(v);
  float lastNoise = hiss.lastNoise, lastSlope = hiss.lastSlope;
  uint32_t random = hiss.random;
  for (int i = 0; i < b.n; ++i) {
    float x = Noise(random);
    float slope = x - lastNoise;
    lastNoise = x;
    b.out[i] = b.loudness[i] * 0.5f * (slope - lastSlope);
    lastSlope = slope;
  }
  hiss.lastNoise = lastNoise;
  hiss.lastSlope = lastSlope;
  hiss.random = random;
}

// --- glides ----------------------------------------------------------------------------------

// The per-frame factor that takes `from` to the note's second frequency over its length.
float GlideFactor(const SynthNote& note, int64_t length) {
  float to = note.frequency2 > 0 ? note.frequency2 : note.frequency;
  return std::pow(to / note.frequency, 1.0f / static_cast<float>(length));
}

void StartNoiseSweep(Voice& v, const NoteStart& s) {
  NoiseSweepState& sweep = v.state.emplace<NoiseSweepState>();
  int64_t length = std::max<int64_t>(s.note.length, 1);
  sweep.centreHz = s.note.frequency;
  sweep.glideEnd = length;
  sweep.glideMul = GlideFactor(s.note, length);
  sweep.random = s.note.seed ? s.note.seed : 1;
}

void RenderNoiseSweep(Voice& v, const VoiceBlock& b) {
  // A resonant state-variable band-pass.
  NoiseSweepState& sweep = StateOf<NoiseSweepState>(v);
  float f = sweep.centreHz, coefficient = sweep.coefficient;
  float low = sweep.low, band = sweep.band;
  uint32_t random = sweep.random;
  const float mul = sweep.glideMul;
  for (int i = 0; i < b.n; ++i) {
    // The filter stays stable below about a sixth of the rate.
    if (((v.age + i) & 15) == 0)
      coefficient = 2 * std::sin(3.14159265f * std::min(f, 3500.0f) / kSynthRate);
    if (v.age + i < sweep.glideEnd) f *= mul;
    float x = Noise(random);
    float high = x - low - 0.6f * band;
    band += coefficient * high;
    low += coefficient * band;
    b.out[i] = b.loudness[i] * band * 0.8f;
  }
  sweep.centreHz = f;
  sweep.coefficient = coefficient;
  sweep.low = low;
  sweep.band = band;
  sweep.random = random;
}

void StartGlide(Voice& v, const NoteStart& s) {
  GlideState& glide = v.state.emplace<GlideState>();
  int64_t length = std::max<int64_t>(s.note.length, 1);
  glide.frequency = s.note.frequency;
  glide.glideEnd = length;
  glide.glideMul = GlideFactor(s.note, length);
}

void RenderGlide(Voice& v, const VoiceBlock& b) {
  GlideState& glide = StateOf<GlideState>(v);
  const SineTable& sine = Sine();
  uint32_t phase = glide.phase;
  float f = glide.frequency;
  const float toStep = static_cast<float>(kPhaseUnit / kSynthRate);
  for (int i = 0; i < b.n; ++i) {
    if (v.age + i < glide.glideEnd) f *= glide.glideMul;
    phase += static_cast<uint32_t>(f * toStep);
    b.out[i] = b.loudness[i] * sine(phase);
  }
  glide.phase = phase;
  glide.frequency = f;
}

// In the order of `Family`.
constexpr FamilyRow kFamilies[] = {
    {StartTwoSines, RenderFm, SkipTwoSines},
    {StartTwoSines, RenderPartials, SkipTwoSines},
    {StartFlute, RenderFlute, SkipFlute},
    {StartSawPair, RenderSawPair, SkipSawPair},
    {StartSquare, RenderSquare, SkipSquare},
    {StartString, RenderString, nullptr},
    {StartPitchDrop, RenderPitchDrop, nullptr},
    {StartSnare, RenderSnare, nullptr},
    {StartClap, RenderClap, nullptr},
    {StartHiss, RenderHiss, nullptr},
    {StartNoiseSweep, RenderNoiseSweep, nullptr},
    {StartGlide, RenderGlide, nullptr},
};
static_assert(std::size(kFamilies) == static_cast<size_t>(Family::kGlide) + 1,
              "one row per family");

const FamilyRow& FamilyOf(const Voice& v) { return kFamilies[static_cast<size_t>(v.family)]; }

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
  StringLines strings;

  std::vector<float> echoL, echoR;
  size_t echoIndex = 0;
  float echoTone = 0;
  std::array<Comb, 4> combs;
  std::array<AllPass, 4> allPasses;

  // One block: the voice being rendered, then what all voices sent to the dry mix, the echo and
  // the room, then what the echo gives back.
  std::array<float, kBlock> voiceLoudness{}, voiceOut{};
  std::array<float, kBlock> dryL{}, dryR{}, echoSend{}, roomSend{};
  std::array<float, kBlock> echoOutL{}, echoOutR{};

  void StartVoice(const SynthNote& note);
  void FillLoudness(Voice& v, int n);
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
  const Voicing& voicing = RowOf(note.instrument).voicing;
  if (voicing.shapedByLength) return note.length * 2 + kSlack;
  // The rise, the time held, and the fade that ends it, down to where a voice stops.
  float fade = voicing.oneShot ? voicing.envelope.decay : voicing.envelope.release;
  int64_t held = voicing.oneShot ? 0 : std::max<int64_t>(note.length, 1);
  return static_cast<int64_t>((voicing.envelope.attack - fade * std::log(kSilent)) * kSynthRate) +
         held + kSlack;
}

void Synth::State::StartVoice(const SynthNote& note) {
  const InstrumentRow& row = RowOf(note.instrument);
  const Voicing& voicing = row.voicing;
  Voice v;
  v.family = row.family;
  Loudness& l = v.loudness;
  l.releaseAt = voicing.oneShot ? INT64_MAX : std::max<int64_t>(note.length, 1);
  l.attackFrames = static_cast<int64_t>(voicing.envelope.attack * kSynthRate);
  l.peak = voicing.level * note.velocity;
  l.sustain = voicing.envelope.sustain * l.peak;
  l.decayMul = voicing.envelope.decay > 0 ? DecayFactor(voicing.envelope.decay) : 1.0f;
  l.releaseMul = DecayFactor(voicing.envelope.release);
  l.level = l.attackFrames > 0 ? 0 : l.peak;
  if (voicing.shapedByLength) {
    int64_t length = std::max<int64_t>(note.length, 1);
    l.attackFrames = length / 2;
    l.releaseAt = length / 2;
    l.releaseMul = DecayFactor(static_cast<float>(length) / kSynthRate * 0.22f);
    l.level = 0;
  }
  l.decayRamp = std::pow(l.decayMul, 16.0f);
  l.releaseRamp = std::pow(l.releaseMul, 16.0f);

  const NoteStart start{
      .note = note,
      .timbre = row.timbre,
      .brightness = 0.6f + 0.4f * std::min(note.velocity, 1.0f),
      .highScale = std::clamp(1200.0f / note.frequency, 0.35f, 1.0f),
      .strings = strings,
  };
  FamilyOf(v).start(v, start);

  float angle = (std::clamp(note.pan, -1.0f, 1.0f) + 1) * (kTwoPi / 8);
  v.gainL = std::cos(angle);
  v.gainR = std::sin(angle);
  v.echoSend = note.echo;
  v.roomSend = note.reverb;
  voices.push_back(v);
}

// Loudness of the next `n` frames. It is worked out every 16 frames of the voice's age (under
// a millisecond) and drawn as a straight line in between, which keeps the per-sample loop free
// of the fade's chain of multiplications; a release starts at the first such point after it is
// due, and a voice that has faded out ends at one. Counting by age, not by block, makes a note
// sound the same wherever the blocks fall, so the copy of a note that carries over a loop's
// seam matches the note itself.
void Synth::State::FillLoudness(Voice& v, int n) {
  constexpr int kRamp = 16;
  Loudness& l = v.loudness;
  float* out = voiceLoudness.data();
  int64_t age = v.age;
  int i = 0;
  while (i < n) {
    auto offset = static_cast<int>(age % kRamp);
    if (offset == 0) {
      // Ended once it has faded out: held notes after their release, struck ones on their own.
      bool fading = age > l.releaseAt || (l.decayMul < 1 && l.sustain == 0 && age > l.attackFrames);
      if (fading && l.level < kSilent * l.peak + 1e-7f) {
        v.done = true;
        std::fill(out + i, out + n, 0.0f);
        break;
      }
      // Where this stretch ends, from the stage the voice is in at its start.
      if (age < l.attackFrames) {
        l.rampTo = std::min(
            l.peak, l.peak * static_cast<float>(age + kRamp) / static_cast<float>(l.attackFrames));
      } else if (age < l.releaseAt) {
        l.rampTo = l.sustain + (l.level - l.sustain) * l.decayRamp;
      } else {
        l.rampTo = l.level * l.releaseRamp;
      }
    }
    int count = std::min(kRamp - offset, n - i);
    const float from = l.level, slope = (l.rampTo - l.level) / kRamp;
    for (int k = 0; k < count; ++k) out[i + k] = from + slope * static_cast<float>(offset + k + 1);
    age += count;
    i += count;
    if (age % kRamp == 0) l.level = l.rampTo;
  }
}

void Synth::State::RenderVoice(Voice& v, int n) {
  FillLoudness(v, n);
  FamilyOf(v).render(v, {voiceLoudness.data(), voiceOut.data(), n, strings});
  v.age += n;
  const float gainL = v.gainL, gainR = v.gainR, echo = v.echoSend, room = v.roomSend;
  for (int i = 0; i < n; ++i) {
    auto k = static_cast<size_t>(i);
    float x = voiceOut[k];
    dryL[k] += x * gainL;
    dryR[k] += x * gainR;
    echoSend[k] += x * echo;
    roomSend[k] += x * room;
  }
}

void Synth::State::SkipVoice(Voice& v, int n) {
  const FamilyRow& family = FamilyOf(v);
  if (!family.skip) {
    RenderVoice(v, n);
    return;
  }
  family.skip(v, n);
  FillLoudness(v, n);
  v.age += n;
}

void Synth::State::RenderBlock(float* out, int n) {
  std::fill_n(dryL.begin(), n, 0.0f);
  std::fill_n(dryR.begin(), n, 0.0f);
  std::fill_n(echoSend.begin(), n, 0.0f);
  std::fill_n(roomSend.begin(), n, 0.0f);
  for (Voice& v : voices) {
    if (quiet) {
      SkipVoice(v, n);
    } else {
      RenderVoice(v, n);
    }
  }
  for (Voice& v : voices)
    if (v.done && v.family == Family::kString) strings.Give(StateOf<StringState>(v).line);
  voices.erase(std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return v.done; }),
               voices.end());
  if (quiet) return;

  // The buses, one stage at a time over the block, each with its state in locals. A bus
  // the mix does not hear is skipped.
  if (mix.echoLevel <= 0) {
    std::fill_n(echoOutL.begin(), n, 0.0f);
    std::fill_n(echoOutR.begin(), n, 0.0f);
  } else {
    // Echo: repeats alternate sides and lose their top each time round.
    float* left = echoL.data();
    float* right = echoR.data();
    const size_t length = echoL.size();
    const float feedback = mix.echoFeedback;
    size_t index = echoIndex;
    float toneState = echoTone;
    for (int i = 0; i < n; ++i) {
      auto k = static_cast<size_t>(i);
      float dl = left[index];
      float dr = right[index];
      toneState += 0.5f * (dr - toneState);
      left[index] = echoSend[k] + feedback * toneState;
      right[index] = feedback * dl;
      echoOutL[k] = dl;
      echoOutR[k] = dr;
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
      const float in = 0.25f * roomSend[static_cast<size_t>(i)];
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
    float channel[2] = {dryL[k] + echoLevel * echoOutL[k] + reverbLevel * side[0][k],
                        dryR[k] + echoLevel * echoOutR[k] + reverbLevel * side[1][k]};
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
