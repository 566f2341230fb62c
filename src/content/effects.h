// The game's sound effects, synthesized: short, soft and each shaped after its moment.
#pragma once

#include "engine/audio.h"

namespace qt {

inline constexpr int kSoundEffects = 12;

// The effect with identifier `id`: 0 a roll, 2 a scene change, 3 the goal, 4 the door opening,
// 5 the mission star, 7 a screen or question appearing, 8 the locked door, 10 the character
// turning, 11 a page turn. The others (1, 6, 9) and ids out of range have none: null.
AudioClipPtr MakeSoundEffect(int id);

}  // namespace qt
