// The board rules as integer-exact functions of the board and a piece: the move checks, the
// roll, the union walk and the goal and key tests, step for step as the player controller runs
// them, including the moments at which the controller reads the blocks' stored (one frame old)
// cells. The solver, the `model` tool and the tests use it; the differential test keeps it in
// step with the game. A model never changes once built; what a call works in is the caller's
// Scratch, so one model can serve many threads, each with its own scratch.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/block_kind.h"
#include "puzzle/board_index.h"
#include "puzzle/box.h"
#include "puzzle/cell.h"
#include "puzzle/orientation.h"
#include "puzzle/side.h"
#include "puzzle/stage.h"
#include "puzzle/swipe.h"

namespace qt::puzzle {

// A union cube of the piece: its registry index and the cell it stands in now.
struct JoinedCube {
  int block = 0;
  Cell cell;

  friend bool operator==(const JoinedCube&, const JoinedCube&) = default;
};

// The piece at rest after the union walk of its idle frame.
struct Piece {
  Cell root;
  OrientationId orientation = 0;  // reported only: no rule reads it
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
  int BlockCount() const { return board_.BlockCount(); }

  // What a call works in: the piece being moved and the marks of its walks. The caller owns it
  // and passes it to every call (one per thread); only the model reads what it holds, and
  // nothing in it carries over from one call to the next.
  class Scratch;
  Scratch NewScratch() const;
  // Whether `scratch` was made for this model's board (or one of the same size).
  bool Fits(const Scratch& scratch) const;

  // The piece once the first frame's union walk has joined its starting shape.
  Piece Start(Scratch& scratch, Trace* trace = nullptr) const;

  // One swipe from an idle piece: the check, the roll or the wobble, the goal test, and (unless
  // the clear started) the union walks of the idle frames after it: once `settle`d, the piece
  // is as every later idle frame leaves it; without, as the first idle frame leaves it. `out`
  // may not alias `in`. What the step marked and logged is appended to `trace` when given.
  StepOutcome Step(Scratch& scratch, const Piece& in, Swipe swipe, Piece& out,
                   Trace* trace = nullptr, bool settle = true) const;

  // What each of the four swipes does to a settled piece (one that Start or a settled Step
  // left), in kSwipeOrder: the work they share is done once. `out[i]` holds the piece after
  // swipe i when `result[i].changed`; otherwise the piece stays as it was.
  struct Expansion {
    StepOutcome outcome;
    bool changed = false;
  };
  void Expand(Scratch& scratch, const Piece& in, std::array<Expansion, 4>& result,
              std::array<Piece, 4>& out) const;

  // The same for a search that keeps the piece's shape itself: after a roll that joined no
  // cube, `out[i]` is left as it was and `rolls[i].root` says where the root cube went (the
  // cubes turned with it). Most rolls join nothing, and copying their cubes out costs as much
  // as the roll.
  struct RollEnd {
    Cell root;
    bool joined = false;  // cubes joined: the piece is in out[i]
    bool held = false;    // the search holds the piece it leads to (Visited::Holds)
  };
  // What such a search tells ExpandRolls about the states it holds. Every state it holds is a
  // settled piece (one that Start, a settled Step or an expansion left), whose idle frame joins
  // nothing: a roll that lands on one needs no union walk.
  class Visited {
   public:
    // Swipe i (in kSwipeOrder) passed its checks, and the roll lands the root cube in `root`:
    // the state it leads to may be looked up soon.
    virtual void Landed(size_t i, Cell root) = 0;
    // Whether the piece after that roll, before its idle frame, is one the search holds.
    virtual bool Holds(size_t i) = 0;

   protected:
    ~Visited() = default;
  };
  // The outermost cube on each side of a piece: ties go to the root cube, then to the cube
  // that joined first.
  using Sides = SideArray<Cell>;
  // Without `rollsWanted`, a roll's outcome says only that it rolled (a search that has found
  // its clear needs no more of them). `sides`, when given, are those of `in`, which the search
  // knows from the shape it stores.
  // `together` says that every cube of `in` hangs together with the root cube, face to face
  // through the others, which the cells alone decide (the search knows it of the shape): a walk
  // from the root cube then reaches every cube, and a roll that brings the piece next to one
  // loose cube standing alone joins it without walking.
  void ExpandRolls(Scratch& scratch, const Piece& in, const Sides* sides, bool together,
                   Visited& visited, bool rollsWanted, std::array<Expansion, 4>& result,
                   std::array<Piece, 4>& out, std::array<RollEnd, 4>& rolls) const;

  // Whether a refused swipe of a settled piece with these sides and this many joined cubes may
  // clear the stage or change the piece. When it may not, every refusal leaves the piece as it
  // was and clears nothing: a search that has found its clear and wants no more rolls learns
  // nothing from the piece's swipes.
  bool RefusalMayCount(const Sides& sides, size_t cubes) const;

