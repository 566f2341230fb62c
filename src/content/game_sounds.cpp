/*
 * Collects the music and effect clips in index order, making the effects at once or wrapping each
 * in a deferred maker.
 */
#include "content/game_sounds.h"

#include "content/effects.h"
#include "content/songs.h"

#include <string>

namespace qt {

GameSounds MakeGameSounds(int worlds, SoundEffects effects) {
  GameSounds sounds;
  sounds.music.push_back(MakeSongClip(GameSong(0)));
  // Song 0 is kept for the menu; worlds cycle through the remaining songs, so any world count gets
  // a track.
  for (int w = 0; w < worlds; ++w)
    sounds.music.push_back(MakeSongClip(GameSong(1 + w % (kGameSongs - 1))));
  for (int id = 0; id < kSoundEffects; ++id) {
    if (effects == SoundEffects::kNow)
      sounds.effects.push_back(MakeSoundEffect(id));
    else
      sounds.effects.push_back(AudioClip::FromMaker("Effect" + std::to_string(id),
                                                    [id] { return MakeSoundEffect(id); }));
  }
  return sounds;
}

}  // namespace qt
