// The stage select's painted art: the stage buttons' three faces, the page arrows, numbers,
// the mission medal and each world's completion picture with its ten pieces. Painted once,
// when first asked for, and kept for the run.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/math.h"

namespace qt {

// Index 0 open (or locked: the button tints it grey), 1 cleared, 2 mission cleared.
std::vector<SpritePtr> StageButtonSprites();
// A chevron pointing right, or left.
SpritePtr ArrowSprite(bool right);
// The number n (0..99) in the counters' digits, side by side.
SpritePtr NumberSprite(int n);
// A round medal with a star: a mission piece. Tinted black it is the empty slot's silhouette.
SpritePtr MissionMedalSprite();
// World w's picture (0..4; others repeat them), 5 pieces across and 2 down.
SpritePtr WorldPictureSprite(int world);
// Piece k (0..9) of world w's picture: left to right along the top row, then the bottom row.
SpritePtr WorldPieceSprite(int world, int piece);
// A flat rounded panel of `size` (canvas units, painted at half as many pixels) with a soft
// shadow under it: dialogs and result screens, which are not to be pressed.
SpritePtr PanelSprite(Vec2 size, float radius, Color fill);
// The clear screen's picture frame: a gilt rim round a pale inside with a faint star.
SpritePtr PictureFrameSprite();
// The world's name and the colour its page is framed in.
const char* WorldName(int world);
Color WorldColor(int world);

inline constexpr int kPieceColumns = 5;
inline constexpr int kPieceRows = 2;

}  // namespace qt
