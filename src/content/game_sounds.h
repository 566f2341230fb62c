// The music tracks and sound effects that the music player's template holds.
#pragma once

#include <vector>

#include "engine/audio.h"

namespace qt {

struct GameSounds {
  std::vector<AudioClipPtr> music;    // 0 the menu, 1 + w world w
  std::vector<AudioClipPtr> effects;  // by sound-effect identifier; 1, 6 and 9 stay silent
};

enum class SoundEffects { kNow, kWhenFirstPlayed };

// The effects are made here, or (kWhenFirstPlayed) each when it is first played or made ahead
// (a deferred clip: an identifier without a sound is then an empty clip instead of null); each
// music track makes its samples when it is first played. Worlds beyond the written pieces reuse
// them in turn.
GameSounds MakeGameSounds(int worlds, SoundEffects effects = SoundEffects::kNow);

}  // namespace qt