  // The same, each call with a scratch of its own: for a call or two. Loops make one scratch
  // with NewScratch and pass it (making one clears a grid over the board).
  Piece Start(Trace* trace = nullptr) const;
  StepOutcome Step(const Piece& in, Swipe swipe, Piece& out, Trace* trace = nullptr,
                   bool settle = true) const;
  void Expand(const Piece& in, std::array<Expansion, 4>& result, std::array<Piece, 4>& out) const;

  // Replays swipe letters as `sim` does; swipes after the clear are skipped. The letters must
  // be valid (SwipeOfLetter).
  Replay Run(std::string_view swipes) const;

  // The angle in degrees a refused move still leans by in the frame before it ends.
  double WobbleLagDegrees() const { return wobbleLag_; }

 private:
  using Footing = SideArray<Cell, 4>;  // the outermost cube of the bottom layer, per level side

  // Registry lookups: the first block in registry order whose stored cell is `c`.
  int Lookup(Scratch& s, Cell c, int kind) const;
  bool Has(Scratch& s, Cell c, int kind) const;
  // The piece's cubes (or their ghost or key blocks) stored in `c` that come before `best`:
  // the half of a lookup that the board index cannot answer.
  int MemberFirst(Scratch& s, const Cell& c, int kind, int best) const;
  int RegistryFirst(const Scratch& s, const Cell& c, int kind) const;
  bool Taken(Scratch& s, Cell c) const;
  // Lookup(s, c, union), the walk's question, asked of one table for board and piece.
  int UnionAt(Scratch& s, Cell c) const;
  // How many union cubes not joined start in or next to the root cell or a stored cell, up to
  // two (two: two or more); `lone` names the one when there is one. No other cube can join.
  int LooseUnionsNear(const Scratch& s, int& lone) const;
  // Whether the walk joins the loose union cube `lone`, the only one near the piece, and
  // nothing more: it does when the piece hangs together, no other union cube starts in or next
  // to `lone`'s cell, and no cube of the piece stands in it.
  bool JoinsAlone(const Scratch& s, int lone) const;
  // The same for the piece `in` (loaded, with the same cubes joined) once swipe S's roll has
  // taken its root cube to `rolledRoot`, asked without rolling it.
  template <Swipe S>
  bool RollCanJoin(const Scratch& s, const Piece& in, Cell rolledRoot) const;

  // The outermost cube on a side (ties go to the root cube, then to the cube that joined
  // first), and the same among the cubes of the bottom layer; found once for all sides and kept
  // while the piece keeps its shape.
  inline Cell Outermost(Scratch& s, Side side) const;
  inline Cell OutermostFooting(Scratch& s, Side side) const;
  void FindOutermost(Scratch& s) const;
  void FindOutermostFooting(Scratch& s) const;

  bool MoveCheck(Scratch& s, Swipe swipe) const;
  // The same for a swipe known at compile time: the side, axis and sense fold away.
  template <Swipe S>
  bool MoveCheckTowards(Scratch& s) const;
  // The whole-cell shift that follows a roll's quarter turn about the origin.
  template <Swipe S>
  Cell RollShift(Scratch& s) const;
  // `rolledRoot`, when given, is where the roll takes the root cube (RolledRoot).
  void RollPiece(Scratch& s, Swipe swipe, const Cell* rolledRoot = nullptr) const;
  template <Swipe S>
  void RollPieceTowards(Scratch& s, const Cell* rolledRoot) const;
  // Where a roll would take the root cube, the piece left as it is, and whether the goal test
  // after it could find a goal.
  Cell RolledRoot(Scratch& s, Swipe swipe, bool& goalNear) const;
  // The accepted roll with its goal test and walk; false (and nothing done) when refused.
  bool Roll(Scratch& s, Swipe swipe, StepOutcome& outcome) const;
  // The same once the move checks have passed. Without `goalNear` the goal test is known to
  // find nothing (GoalWithinReach) and is left out; it writes no line then, so only without a
  // trace.
  void RollChecked(Scratch& s, Swipe swipe, StepOutcome& outcome, bool goalNear = true,
                   const Cell* rolledRoot = nullptr) const;
  // Whether a goal test of a piece whose top layer and front row these are can find a goal: it
  // looks in the top layer, in the front row and the row before it, one cell ahead.
  bool GoalWithinReach(int top, int front) const {
    return board_.GoalInRow(top, front + 1) || board_.GoalInRow(top, front);
  }
  void Wobble(Scratch& s, bool leaning, bool settle, StepOutcome& outcome) const;
  // Fills the scratch's lean when a cube is seen out of its cell; false when none is.
  bool Lean(Scratch& s, Swipe swipe) const;
  // False when no refused swipe can lean a cube out of its cell: the piece's box is too small
  // for any pivot on its edges. Reads the sides only, so one answer serves all four swipes.
  bool MayLean(Scratch& s) const;
  bool MayLean(const Sides& sides, size_t cubes) const;  // of a piece of this many joined cubes
  bool IsGoal(Scratch& s, StepOutcome& outcome) const;
  void GoalSearch(Scratch& s, Cell v) const;
  void UnionWalk(Scratch& s) const;
  void Join(Scratch& s, int block, Cell cell) const;

