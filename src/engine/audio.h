// Audio clips, the mixer that platforms implement, and the voices it plays.
//
// Time: audio runs on real time. Once per frame, at the end of Engine::Frame, the engine calls
// AudioMixer::Tick with the frame's real duration. The base mixer (and NullMixer) advances
// every playing voice by that much and discards the sound; a platform mixer overrides Tick to
// render the same span with Mix (only its end, after a stall: FramesToMix) and hand the
// samples to its device. Playback positions, and
// so AudioSource::IsPlaying, therefore follow the frame clock on every platform alike.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qt {

// Makes the whole of a deferred clip: a finished clip whose format, length and samples it takes,
// or null for a clip that stays empty.
using AudioClipMaker = std::function<std::shared_ptr<const class AudioClip>()>;

// Writes the next `frames` frames of a generated clip, interleaved, into `out`. The clip calls
// it in order from its first frame to its last, each frame once, so it may keep running state.
using AudioGenerator = std::function<void(float* out, int64_t frames)>;

// A sound in memory: interleaved samples, one or two channels, 16-bit or float.
//
// A generated clip knows its length at once but makes its samples only when they are first
// read (by Sample, so by the mixer as playback reaches them, or by Prepare), a step at a time,
// and keeps them as 16-bit samples. That keeps start-up free of the work and spreads it over
// playback. A deferred clip is made whole by its maker when it is first asked for its format,
// length or samples (the mixer asks as it starts a voice of it); until then it is only its name.
// Either kind can be made ahead of its use in idle moments (AudioMixer::PrepareStep). Like the
// mixer that reads it, a clip is used on the main thread only.
class AudioClip {
 public:
  static std::shared_ptr<AudioClip> FromFloat(std::string name, int channels, int sampleRate,
                                              std::vector<float> interleaved);
  static std::shared_ptr<AudioClip> FromPcm16(std::string name, int channels, int sampleRate,
                                              std::vector<int16_t> interleaved);
  static std::shared_ptr<AudioClip> FromGenerator(std::string name, int channels, int sampleRate,
                                                  int64_t frames, AudioGenerator generator);
  static std::shared_ptr<AudioClip> FromMaker(std::string name, AudioClipMaker maker);

  const std::string& Name() const { return name_; }
  int Channels() const {
    Make();
    return channels_;
  }
  int SampleRate() const {
    Make();
    return sampleRate_;
  }
  int64_t Frames() const {
    Make();
    return frames_;
  }
  // Length in seconds.
  double Length() const {
    Make();
    return sampleRate_ > 0 ? double(frames_) / sampleRate_ : 0.0;
  }
  // One sample in [-1, 1]; channel 1 of a mono clip reads channel 0. A deferred clip not made
  // yet reads as silence (a voice of it has made it, through Frames).
  float Sample(int64_t frame, int channel) const {
    if (frame < 0 || frame >= frames_) return 0;
    if (frame >= readyFrames_) Prepare(frame + 1);
    int c = channel < channels_ ? channel : channels_ - 1;
    auto index = static_cast<size_t>(frame * channels_ + c);
    if (!float_.empty()) return float_[index];
    return static_cast<float>(pcm16_[index]) / 32768.0f;
  }
  // Makes the samples of the first `frames` frames (all by default) if they are not made yet;
  // a generated clip goes on to the end of the step that holds the last of them.
  void Prepare(int64_t frames = std::numeric_limits<int64_t>::max()) const;
  // Frames whose samples are made: all of them, except for a generated clip not read through.
  int64_t ReadyFrames() const {
    Make();
    return readyFrames_;
  }
  // A deferred clip still waits for its maker.
  bool Deferred() const { return maker_ != nullptr; }

 private:
  AudioClip() = default;
  // A clip with its name and format set and no samples yet: what the factories start from.
  static std::shared_ptr<AudioClip> Empty(std::string name, int channels, int sampleRate);
  void Make() const {
    if (maker_) MakeNow();
  }
  void MakeNow() const;

