// The board rules as pure, integer-exact functions: the move checks, the roll, the union walk and
// the goal and key tests, step for step as the player controller runs them, including the
// moments at which the controller reads the blocks' stored (one frame old) cells. The solver,
// the `model` tool and the tests use it; the differential test keeps it in step with the game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/block_kind.h"
#include "puzzle/cell.h"
#include "puzzle/stage.h"

namespace qt::puzzle {

enum class Swipe : uint8_t { F, B, L, R };

// The order in which the solver tries swipes; ties between equally short solutions go to the
// one that comes first in it.
inline constexpr std::array<Swipe, 4> kSwipeOrder{Swipe::F, Swipe::B, Swipe::L, Swipe::R};

char LetterOf(Swipe swipe);
// False for anything but F, B, L and R.
bool SwipeOfLetter(char letter, Swipe& out);

// One of the 24 whole-turn rotations, as an index into Orientations(). 0 is the identity.
using OrientationId = uint8_t;

// A rotation by its images of the local right, up and forward axes.
struct Orientation {
  Cell right{1, 0, 0};
  Cell up{0, 1, 0};
  Cell forward{0, 0, 1};

  // Inline: the solver turns every cube of every state it loads or stores.
  Cell Apply(Cell local) const {
    return {local.x * right.x + local.y * up.x + local.z * forward.x,
            local.x * right.y + local.y * up.y + local.z * forward.y,
            local.x * right.z + local.y * up.z + local.z * forward.z};
  }
  Cell Inverse(Cell world) const {
    return {right.x * world.x + right.y * world.y + right.z * world.z,
            up.x * world.x + up.y * world.y + up.z * world.z,
            forward.x * world.x + forward.y * world.y + forward.z * world.z};
  }
};

const std::array<Orientation, 24>& Orientations();
// The orientation after a quarter roll towards `swipe` (a turn of the world about the edge).
OrientationId Rolled(OrientationId from, Swipe swipe);

// A union cube of the piece: its registry index and the cell it stands in now.
struct JoinedCube {
  int block = 0;
  Cell cell;

  friend bool operator==(const JoinedCube&, const JoinedCube&) = default;
};

// The piece at rest after the union walk of its idle frame.
struct Piece {
  Cell root;
  OrientationId orientation = 0;
  std::vector<JoinedCube> cubes;  // in joining order

  friend bool operator==(const Piece&, const Piece&) = default;
};

// What one swipe did.
struct StepOutcome {
  bool rolled = false;      // the move passed its checks and was counted
  bool goalFound = false;   // the goal search found a goal (before the key test)
  bool keyRefused = false;  // ... but the stage needs a key that does not face a keyhole
  bool cleared = false;     // the clear started; the piece takes no more moves
};

// What a step marked and logged, for the tools and the tests (the solver passes none).
struct Trace {
  std::vector<Cell> markers;     // every unsupported cell that got a refusal marker, in order
  std::vector<std::string> log;  // the debug lines the controller writes, in order
};

struct ModelOptions {
  // The frame rate the game runs at. A refused move's goal test reads the blocks' cells as
  // they stood one frame before the wobble ended; at low rates and short rolls the piece still
  // leans then.
  double fps = 60;
};

// The keys the tools print.
struct Replay {
  int moves = 0;  // as the counter shows it (at most 999)
  int par = 0;
  Piece piece;
  bool goal = false;
  bool cleared = false;
  Trace trace;
  int swipesRun = 0;  // swipes carried out before the goal stopped input
};

class Model {
 public:
  explicit Model(const Stage& stage, ModelOptions options = {});

  const Stage& GetStage() const { return stage_; }
  int BlockCount() const { return static_cast<int>(blocks_.size()); }

  // The piece once the first frame's union walk has joined its starting shape.
  Piece Start(Trace* trace = nullptr) const;

  // One swipe from an idle piece: the check, the roll or the wobble, the goal test, and (unless
  // the clear started) the union walks of the idle frames after it: once `settle`d, the piece
  // is as every later idle frame leaves it; without, as the first idle frame leaves it. `out`
  // may not alias `in`. What the step marked and logged is appended to `trace` when given.
  // Not thread-safe: the model keeps scratch space between calls.
  StepOutcome Step(const Piece& in, Swipe swipe, Piece& out, Trace* trace = nullptr,
                   bool settle = true) const;

  // What each of the four swipes does to a settled piece (one that Start or a settled Step
  // left), in kSwipeOrder: the work they share is done once. `out[i]` holds the piece after
  // swipe i when `result[i].changed`; otherwise the piece stays as it was.
  struct Expansion {
    StepOutcome outcome;
    bool changed = false;
  };
  void Expand(const Piece& in, std::array<Expansion, 4>& result, std::array<Piece, 4>& out) const;

  // Replays swipe letters as `sim` does; swipes after the clear are skipped. The letters must
  // be valid (SwipeOfLetter).
  Replay Run(std::string_view swipes) const;

  // The angle in degrees a refused move still leans by in the frame before it ends.
  double WobbleLagDegrees() const { return wobbleLag_; }

 private:
  struct BlockInfo {
    BlockKind kind;
    Cell cell;  // where it stands until its union cube joins the piece
    int owner;  // the union cube it moves with (itself for a union cube), else -1
    int child;  // a union cube's ghost or key block, else -1
  };
  enum class Side : uint8_t { Forward, Back, Right, Left, Top, Bottom };
  static Side SideOf(Swipe swipe);

