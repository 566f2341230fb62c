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

  // The player's sound settings (SoundSettings): music and effects on or off. Off music keeps
  // playing without sound, so that its track and place go on as before; off effects are not
  // played. Read from the preference storage before the player's first sound.
  void SetMusicOn(bool on);
  void SetEffectsOn(bool on);
  bool MusicOn();
  bool EffectsOn();
  // While held, effects are not played (the undo's replay of moves already heard).
  void HoldEffects(bool hold) { effectsHeld_ = hold; }

 protected:
  void Start() override;

 private:
  void ReadSettings();
  void ApplyMusicVolume();

  bool settingsRead_ = false;
  bool musicOn_ = true;
  bool effectsOn_ = true;
  bool effectsHeld_ = false;
  float musicVolume_ = -1;  // the music source's own volume, taken when first silenced
};

// Plays effect `id` through the scene's music player; a scene without one stays silent.
void PlaySoundEffect(int id);

}  // namespace qt