  // Makes the lookups see the piece's cubes at `stored` (their cells, or where they lean).
  void See(Scratch& s, const std::vector<Cell>& stored) const;
  void IndexMembers(Scratch& s) const;
  void AddMember(Scratch& s, int member, Cell c) const;
  void Load(Scratch& s, const Piece& in) const;
  void Store(const Scratch& s, Piece& out) const;
  // Loads `in` again, with the sides, footing and hanging together it was found to have.
  void Reload(Scratch& s, const Piece& in, const Sides& outer, const Footing& footing,
              bool together) const;
  // Expand, or with `rolls` ExpandRolls.
  void ExpandSwipes(Scratch& s, const Piece& in, const Sides* sides, bool together,
                    std::array<Expansion, 4>& result, std::array<Piece, 4>& out,
                    std::array<RollEnd, 4>* rolls, Visited* visited, bool rollsWanted) const;

  Stage stage_;
  BoardIndex board_;
  double wobbleLag_ = 0;
  double leanRadius_ = 0;  // cubes nearer the wobble's pivot never leave their cell
  // The cells in which the piece's cubes are indexed: the board's box grown by a margin (a cube
  // seldom stands beyond it, and then it is looked for in a short list).
  Box memberBox_;
  // Per cell of memberBox_: the union cube that starts there (kNoBlock: none; kSeveralUnions:
  // more than one, asked of the board index).
  std::vector<int32_t> unionStartingIn_;
  static constexpr int32_t kSeveralUnions = -2;
};

class Model::Scratch {
 public:
  Scratch(Scratch&&) noexcept = default;
  Scratch& operator=(Scratch&&) noexcept = default;

 private:
  friend class Model;
  explicit Scratch(const Model& model);

  // The piece's cubes by the cells the lookups see them in, over the model's memberBox_. A
  // cell's entry is current when its stamp is; members that share a cell chain.
  struct MemberGrid {
    std::vector<uint32_t> mark;  // per cell
    // Per cell: the last member added there; read only where the mark is current, so left
    // uninitialised (a search makes a scratch of its own, and clearing one cell per board cell
    // would cost a small search more than its states).
    std::unique_ptr<int32_t[]> head;
    std::vector<int32_t> next;     // per member: the one added in the same cell before it
    std::vector<int32_t> outside;  // members beyond the grid
    uint32_t stamp = 0;
    bool stale = true;  // it does not show the stored cells yet
  };

  bool Joined(int block) const { return joinedMark[static_cast<size_t>(block)] == joinedStamp; }
  void Log(const char* line) const {
    if (trace) trace->log.emplace_back(line);
  }

  Cell root;
  OrientationId orientation = 0;
  std::vector<int> blocks;  // joined union cubes in joining order
  std::vector<Cell> cells;  // their cells now
  std::vector<Cell> lean;   // their cells as the blocks last stored them during a wobble
  const std::vector<Cell>* stored = nullptr;  // what the registry's lookups see
  std::vector<uint32_t> joinedMark, walkMark, goalMark;
  uint32_t joinedStamp = 0, walkStamp = 0, goalStamp = 0;
  std::vector<int> leading;  // the move check's leading cubes: room for every union cube
  // The union walk's cells still to test, with the union cube each shows.
  struct WalkStep {
    Cell cell;
    int cube;
  };
  std::vector<WalkStep> stack;
  MemberGrid members;
  Sides outer;      // Outermost per side, while outerValid
  Footing footing;  // OutermostFooting per side, while footingValid
  bool outerValid = false, footingValid = false;
  // The piece is known to hang together with the root cube (Model::ExpandRolls); cleared by a
  // load and by a walk over leaning cells, which may join a cube that the resting piece does
  // not touch.
  bool together = false;
  bool goalHan = false;
  Trace* trace = nullptr;
};

inline Cell Model::Outermost(Scratch& s, Side side) const {
  if (!s.outerValid) FindOutermost(s);
  return s.outer[side];
}

inline Cell Model::OutermostFooting(Scratch& s, Side side) const {
  if (!s.footingValid) FindOutermostFooting(s);
  return s.footing[side];
}

}  // namespace qt::puzzle
