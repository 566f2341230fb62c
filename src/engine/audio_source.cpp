/*
 * Controls one main voice and any number of extra sounds in the engine's mixer through their ids.
 * The mixer owns the voices and drops them when they play through, so an id held here can go
 * stale, and methods ask the mixer whether it still exists. Settings are kept here as well, so
 * they apply to the next Play.
 */
#include "engine/audio_source.h"

#include <algorithm>

#include "engine/engine.h"

namespace qt {

// The voice id, pause flag and extra sounds keep their defaults; with a shared id, stopping the
// copy would silence the original.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      clip_(other.clip_),
      loop_(other.loop_),
      playOnCreate_(other.playOnCreate_),
      volume_(other.volume_),
      startTime_(other.startTime_) {}

AudioMixer& AudioSource::Mixer() const { return Object().GetEngine().Audio(); }

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  Mixer().Stop(voice_);
  voice_ = kNoVoice;
  paused_ = false;
  startTime_ = 0;
  clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  Mixer().SetLoop(voice_, loop);
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume;
  AudioMixer& mixer = Mixer();
  mixer.SetVolume(voice_, volume);
  // Each extra keeps its own scale: volume 0.5 with scale 0.5 plays at 0.25.
  for (const ExtraSound& s : extras_) mixer.SetVolume(s.id, volume * s.volumeScale);
}

void AudioSource::Play() {
  AudioMixer& mixer = Mixer();
  // Stopped before voice_ is overwritten, or the old sound would play on with no id to reach it.
  mixer.Stop(voice_);
  voice_ = mixer.Start(clip_, startTime_, loop_, volume_);
  // A time set while stopped serves one Play; the next starts at 0.
  startTime_ = 0;
  paused_ = false;
}

void AudioSource::Stop() {
  Mixer().Stop(voice_);
  voice_ = kNoVoice;
  paused_ = false;
  startTime_ = 0;
}

void AudioSource::Pause() {
  AudioMixer& mixer = Mixer();
  PruneExtras();
  if (mixer.Exists(voice_)) {
    mixer.SetPaused(voice_, true);
    paused_ = true;
  }
  for (const ExtraSound& s : extras_) mixer.SetPaused(s.id, true);
}

void AudioSource::Resume() {
  AudioMixer& mixer = Mixer();
  mixer.SetPaused(voice_, false);
  paused_ = false;
  for (const ExtraSound& s : extras_) mixer.SetPaused(s.id, false);
}

void AudioSource::PlayAlongside(AudioClipPtr clip, float volumeScale) {
  PruneExtras();
  VoiceId id = Mixer().Start(std::move(clip), 0, false, volume_ * volumeScale);
  if (id != kNoVoice) extras_.push_back({id, volumeScale});
}

bool AudioSource::IsPlaying() const {
  AudioMixer& mixer = Mixer();
  return mixer.Exists(voice_) && !mixer.IsPaused(voice_);
}

// A paused voice can still end, when SetTime moves it to the clip's end, and paused_ then stays
// set.
bool AudioSource::IsPaused() const { return paused_ && Mixer().Exists(voice_); }

double AudioSource::Time() const {
  AudioMixer& mixer = Mixer();
  return mixer.Exists(voice_) ? mixer.Position(voice_) : startTime_;
}

void AudioSource::SetTime(double seconds) {
  AudioMixer& mixer = Mixer();
  if (mixer.Exists(voice_)) {
    mixer.SetPosition(voice_, seconds);
  } else {
    // There is no upper limit here: Start wraps a time past the end for a loop and refuses it
    // otherwise.
    startTime_ = std::max(0.0, seconds);
  }
}

int AudioSource::VoiceCount() const {
  AudioMixer& mixer = Mixer();
  int count = mixer.Exists(voice_) ? 1 : 0;
  for (const ExtraSound& s : extras_) count += mixer.Exists(s.id) ? 1 : 0;
  return count;
}

void AudioSource::PruneExtras() {
  AudioMixer& mixer = Mixer();
  extras_.erase(std::remove_if(extras_.begin(), extras_.end(),
                               [&](const ExtraSound& s) { return !mixer.Exists(s.id); }),
                extras_.end());
}

void AudioSource::StopAll() {
  AudioMixer& mixer = Mixer();
  mixer.Stop(voice_);
  voice_ = kNoVoice;
  paused_ = false;
  for (const ExtraSound& s : extras_) mixer.Stop(s.id);
  extras_.clear();
}

void AudioSource::OnEnable() {
  if (playOnCreate_ && clip_) Play();
}

// A disabled or destroyed source falls silent, extra sounds included.
void AudioSource::OnDisable() { StopAll(); }

// Running StopAll a second time is harmless, as it leaves no ids behind.
void AudioSource::OnDestroy() { StopAll(); }

}  // namespace qt
