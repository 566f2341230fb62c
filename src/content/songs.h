// The game's music: a piece for the menus and one for each world, each a loop of about half a
// minute in its own key, tempo and instruments.
#pragma once

#include "content/song.h"

namespace qt {

inline constexpr int kGameSongs = 6;

// 0 the menu, 1 + w world w; out-of-range numbers read as the nearest piece.
const Song& GameSong(int index);

}  // namespace qt
