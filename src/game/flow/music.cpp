#include "game/flow/music.h"

#include <cstddef>

#include "engine/audio_source.h"
#include "engine/engine.h"
#include "game/flow/sound_settings.h"

namespace qt {
namespace {

// Identifiers come from code and scene data; one outside the list plays nothing.
AudioClipPtr ClipAt(const std::vector<AudioClipPtr>& clips, int id) {
  if (id < 0 || static_cast<size_t>(id) >= clips.size()) return nullptr;
  return clips[static_cast<size_t>(id)];
}

}  // namespace

void Music::Start() { Play_BGM(0); }

void Music::ReadSettings() {
  if (settingsRead_) return;
  settingsRead_ = true;
  const PrefStore& prefs = Object().GetEngine().Prefs();
  musicOn_ = SoundSettings::MusicOn(prefs);
  effectsOn_ = SoundSettings::EffectsOn(prefs);
  ApplyMusicVolume();
}

void Music::ApplyMusicVolume() {
  AudioSource* source = BGM_AudioSource.Get();
  if (!source) return;
  if (musicVolume_ < 0) musicVolume_ = source->Volume();
  source->SetVolume(musicOn_ ? musicVolume_ : 0.0f);
}

void Music::SetMusicOn(bool on) {
  ReadSettings();
  musicOn_ = on;
  ApplyMusicVolume();
}

void Music::SetEffectsOn(bool on) {
  ReadSettings();
  effectsOn_ = on;
}

bool Music::MusicOn() {
  ReadSettings();
  return musicOn_;
}

bool Music::EffectsOn() {
  ReadSettings();
  return effectsOn_;
}

void Music::Play_BGM(int ID) {
  ReadSettings();
  AudioSource* source = BGM_AudioSource.Get();
  AudioClipPtr track = ClipAt(bgmLoopAudioClip, ID);
  if (!source || !track) return;
  // Setting the clip that already plays changes nothing; a different one stops the old track,
  // so the new one starts from its beginning below.
  source->SetClip(track);
  source->SetLoop(true);
  source->SetPlayOnCreate(false);
  if (!source->IsPlaying()) source->Play();
}

void Music::SEsound(int ID) {
  ReadSettings();
  AudioSource* source = SE_AudioSource.Get();
  if (!source || !effectsOn_ || effectsHeld_) return;
  if (AudioClipPtr clip = ClipAt(audioClip, ID)) source->PlayAlongside(clip);
}

void PlaySoundEffect(int id) {
  if (Music* music = Music::Instance()) music->SEsound(id);
}

void Music::Pause() {
  if (AudioSource* source = BGM_AudioSource.Get()) source->Pause();
}

void Music::UnPause() {
  if (AudioSource* source = BGM_AudioSource.Get()) source->Resume();
}

}  // namespace qt
