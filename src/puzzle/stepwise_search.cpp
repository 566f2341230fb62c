// The same 0-1 breadth-first search as Solve (see solver.cpp for why layers of counted moves
// suffice and how ties fall), kept as a resumable walk: the layer being expanded, the position
// in it and the layer being filled live in the search, not on the stack. Each state keeps the
// first swipe of the way it was found by, so the answer needs no links back to the start.
#include "puzzle/stepwise_search.h"

#include <array>
#include <map>
#include <unordered_set>
#include <vector>

namespace qt::puzzle {
namespace {

constexpr int kCoordBits = 11;
constexpr int kCoordBias = 1 << (kCoordBits - 1);
constexpr int kShapeShift = 3 * kCoordBits;
constexpr uint64_t kMaxShapes = uint64_t{1} << (64 - kShapeShift);
constexpr uint8_t kNoSwipe = 0xFF;

bool FitsCoord(int v) { return v >= -kCoordBias && v < kCoordBias; }

// Joined cubes as registry index and offset from the root cube, in joining order: with the
// root cube's cell, all that the rules read. The root cube's orientation is left out (no
// check, roll, walk, goal or key test reads it), so the same cells reached facing another way
// are one state; every step being a function of the cells, the search meets the same swipe
// strings in the same order and gives the same answer.
class Shapes {
 public:
  bool Intern(const Piece& piece, uint32_t& id) {
    scratch_.clear();
    for (const JoinedCube& c : piece.cubes) {
      const Cell offset = c.cell - piece.root;
      scratch_.insert(scratch_.end(), {c.block, offset.x, offset.y, offset.z});
    }
    auto found = ids_.find(scratch_);
    if (found != ids_.end()) {
      id = found->second;
      return true;
    }
    if (shapes_.size() >= kMaxShapes) return false;
    id = static_cast<uint32_t>(shapes_.size());
    ids_.emplace(scratch_, id);
    shapes_.push_back(scratch_);
    return true;
  }

  // The piece of shape `id` with its root cube in `root`; its orientation, which no rule reads,
  // is left at 0.
  void Unpack(uint32_t id, Cell root, Piece& out) const {
    const std::vector<int>& s = shapes_[id];
    out.root = root;
    out.orientation = 0;
    out.cubes.resize(s.size() / 4);
    for (size_t i = 0; i < out.cubes.size(); ++i)
      out.cubes[i] = {s[4 * i], root + Cell{s[4 * i + 1], s[4 * i + 2], s[4 * i + 3]}};
  }

 private:
  std::vector<std::vector<int>> shapes_;
  std::map<std::vector<int>, uint32_t> ids_;
  std::vector<int> scratch_;
};

bool PackKey(Cell root, uint32_t shape, uint64_t& out) {
  if (!FitsCoord(root.x) || !FitsCoord(root.y) || !FitsCoord(root.z)) return false;
  auto u = [](int v) { return static_cast<uint64_t>(v + kCoordBias); };
  out = u(root.x) | u(root.y) << kCoordBits | u(root.z) << (2 * kCoordBits) |
        uint64_t{shape} << kShapeShift;
  return true;
}

void UnpackKey(uint64_t key, Cell& root, uint32_t& shape) {
  constexpr uint64_t mask = (uint64_t{1} << kCoordBits) - 1;
  root = {static_cast<int>(key & mask) - kCoordBias,
          static_cast<int>((key >> kCoordBits) & mask) - kCoordBias,
          static_cast<int>((key >> (2 * kCoordBits)) & mask) - kCoordBias};
  shape = static_cast<uint32_t>(key >> kShapeShift);
}

}  // namespace

struct StepwiseSearch::Impl {
  enum class Phase { Layer, Tail, Done };

  const Model& model;
  Model::Scratch scratch;  // what every expansion works in
  StepwiseOptions options;
  SearchStatus status = SearchStatus::Running;
  int moves = -1;
  Swipe first = Swipe::F;

  Shapes shapes;
  std::unordered_set<uint64_t> known;
  std::vector<uint64_t> keys;   // states in the order they were found
  std::vector<uint8_t> firsts;  // the first swipe of the way each was found by

  Phase phase = Phase::Layer;
  int depth = 0;
  std::vector<uint32_t> current, next;
  size_t k = 0;  // position in `current` (Layer) or in `next` (Tail)
  bool haveRoll = false;
  uint8_t rollFirst = kNoSwipe;

  Piece piece;
  std::array<Model::Expansion, 4> expansion;
  std::array<Piece, 4> outs;

  Impl(const Model& m, const Piece& from, StepwiseOptions o)
      : model(m), scratch(m.NewScratch()), options(o) {
    uint32_t index = 0;
    if (Add(from, kNoSwipe, index) != Added::New) {
      status = SearchStatus::Undecided;
      phase = Phase::Done;
      return;
    }
    current.push_back(index);
  }

  enum class Added { Known, New, Failed };

  Added Add(const Piece& p, uint8_t firstSwipe, uint32_t& index) {
    uint32_t shape = 0;
    uint64_t key = 0;
    if (!shapes.Intern(p, shape) || !PackKey(p.root, shape, key)) return Added::Failed;
    if (static_cast<int64_t>(keys.size()) >= options.maxStates)
      return known.count(key) ? Added::Known : Added::Failed;
    if (!known.insert(key).second) return Added::Known;
    index = static_cast<uint32_t>(keys.size());
    keys.push_back(key);
    firsts.push_back(firstSwipe);
    return Added::New;
  }

