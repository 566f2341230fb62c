// A component that plays clips through the engine's mixer.
#pragma once

#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"

namespace qt {

class AudioSource final : public ComponentOf<AudioSource> {
 public:
  AudioSource() = default;
  explicit AudioSource(AudioClipPtr clip) : clip_(std::move(clip)) {}
  // A copy takes the settings, not the sound that is playing.
  AudioSource(const AudioSource& other);

  const AudioClipPtr& Clip() const { return clip_; }
  // A different clip stops the source's own sound; the same clip changes nothing.
  void SetClip(AudioClipPtr clip);
  bool Loop() const { return loop_; }
  void SetLoop(bool loop);
  // Plays the clip when the source is created or enabled.
  bool PlayOnCreate() const { return playOnCreate_; }
  void SetPlayOnCreate(bool play) { playOnCreate_ = play; }
  float Volume() const { return volume_; }
  void SetVolume(float volume);

  // Plays the clip from the beginning (or from the time set while stopped); a sound of the
  // clip already playing restarts.
  void Play();
  void Stop();
  // Pause and Resume hold and resume the clip and the extra sounds still sounding.
  void Pause();
  void Resume();
  // Plays `clip` once, alongside the source's own sound and any other extra sound, at
  // `volumeScale` times the source's volume. Stop leaves extra sounds to finish.
  void PlayAlongside(AudioClipPtr clip, float volumeScale = 1);

  // The source's own clip is sounding (not paused, not played through).
  bool IsPlaying() const;
  bool IsPaused() const;
  // Seconds into the clip.
  double Time() const;
  void SetTime(double seconds);
  // Voices of this source still there: its own sound and its extra sounds.
  int VoiceCount() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioMixer& Mixer() const;
  void StopAll();
  void PruneExtras();

  AudioClipPtr clip_;
  bool loop_ = false;
  bool playOnCreate_ = true;
  float volume_ = 1;
  double startTime_ = 0;  // where the next Play starts, set by SetTime while stopped
  VoiceId voice_ = kNoVoice;
  bool paused_ = false;
  struct ExtraSound {
    VoiceId id = kNoVoice;
    float volumeScale = 1;
  };
  std::vector<ExtraSound> extras_;
};

}  // namespace qt
