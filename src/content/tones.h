// Simple generated sounds: a placeholder voice for every music track and sound effect until the
// synthesizer makes the real ones.
#pragma once

#include <vector>

#include "engine/audio.h"

namespace qt {

struct GameSounds {
  std::vector<AudioClipPtr> music;    // 0 the menu, 1 + w world w
  std::vector<AudioClipPtr> effects;  // by sound-effect identifier; 1, 6 and 9 stay silent
};

GameSounds MakeTones(int worlds);

}  // namespace qt
