// A stage file parsed: the board's blocks in registry order, the piece's root cell and the
// stage's settings. The game, the headless tools and the tests all read stages through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/block_kind.h"
#include "puzzle/cell.h"

namespace qt::puzzle {

struct StageBlock {
  Cell cell;
  BlockKind kind = BlockKind::Block;
  // Index of the union cube that carries this block (a ghost or a key), else -1.
  int parent = -1;

  friend bool operator==(const StageBlock&, const StageBlock&) = default;
};

struct Stage {
  std::string path;

  // In registry order: layers in file order, lines from first to last, columns left to right,
  // a ghost or key union cube followed at once by its child.
  std::vector<StageBlock> blocks;
  Cell root;                     // the piece's root cube ('P')
  std::optional<Cell> goalDoor;  // the first goal cell in registry order

  int par = 0;
  bool needsKey = false;
  double moveSpeed = 0.5;  // seconds per roll
  std::optional<std::string> tutorial;
  std::optional<std::string> solution;  // swipe letters F, B, L, R

  // Lines of every map (they all have the same count) and the longest line of any map.
  int mapLines = 0;
  int mapColumns = 0;

  bool HasGoal() const { return goalDoor.has_value(); }
  int Count(BlockKind kind) const;
};

// Either a stage or the one message that rejects the file ("path:line:col: what is wrong").
struct StageResult {
  std::optional<Stage> stage;
  std::string error;

  explicit operator bool() const { return stage.has_value(); }
};

inline constexpr size_t kMaxStageFileBytes = 1024 * 1024;
// Blocks on one board: two full 64 x 64 layers. Far more than a stage needs; what the game still
// plays at its frame rate (every block is a scene object, and a roll checks them all).
inline constexpr size_t kMaxStageBlocks = 8192;

// `path` only names the file in messages and in the stage.
StageResult ParseStage(std::string_view text, std::string_view path);
StageResult LoadStageFile(const std::string& path);

}  // namespace qt::puzzle
