// Audio clips, the mixer that platforms implement, and the voices it plays.
//
// Time: audio runs on real time. Once per frame, at the end of Engine::Frame, the engine calls
// AudioMixer::Tick with the frame's unscaled duration. The base mixer (and NullMixer) advances
// every playing voice by that much and discards the sound; a platform mixer overrides Tick to
// render the same span with Mix and hand the samples to its device. Playback positions, and
// so AudioSource::IsPlaying, therefore follow the frame clock on every platform alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qt {

// A sound in memory: interleaved samples, one or two channels, 16-bit or float.
class AudioClip {
 public:
  static std::shared_ptr<AudioClip> FromFloat(std::string name, int channels, int sampleRate,
                                              std::vector<float> interleaved);
  static std::shared_ptr<AudioClip> FromPcm16(std::string name, int channels, int sampleRate,
                                              std::vector<int16_t> interleaved);

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int SampleRate() const { return sampleRate_; }
  int64_t Frames() const { return frames_; }
  // Length in seconds.
  double Length() const { return sampleRate_ > 0 ? double(frames_) / sampleRate_ : 0.0; }
  // One sample in [-1, 1]; channel 1 of a mono clip reads channel 0.
  float Sample(int64_t frame, int channel) const;

 private:
  AudioClip() = default;

  std::string name_;
  int channels_ = 1;
  int sampleRate_ = 44100;
  int64_t frames_ = 0;
  std::vector<float> float_;
  std::vector<int16_t> pcm16_;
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

  // Moves every unpaused voice on by `seconds` without making sound; voices that play through
  // end.
  void Advance(double seconds);
  // Adds `frames` frames of every unpaused voice, at `sampleRate` frames per second, into
  // `out` (interleaved, `channels` per frame, not cleared first) and moves the voices on by as
  // much. Each voice is scaled by its volume; the sum is not clipped (backends convert).
  // Clips at another rate are resampled linearly; mono goes to every channel, stereo to a
  // mono output is averaged.
  void Mix(float* out, int frames, int channels, int sampleRate);

 protected:
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;

 private:
  void RemoveEnded();

  std::vector<Voice> voices_;
  std::vector<VoiceId> ended_;
};

// The mixer without a device: voices play silently, in time.
class NullMixer final : public AudioMixer {};

}  // namespace qt
