// The game's small synthesizer: a handful of instruments (struck, plucked, blown, sustained and
// drums from noise), an echo and a little room, rendered note by note into stereo samples.
//
// Everything is computed from the notes alone: phases start at zero, noise comes from each
// note's own seed, and there is no clock or outside randomness, so the same notes always give
// the same samples on one platform.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qt {

inline constexpr int kSynthRate = 22050;

enum class Instrument : uint8_t {
  kPiano,    // electric piano: a soft bell-like attack mellowing as it fades
  kMarimba,  // wooden bar: round and short
  kBell,     // glassy bell or music box, long ringing
  kPluck,    // plucked string
  kSteel,    // steel drum
  kPad,      // warm sustained chord voice
  kBass,     // round electric bass
  kLead,     // soft flute-like lead with a late vibrato
  kChip,     // bright square pluck
  kKick,
  kSnare,
  kClap,
  kHat,
  kOpenHat,
  kShaker,
  kWood,  // wood block / rim
  kConga,
  kSweep,  // band of noise whose centre glides from frequency to frequency2
  kGlide,  // sine whose pitch glides from frequency to frequency2
};

struct SynthNote {
  int64_t start = 0;   // frame the note begins at (may be negative, before the output starts)
  int64_t length = 0;  // frames the note is held before it is released
  Instrument instrument = Instrument::kPiano;
  float frequency = 440;  // Hz
  float frequency2 = 0;   // where glides and sweeps end; 0 keeps the frequency
  float velocity = 1;
  float pan = 0;     // -1 left to 1 right
  float echo = 0;    // share sent to the echo
  float reverb = 0;  // share sent to the room
  uint32_t seed = 1;
};

struct SynthMix {
  float echoSeconds = 0.3f;
  float echoFeedback = 0.3f;
  float echoLevel = 0.5f;
  float reverbLevel = 0.3f;
  float gain = 1;
  // The output never goes beyond this; above 80% of it, peaks are rounded off smoothly.
  float ceiling = 1;
};

// Plays a list of notes through the mix, a block of frames at a time.
class Synth {
 public:
  // `notes` in any order; rendering starts at frame `startFrame`, and notes that would begin
  // before it are left out.
  Synth(std::vector<SynthNote> notes, const SynthMix& mix, int64_t startFrame);
  ~Synth();
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  // Writes the next `frames` stereo frames (interleaved) into `out`.
  void Render(float* out, int64_t frames);
  // Renders and drops the next `frames` frames, for the state they leave behind.
  void Skip(int64_t frames);
  // Moves the notes on by `frames` without mixing them: cheaper than Skip, for voices that
  // must be under way later but whose sound so far does not matter, not even to the echo.
  void Advance(int64_t frames);
  int64_t Frame() const;
  // Every note has started and faded out; only the echo and the room may still sound.
  bool Idle() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Frames from the note's start after which it is certainly silent.
int64_t SoundingFrames(const SynthNote& note);

// Equal-tempered pitch of a note number (69 = A4 = 440 Hz).
float NoteFrequency(float note);

}  // namespace qt