  std::string name_;
  // Generation and the maker fill these in later, from const readers: the clip's sound never
  // changes, only when its samples are computed.
  mutable int channels_ = 1;
  mutable int sampleRate_ = 44100;
  mutable int64_t frames_ = 0;
  mutable std::vector<float> float_;
  mutable std::vector<int16_t> pcm16_;
  mutable int64_t readyFrames_ = 0;
  mutable AudioGenerator generator_;
  mutable AudioClipMaker maker_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Names one voice. Ids are never reused, so an old id reads as a voice that has ended.
using VoiceId = uint64_t;
inline constexpr VoiceId kNoVoice = 0;

// One sound being played: a clip, where it is, and how.
struct Voice {
  VoiceId id = kNoVoice;
  AudioClipPtr clip;
  double position = 0;  // in the clip's frames
  bool loop = false;
  float volume = 1;
  bool paused = false;
};

class AudioMixer {
 public:
  virtual ~AudioMixer() = default;

  // Starts `clip` at `seconds` into it; kNoVoice for a null or empty clip.
  VoiceId Start(AudioClipPtr clip, double seconds, bool loop, float volume);
  void Stop(VoiceId id);
  void SetPaused(VoiceId id, bool paused);
  void SetLoop(VoiceId id, bool loop);
  void SetVolume(VoiceId id, float volume);
  void SetPosition(VoiceId id, double seconds);

  // The voice is there: started and neither stopped nor played through (paused counts).
  bool Exists(VoiceId id) const { return Find(id) != nullptr; }
  bool IsPaused(VoiceId id) const;
  // Seconds into the voice's clip; 0 for a voice that is gone.
  double Position(VoiceId id) const;
  const std::vector<Voice>& Voices() const { return voices_; }

  // Called by the engine once per frame with the frame's real time.
  virtual void Tick(float seconds) { Advance(seconds); }

  // Work that playback would otherwise do on a frame, done ahead in idle moments: the platform
  // calls PrepareStep while it has time to spare. `clip` (a deferred or generated one) is made,
  // or its first step of samples is, before it plays; clips are taken in the order given.
  void PrepareAhead(AudioClipPtr clip);
  // One step of that work: first the samples that a playing voice reaches within `seconds`
  // (one generated step of the voice furthest behind), then the next clip given to PrepareAhead.
  // False when nothing is left to do. The sound is the same whenever its samples are made.
  bool PrepareStep(double seconds);

  // Moves every unpaused voice on by `seconds` without making sound; voices that play through
  // end.
  void Advance(double seconds);
  // Adds `frames` frames of every unpaused voice, at `sampleRate` frames per second, into
  // `out` (interleaved, `channels` per frame, not cleared first) and moves the voices on by as
  // much. Each voice is scaled by its volume; the sum is not clipped (backends convert).
  // Clips at another rate are resampled linearly; mono goes to every channel, stereo to a
  // mono output is averaged.
  void Mix(float* out, int frames, int channels, int sampleRate);
  // Sample frames made by Mix so far, whatever rate each call had.
  int64_t MixedFrames() const { return mixedFrames_; }

 protected:
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;

  // The sample frames a platform mixer mixes for a tick of `seconds` at `sampleRate`, with
  // `carry` holding the fraction of a frame left over between ticks. A tick longer than
  // `aheadSeconds`, the most sound the device holds ahead of what it plays, skips instead of
  // catching up: the voices move on silently over all but its last `aheadSeconds`, which is
  // all of that span the device could still play. So a frame after a stall costs no more
  // than an ordinary slow one, and time stays with the frame clock.
  int FramesToMix(double seconds, int sampleRate, double aheadSeconds, double& carry);

 private:
  void RemoveEnded();

  int64_t mixedFrames_ = 0;

  std::vector<Voice> voices_;
  std::vector<VoiceId> ended_;
  std::vector<AudioClipPtr> ahead_;  // PrepareAhead's clips still to make, next last
};

// The mixer without a device: voices play silently, in time.
class NullMixer final : public AudioMixer {};

}  // namespace qt
