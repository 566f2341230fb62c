// The kind of a board block. The values and names are those of the game's BlockType, so the
// two convert by a plain cast.
#pragma once

namespace qt::puzzle {

enum class BlockKind : int {
  Block = 0,
  Union = 1,
  Goal = 2,
  Prohibition = 3,
  Key = 4,
  keyhole = 5,
  Ghost = 6,
};

}  // namespace qt::puzzle