  void Load(uint32_t index) {
    Cell root;
    uint32_t shape;
    UnpackKey(keys[index], root, shape);
    shapes.Unpack(shape, root, piece);
  }

  // The first swipe of a way that leaves state `i` by `swipe`.
  uint8_t FirstOf(uint32_t i, Swipe swipe) const {
    return firsts[i] == kNoSwipe ? static_cast<uint8_t>(swipe) : firsts[i];
  }

  void Solved(uint8_t firstSwipe, int count) {
    status = SearchStatus::Solvable;
    moves = count;
    first = static_cast<Swipe>(firstSwipe);
    phase = Phase::Done;
  }
  void Stop(SearchStatus s) {
    status = s;
    phase = Phase::Done;
  }

  // One state of the layer being expanded.
  void ExpandLayerState() {
    uint32_t i = current[k++];
    Load(i);
    model.Expand(scratch, piece, expansion, outs);
    for (size_t n = 0; n < kSwipeOrder.size(); ++n) {
      const Swipe swipe = kSwipeOrder[n];
      const StepOutcome& o = expansion[n].outcome;
      uint32_t index = 0;
      if (!o.rolled) {
        if (o.cleared) return Solved(FirstOf(i, swipe), depth);
        if (expansion[n].changed) {
          Added a = Add(outs[n], FirstOf(i, swipe), index);
          if (a == Added::Failed) return Stop(SearchStatus::Undecided);
          if (a == Added::New) current.push_back(index);
        }
        continue;
      }
      if (haveRoll) continue;  // only cheaper clearing refusals can still win
      if (o.cleared) {
        haveRoll = true;
        rollFirst = FirstOf(i, swipe);
        continue;
      }
      Added a = Add(outs[n], FirstOf(i, swipe), index);
      if (a == Added::Failed) return Stop(SearchStatus::Undecided);
      if (a == Added::New) next.push_back(index);
    }
  }

  // One state of the next layer, looking for refusals that clear at the roll's cost.
  void ExpandTailState() {
    uint32_t j = next[k++];
    Load(j);
    model.Expand(scratch, piece, expansion, outs);
    for (size_t n = 0; n < kSwipeOrder.size(); ++n) {
      const Swipe swipe = kSwipeOrder[n];
      const StepOutcome& o = expansion[n].outcome;
      if (o.rolled) continue;
      if (o.cleared) return Solved(FirstOf(j, swipe), depth + 1);
      if (expansion[n].changed) {
        uint32_t index = 0;
        Added a = Add(outs[n], FirstOf(j, swipe), index);
        if (a == Added::Failed) return Stop(SearchStatus::Undecided);
        if (a == Added::New) next.push_back(index);
      }
    }
  }

  // Moves on from a finished layer or tail.
  void EndOfList() {
    if (phase == Phase::Tail) return Solved(rollFirst, depth + 1);
    if (haveRoll) {
      phase = Phase::Tail;
      k = 0;
      return;
    }
    if (next.empty()) return Stop(SearchStatus::Unsolvable);
    std::swap(current, next);
    next.clear();
    k = 0;
    ++depth;
  }

  SearchStatus Run(int64_t maxExpansions, const std::function<bool()>& stop) {
    int64_t done = 0;
    while (phase != Phase::Done) {
      const std::vector<uint32_t>& list = phase == Phase::Layer ? current : next;
      if (k >= list.size()) {
        EndOfList();
        continue;
      }
      if (done >= maxExpansions) break;
      if ((done & 15) == 15 && stop && stop()) break;
      if (phase == Phase::Layer) {
        ExpandLayerState();
      } else {
        ExpandTailState();
      }
      ++done;
    }
    return status;
  }
};

StepwiseSearch::StepwiseSearch(const Model& model, const Piece& from, StepwiseOptions options)
    : impl_(std::make_unique<Impl>(model, from, options)) {}

StepwiseSearch::~StepwiseSearch() = default;

SearchStatus StepwiseSearch::Run(int64_t maxExpansions, const std::function<bool()>& stop) {
  return impl_->Run(maxExpansions, stop);
}

SearchStatus StepwiseSearch::Finish() { return impl_->Run(INT64_MAX, {}); }

SearchStatus StepwiseSearch::Status() const { return impl_->status; }
int StepwiseSearch::Moves() const { return impl_->moves; }
Swipe StepwiseSearch::FirstSwipe() const { return impl_->first; }
int64_t StepwiseSearch::States() const { return static_cast<int64_t>(impl_->keys.size()); }

std::optional<ReplayedPiece> ReplaySwipes(const Model& model, std::string_view swipes) {
  ReplayedPiece r;
  r.piece = model.Start();
  Piece out;
  for (char letter : swipes) {
    Swipe swipe;
    if (r.cleared || !SwipeOfLetter(letter, swipe)) return std::nullopt;
    StepOutcome o = model.Step(r.piece, swipe, out);
    if (o.rolled) ++r.moves;
    r.cleared = o.cleared;
    std::swap(r.piece, out);
  }
  return r;
}

}  // namespace qt::puzzle
