#include "game/flow/music.h"

#include <cstddef>

#include "engine/audio_source.h"

namespace qt {
namespace {

// Identifiers come from code and scene data; one outside the list plays nothing.
AudioClipPtr ClipAt(const std::vector<AudioClipPtr>& clips, int id) {
  if (id < 0 || static_cast<size_t>(id) >= clips.size()) return nullptr;
  return clips[static_cast<size_t>(id)];
}

}  // namespace

void Music::Start() { Play_BGM(0); }

void Music::Play_BGM(int ID) {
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
  AudioSource* source = SE_AudioSource.Get();
  if (!source) return;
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
