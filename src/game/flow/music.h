// The one music and sound-effect player. Tracks and effects are addressed by their index in
// the clip lists that the player's template fills.
#pragma once

#include <vector>

#include "engine/audio.h"
#include "engine/handle.h"
#include "game/common/singleton_component.h"

namespace qt {

class AudioSource;

class Music : public ComponentOf<Music, SingletonComponent<Music>> {
 public:
  std::vector<AudioClipPtr> bgmLoopAudioClip;  // music tracks: 0 the menu, 1 + w world w
  std::vector<AudioClipPtr> audioClip;         // sound effects
  Ref<AudioSource> BGM_AudioSource;
  Ref<AudioSource> SE_AudioSource;

  // Makes track `ID` the looping music; the same track already playing goes on unbroken.
  void Play_BGM(int ID);
  // Plays effect `ID` once, overlapping any effect still sounding.
  void SEsound(int ID);
  void Pause();
  void UnPause();

 protected:
  void Start() override;
};

// Plays effect `id` through the scene's music player; a scene without one stays silent.
void PlaySoundEffect(int id);

}  // namespace qt