  static constexpr int kAnyKind = -1;

  // Registry lookups: the first block in registry order whose stored cell is `c`.
  int Lookup(Cell c, int kind) const;
  bool Has(Cell c, int kind) const;
  // The two halves of a lookup (by reference: a cell just built and passed in registers is
  // slow to read back whole): the blocks still in their starting cells (INT_MAX: none), and
  // the least of `best` and the piece's cubes (or their ghost or key blocks) seen in `c`.
  int RegistryFirst(const Cell& c, int kind) const;
  int MemberFirst(const Cell& c, int kind, int best) const;
  bool Taken(Cell c) const;
  bool HasFixed(Cell c, BlockKind kind) const;
  // A union cube that has not joined starts in `c` or next to it.
  bool NearLooseUnion(Cell c) const;
  bool WalkCanJoin() const;
  bool GoalAhead(int y, int z) const;

  Cell Outermost(Side side) const {
    if (!work_.outerValid) FindOutermost();
    return work_.outer[static_cast<size_t>(side)];
  }
  void FindOutermost() const;
  int Overhang(Side side) const;
  Cell OutermostFooting(Side side) const;

  bool MoveCheck(Swipe swipe) const;
  void Log(const char* line) const {
    if (work_.trace) work_.trace->log.emplace_back(line);
  }
  void Roll(Swipe swipe) const;
  // The accepted roll with its goal test and walk; false (and nothing done) when refused.
  bool Roll(Swipe swipe, StepOutcome& outcome) const;
  void Wobble(bool leaning, bool settle, StepOutcome& outcome) const;
  // Fills work_.lean when a cube is seen out of its cell; false when none is.
  bool Lean(Swipe swipe) const;
  bool IsGoal(StepOutcome& outcome) const;
  void GoalSearch(Cell v) const;
  void UnionWalk() const;
  void Join(int block, Cell cell) const;
  void JoinWalked(int block, Cell cell) const;

  // Makes the lookups see the piece's cubes at `stored` (their cells, or where they lean).
  void See(const std::vector<Cell>& stored) const;
  void Load(const Piece& in) const;
  void Store(Piece& out) const;
  // Loads `in` again, with the sides and footing it was found to have.
  void Reload(const Piece& in, const std::array<Cell, 6>& outer,
              const std::array<Cell, 4>& footing) const;
  bool Joined(int block) const {
    return work_.joinedMark[static_cast<size_t>(block)] == work_.joinedStamp;
  }

  Stage stage_;
  std::vector<BlockInfo> blocks_;
  double wobbleLag_ = 0;

  // Blocks by their starting cell, in registry order: a dense grid over the board's box.
  Cell lo_, size_;
  std::vector<uint32_t> cellStart_;  // per grid cell, into cellBlocks_ (one more at the end)
  std::vector<int32_t> cellBlocks_;
  std::vector<uint8_t> cellKinds_;  // per grid cell, one bit per kind present
  // Per grid cell: the block any lookup finds there, INT_MAX for none, or kWalkCell when it
  // depends on what has joined the piece.
  std::vector<int32_t> cellFirst_;
  static constexpr int32_t kWalkCell = -1;
  std::vector<int32_t> nearStart_, nearUnions_;  // per cell of the box grown by one
  std::vector<uint8_t> goalRows_;  // per (y, z) of the box: a goal stands somewhere in that row
  double leanRadius_ = 0;          // cubes nearer the wobble's pivot never leave their cell

  // The piece's cubes by the cells the lookups see them in, over the board's box grown by a
  // margin (a cube seldom stands beyond it, and then it is looked for in a short list). A cell's
  // entry is current when its stamp is; members that share a cell chain.
  Cell gridLo_, gridSize_;
  struct MemberGrid {
    std::vector<uint32_t> mark;    // per grid cell
    std::vector<int32_t> head;     // per grid cell: the last member added there
    std::vector<int32_t> next;     // per member: the one added in the same cell before it
    std::vector<int32_t> outside;  // members beyond the grid
    uint32_t stamp = 0;
    bool stale = true;  // it does not show the stored cells yet
  };
  void IndexMembers() const;
  bool GridSlot(Cell c, size_t& slot) const;
  void AddMember(int member, Cell c) const;

  // The piece being worked on, and the marks of the walks.
  struct Work {
    Cell root;
    OrientationId orientation = 0;
    std::vector<int> blocks;  // joined union cubes in joining order
    std::vector<Cell> cells;  // their cells now
    std::vector<Cell> lean;   // their cells as the blocks last stored them during a wobble
    const std::vector<Cell>* stored = nullptr;  // what the registry's lookups see
    std::vector<uint32_t> joinedMark, walkMark, goalMark;
    uint32_t joinedStamp = 0, walkStamp = 0, goalStamp = 0;
    std::vector<int> leading;
    std::vector<Cell> stack;
    MemberGrid members;
    std::array<Cell, 6> outer{};    // Outermost per side, while outerValid
    std::array<Cell, 4> footing{};  // OutermostFooting per side, while footingValid
    bool outerValid = false, footingValid = false;
    bool goalHan = false;
    Trace* trace = nullptr;
  };
  mutable Work work_;
};

}  // namespace qt::puzzle
