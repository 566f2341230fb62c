// Pictures the game paints in code instead of loading: the marks on the board's blocks, the
// refusal cross, the counters' digits (from the interface font) and rounded panels and buttons.
// Everything is painted once, anti-aliased, and kept for the run.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/math.h"

namespace qt {

// The picture on every face of a block, white where the block shows its own colour and darker
// where the mark is, so that the block's material colour tints both.
enum class FaceMark { Tile, Brick, Plus, Ghost, Key, Keyhole, Cross, Star, Door, Piece };

// Square, this many pixels to a side.
TexturePtr FaceMarkTexture(FaceMark mark);
inline constexpr int kFaceMarkSize = 128;

// A bold white cross on a red disc with a dark rim, on transparency: the refusal marker.
SpritePtr CrossSprite();
// Digit d (0..9): a white glyph with a dark outline and a soft shadow.
SpritePtr DigitSprite(int digit);
// A rounded rectangle of `size` (canvas units; painted at half that many pixels), white with a
// slightly darker lower lip, so that a tinted button looks pressable. Cached by size.
SpritePtr RoundedSprite(Vec2 size, float radius, Color fill = {1, 1, 1, 1});
// While one lives, RoundedSprite and BlockIconSprite hand out new sprites unpainted: their
// textures have their size and no pixels (the UI draws nothing for them) until
// PaintPendingSprites or PaintIfPending paints them, or RoundedSprite is asked for the same
// picture with no PutOffPainting alive. For what the first screen does not show (a hidden
// panel, a prompt still clear, icons under the title's cover), so that its first frame does
// not wait for it.
class PutOffPainting {
 public:
  PutOffPainting();
  ~PutOffPainting();
  PutOffPainting(const PutOffPainting&) = delete;
  PutOffPainting& operator=(const PutOffPainting&) = delete;
};
// Paints up to `count` of the sprites left unpainted, oldest first (every one when count is
// 0); true while some are left.
bool PaintPendingSprites(int count = 0);
// Paints `sprite`'s picture now if it is still to be painted; false when it was not waiting.
bool PaintIfPending(const Sprite& sprite);
// A block's face mark as a sprite (a rounded tile of `fill` with the mark), for UI icons.
SpritePtr BlockIconSprite(FaceMark mark, Color fill);
// A soft round dot: particles and glows.
SpritePtr DotSprite();
// A five-pointed star with a white rim: the mission star.
SpritePtr StarSprite();
// A vertical gradient from `bottom` to `top` through `middle`: screen backgrounds.
SpritePtr GradientSprite(Color bottom, Color middle, Color top);

// A fat arrow with a dark rim pointing right, turned by `quarterTurns` counter-clockwise (1 up,
// 2 left, 3 down): page turns, swipe hints and pointers.
SpritePtr ArrowSprite(int quarterTurns);

// A small top-down picture of a board for the tutorial pages. `cells` holds `rows` lines of
// `columns` characters, top line first: ' ' nothing, '.' floor, '#' wall, 'P' the piece, 'U' a
// loose cube, 'G' a ghost cube, 'g' a faded ghost in the piece, 'K' a key cube, 'H' the
// keyhole, 'O' the goal, 'X' a prohibited cell. Each arrow runs from one cell's centre to
// another's, (column, row) with row 0 at the top.
struct DiagramArrow {
  int fromColumn, fromRow, toColumn, toRow;
};
struct BoardDiagram {
  int columns = 0, rows = 0;
  const char* cells = "";
  std::vector<DiagramArrow> arrows;
};
SpritePtr BoardDiagramSprite(const BoardDiagram& diagram);

// Frame `frame` (0..5) of the goal wipe: a round opening that widens into a starburst.
SpritePtr WipeFrameSprite(int frame);
// A tree for the billboards by the board: a trunk and a round crown of `leaf` colour.
SpritePtr TreeSprite(Color leaf);
// A seamless pattern of soft wave crests on white, tinted by the material: water strips.
TexturePtr WaveTexture();

}  // namespace qt
