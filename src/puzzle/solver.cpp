// A 0-1 breadth-first search: a counted move costs 1, a refused swipe 0. A refusal nearly always
// leaves the idle piece as it was (the union walk of its idle frame has run already), so its
// edge either loops back or ends the search with a clear; the deque of a general 0-1 search then
// degenerates into layers of counted moves. The rare refusal that does change the piece (a
// wobble still leaning far enough, in the frame the walk reads, to touch a loose cube: low
// frame rates or very tall pieces) adds its state to the layer being walked, as a 0-1 search
// pushes it to the front: costs stay exact.
//
// Ties: a layer holds its states in the order of their first-found swipe strings, which by
// induction is the order of those strings (F < B < L < R), because states are expanded in
// layer order and each tries its swipes in kSwipeOrder. The winner among all solutions of the
// least cost c is the first of two candidates:
//  - a roll that clears from layer c - 1: the first one found is the first of its kind;
//  - a clearing refusal from layer c: the first one found is the first of its kind, and it comes
//    before the roll candidate exactly when its state was found before that roll was tried.
// So the search stops making states once a clearing roll is seen, finishes its own layer for
// cheaper clearing refusals, then checks the states it has already made in the next layer for
// refusals that clear at the same cost. (States reached by piece-changing refusals join their
// layer at its end, so among them ties follow the search order instead.)
//
// A state is what the rules read: the root cube's cell and the joined cubes' blocks and cells in
// joining order. The root cube's orientation is left out (no check, roll, walk, goal or key test
// reads it): the same cells reached facing another way are the same state. Every step is a
// function of the cells alone, so the search on these states walks the same strings in the same
// order as one that told orientations apart, only without the copies; its first shortest
// solution is the same. Whoever needs the orientation replays the solution (Model::Run).
//
// Work spared without changing what is found: a roll that lands on a state already held needs
// no union walk (every held state is settled, so its idle frame joins nothing), and the model
// asks before walking (Model::Visited), a roll back to the state this one was found from being
// known held without a look-up; a piece that hangs together, rolled next to one loose
// cube that stands alone, takes it in without a walk (the shape table knows which shapes hang
// together); a layer's last states, expanded once a clearing roll is known, ask for no rolls at
// all, and a state among them whose refusals can neither clear nor change the piece (the model
// tells from its sides) is not expanded. Memory is far slower than the rules: each roll's slot in
// the visited set is fetched as soon as the roll is known to pass, and the next state is expanded
// before this one's successors are added.
#include "puzzle/solver.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace qt::puzzle {
namespace {

constexpr int kCoordBits = 11;
constexpr int kCoordBias = 1 << (kCoordBits - 1);
constexpr int kShapeBits = 64 - 3 * kCoordBits - 5;
constexpr uint64_t kMaxShapes = uint64_t{1} << kShapeBits;

// A joined cube's offset from the root cube, in the root's frame: three of them fit 32 bits.
constexpr int kOffsetBits = 10;
constexpr int kOffsetBias = 1 << (kOffsetBits - 1);

bool FitsCoord(int v) { return v >= -kCoordBias && v < kCoordBias; }
bool FitsOffset(int v) { return v >= -kOffsetBias && v < kOffsetBias; }

uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// An open-addressing set of state keys (never 0) that holds the keys themselves, so that a probe
// touches one cache line.
class KeySet {
 public:
  // What the set spreads keys by; passed with the key, so that a key looked up more than once is
  // hashed once.
  static uint64_t Hash(uint64_t key) { return Mix(key); }

  // True when `key` was new (and is now in the set).
  bool Insert(uint64_t key, uint64_t hash) {
    if ((count_ + 1) * 10 > slots_.size() * 7) Grow();  // at most 70 % full
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      if (slots_[i] == key) return false;
      if (slots_[i] == 0) {
        slots_[i] = key;
        ++count_;
        return true;
      }
    }
  }
  bool Contains(uint64_t key, uint64_t hash) const {
    if (slots_.empty()) return false;
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  }
  // Starts fetching the slot a key of this hash probes first.
  void Prefetch(uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  size_t Bytes() const { return slots_.capacity() * sizeof(uint64_t); }

 private:
  void Grow() {
    std::vector<uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
    size_t mask = slots_.size() - 1;
    for (uint64_t key : old) {
      if (key == 0) continue;
      size_t i = Mix(key) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = key;
    }
  }

  std::vector<uint64_t> slots_;
  size_t count_ = 0;
};

// Orientation ids of products of rotations: Compose(a, b) turns by b, then by a.
class Compositions {
 public:
  Compositions() {
    const auto& all = Orientations();
    for (size_t a = 0; a < all.size(); ++a)
      for (size_t b = 0; b < all.size(); ++b) {
        const Orientation product{all[a].Apply(all[b].right), all[a].Apply(all[b].up),
                                  all[a].Apply(all[b].forward)};
        for (size_t c = 0; c < all.size(); ++c)
          if (all[c] == product) table_[a][b] = static_cast<OrientationId>(c);
      }
  }
  OrientationId operator()(OrientationId a, OrientationId b) const { return table_[a][b]; }

 private:
  std::array<std::array<OrientationId, kOrientationCount>, kOrientationCount> table_{};
};

const Compositions& Compose() {
  static const Compositions compositions;
  return compositions;
}

// A packed offset (x, y, z, each plus kOffsetBias, in fields of kOffsetBits from the lowest) is
// linear in the offset while every field stays in range: packed(c) = packed(0) + c.x +
// c.y * 2^bits + c.z * 2^(2 bits). So the packed image of an offset under a rotation is one dot
// product with a vector per rotation: three multiplications where turning the offset takes nine.
class PackedTurns {
 public:
  PackedTurns() {
    const Cell weights{1, 1 << kOffsetBits, 1 << (2 * kOffsetBits)};
    const auto& all = Orientations();
    // The weights' dot product with o.Inverse(c) is that of o.Apply(weights) with c, and the
    // other way round.
    for (size_t f = 0; f < all.size(); ++f) {
      inverse_[f] = all[f].Apply(weights);
      apply_[f] = all[f].Inverse(weights);
    }
  }
  // Orientations()[f].Inverse(c) and Orientations()[f].Apply(c), packed, for offsets whose
  // turned coordinates fit.
  uint32_t Inverse(OrientationId f, Cell c) const { return Packed(inverse_[f], c); }
  uint32_t Apply(OrientationId f, Cell c) const { return Packed(apply_[f], c); }

 private:
  static int Dot(Cell a, Cell b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static uint32_t Packed(Cell weights, Cell c) {
    constexpr uint32_t zero =
        kOffsetBias | kOffsetBias << kOffsetBits | uint32_t{kOffsetBias} << (2 * kOffsetBits);
    return zero + static_cast<uint32_t>(Dot(weights, c));
  }

  std::array<Cell, kOrientationCount> inverse_{}, apply_{};
};

const PackedTurns& Turns() {
  static const PackedTurns turns;
  return turns;
}

// Where the joined cubes stand: each cube's block and its offset from the root cube, in joining
// order. A shape is stored once, in a canonical frame, as `frame.Inverse(offset)` per cube; a
// piece is a root cell, a shape and the frame that turns the stored offsets into the piece's.
// A roll turns every offset and so only the frame; a join makes a new shape. The canonical frame
// is the first one (by orientation id) under which the stored offsets come out least, so one
// set of cells has one shape, and frames that the shape's symmetries turn into one another are
// told as one: the least of them (Canonical).
class ShapeTable {
 public:
  // Finds or adds the shape of `piece`, and the frame it stands in. False when the shape cannot
  // be stored (too many shapes, or an offset out of range). `together`: the piece is known to
  // hang together (HangsTogether), which spares working it out when the shape is new.
  bool Intern(const Piece& piece, uint32_t& id, OrientationId& frame, bool together = false) {
    const PackedTurns& turns = Turns();
    offsets_.clear();
    for (const JoinedCube& c : piece.cubes) {
      const Cell offset = c.cell - piece.root;
      // Turned, an offset's coordinates are its own, negated or not: all fit when these do.
      if (!FitsTurned(offset.x) || !FitsTurned(offset.y) || !FitsTurned(offset.z)) return false;
      offsets_.push_back(offset);
    }
    // The frames under which the stored offsets come out least, narrowed cube by cube: most
    // frames lose on the first. Kept in id order, so the first left is the least.
    std::array<OrientationId, kOrientationCount> frames;
    size_t count = 0;
    if (offsets_.empty()) {
      frames[count++] = 0;
    } else {
      uint32_t least = UINT32_MAX;
      for (OrientationId f = 0; f < kOrientationCount; ++f) {
        const uint32_t v = turns.Inverse(f, offsets_[0]);
        if (v < least) {
          least = v;
          count = 0;
        }
        if (v == least) frames[count++] = f;
      }
      for (size_t i = 1; i < offsets_.size() && count > 1; ++i) {
        least = UINT32_MAX;
        size_t kept = 0;
        for (size_t k = 0; k < count; ++k) {
          const uint32_t v = turns.Inverse(frames[k], offsets_[i]);
          if (v < least) {
            least = v;
            kept = 0;
          }
          if (v == least) frames[kept++] = frames[k];
        }
        count = kept;
      }
    }
    frame = frames[0];
    scratch_.clear();
    for (size_t i = 0; i < offsets_.size(); ++i) {
      scratch_.push_back(static_cast<uint32_t>(piece.cubes[i].block));
      scratch_.push_back(turns.Inverse(frame, offsets_[i]));
    }
    if (!InternScratch(id, together)) return false;
    frame = Canonical(id, frame);
    return true;
  }

  // Starts fetching what expanding a state of shape `id` reads: its entries in the tables
  // indexed by shape, then (once those have arrived) its cubes.
  void PrefetchEntries(uint32_t id) const {
    __builtin_prefetch(starts_.data() + id);
    __builtin_prefetch(leaders_.data() + static_cast<size_t>(id) * kSides.size());
    __builtin_prefetch(canonical_.data() + static_cast<size_t>(id) * kOrientationCount);
  }
  // (A shape of no cubes may stand at the end of an empty table: an address, never a read.)
  void PrefetchCubes(uint32_t id) const { __builtin_prefetch(data_.data() + starts_[id]); }

  // Whether every cube of shape `id` hangs together with the root cube, face to face through
  // the others.
  bool HangsTogether(uint32_t id) const { return together_[id]; }

  // The frame that stands for `frame` on shape `id`.
  OrientationId Canonical(uint32_t id, OrientationId frame) const {
    return canonical_[static_cast<size_t>(id) * kOrientationCount + frame];
  }

  // The piece of shape `id` in `frame` with its root cube in `root`. The root cube's own
  // orientation is not known here and left at 0: no rule reads it.
  void Unpack(uint32_t id, OrientationId frame, Cell root, Piece& out) const {
    const FrameAxes& axes = framesAxes_[frame];
    const size_t begin = starts_[id], end = End(id);
    out.root = root;
    out.orientation = 0;
    out.cubes.resize((end - begin) / 2);
    // Copied out: the stores into `out` could otherwise alias the table, read again per cube.
    const FrameAxes turn = axes;
    for (size_t i = begin, n = 0; i < end; i += 2, ++n)
      out.cubes[n] = {static_cast<int>(data_[i]), Placed(turn, data_[i + 1], root)};
  }

  // The sides of `piece`, which Unpack made of shape `id` in `frame`; false when the shape has
  // too many cubes to say.
  bool FindSides(uint32_t id, OrientationId frame, const Piece& piece, Model::Sides& out) const {
    return FindSides(id, frame, out, [&piece](uint8_t cube) {
      return cube == 0 ? piece.root : piece.cubes[cube - 1u].cell;
    });
  }
  // The same for the piece of shape `id` in `frame` with its root cube in `root`, read from the
  // table without unpacking the piece.
  bool FindSides(uint32_t id, OrientationId frame, Cell root, Model::Sides& out) const {
    const FrameAxes& axes = framesAxes_[frame];
    const size_t begin = starts_[id];  // a shape of no cubes may begin at the table's end
    return FindSides(id, frame, out, [&](uint8_t cube) {
      return cube == 0 ? root : Placed(axes, data_[begin + 2 * (cube - 1u) + 1], root);
    });
  }

  // The number of cubes of shape `id`, the root cube not counted.
  size_t CubeCount(uint32_t id) const { return (End(id) - starts_[id]) / 2; }

  size_t Bytes() const {
    return data_.capacity() * sizeof(uint32_t) + starts_.capacity() * sizeof(uint32_t) +
           hashes_.capacity() * sizeof(uint64_t) + slots_.capacity() * sizeof(uint32_t) +
           canonical_.capacity() + leaders_.capacity() + together_.capacity() / 8;
  }

 private:
  static constexpr uint8_t kNoLeader = UINT8_MAX;

  // The sides, `cellOf(k)` telling where cube k stands (0: the root cube, k: cube k - 1).
  template <typename CellOf>
  bool FindSides(uint32_t id, OrientationId frame, Model::Sides& out, const CellOf& cellOf) const {
    const uint8_t* leaders = &leaders_[static_cast<size_t>(id) * kSides.size()];
    if (leaders[0] == kNoLeader) return false;
    const auto& stored = storedSides_[frame];
    for (size_t k = 0; k < kSides.size(); ++k)
      out[kSides[k]] = cellOf(leaders[static_cast<size_t>(stored[k])]);
    return true;
  }

  // A whole-turn rotation takes each coordinate of its result from one coordinate of what it
  // turns, negated or not: per frame and axis of the result, that coordinate's field in a
  // packed offset and its sign. Turning a stored offset is then three field reads.
  struct FrameAxes {
    std::array<int, 3> shift{};
    std::array<int, 3> sign{};
  };
  static const std::array<FrameAxes, kOrientationCount>& FramesAxes() {
    static const std::array<FrameAxes, kOrientationCount> table = [] {
      std::array<FrameAxes, kOrientationCount> t{};
      for (size_t f = 0; f < kOrientationCount; ++f) {
        const Orientation& o = Orientations()[f];
        const std::array<Cell, 3> images{o.right, o.up, o.forward};  // of the local axes
        for (int axis = 0; axis < 3; ++axis)
          for (int from = 0; from < 3; ++from) {
            const Cell c = images[static_cast<size_t>(from)];
            const int part = axis == 0 ? c.x : axis == 1 ? c.y : c.z;
            if (part == 0) continue;
            t[f].shift[static_cast<size_t>(axis)] = from * kOffsetBits;
            t[f].sign[static_cast<size_t>(axis)] = part;
          }
      }
      return t;
    }();
    return table;
  }
  static int Field(uint32_t packed, int shift) {
    constexpr uint32_t mask = (1u << kOffsetBits) - 1;
    return static_cast<int>((packed >> shift) & mask) - kOffsetBias;
  }
  // The cell of the cube whose stored offset is `packed`, in a frame of these axes with the root
  // cube in `root`.
  static Cell Placed(const FrameAxes& axes, uint32_t packed, Cell root) {
    return {root.x + axes.sign[0] * Field(packed, axes.shift[0]),
            root.y + axes.sign[1] * Field(packed, axes.shift[1]),
            root.z + axes.sign[2] * Field(packed, axes.shift[2])};
  }

  // Per frame and side of the piece (kSides order): the side of the stored frame that the frame
  // turns into it.
  using SideTable = std::array<std::array<Side, 6>, kOrientationCount>;
  static const SideTable& StoredSides() {
    static const SideTable table = [] {
      SideTable t{};
      for (size_t f = 0; f < kOrientationCount; ++f)
        for (size_t k = 0; k < kSides.size(); ++k) {
          const Cell stored = Orientations()[f].Inverse(OutwardOf(kSides[k]));
          for (Side side : kSides)
            if (OutwardOf(side) == stored) t[f][k] = side;
        }
      return t;
    }();
    return table;
  }

  static bool FitsTurned(int v) { return FitsOffset(v) && FitsOffset(-v); }
  static Cell Unpacked(uint32_t v) {
    constexpr uint32_t mask = (1u << kOffsetBits) - 1;
    return {static_cast<int>(v & mask) - kOffsetBias,
            static_cast<int>((v >> kOffsetBits) & mask) - kOffsetBias,
            static_cast<int>((v >> (2 * kOffsetBits)) & mask) - kOffsetBias};
  }

  size_t End(uint32_t id) const { return id + 1 < starts_.size() ? starts_[id + 1] : data_.size(); }

  // Finds or adds the shape held in scratch_.
  bool InternScratch(uint32_t& id, bool together) {
    // One multiply per cube, mixed well once at the end: pieces run to dozens of cubes.
    uint64_t h = scratch_.size();
    for (size_t i = 0; i + 1 < scratch_.size(); i += 2) {
      const uint64_t word = uint64_t{scratch_[i]} << 32 | scratch_[i + 1];
      h = (h ^ word) * 0x9e3779b97f4a7c15ULL;
      h ^= h >> 29;
    }
    h = Mix(h);
    bool added = false;
    uint32_t next = static_cast<uint32_t>(starts_.size());
    hashes_.push_back(h);  // provisional: the index compares hashes, then contents
    id = FindOrAddShape(h, next, added);
    if (!added) {
      hashes_.pop_back();
      return true;
    }
    if (next >= kMaxShapes) return false;
    starts_.push_back(static_cast<uint32_t>(data_.size()));
    data_.insert(data_.end(), scratch_.begin(), scratch_.end());
    AddCanonicalFrames(id);
    AddLeaders(id);
    together_.push_back(together || NewShapeHangsTogether());
    return true;
  }

  // Whether the new shape, whose offsets AddCanonicalFrames left in offsets_, hangs together:
  // the cubes reached from the root cube (offset 0) through faces, found by a flood over the
  // offsets. Shapes are small, and seldom not known to hang together: comparing every pair
  // costs little.
  bool NewShapeHangsTogether() {
    const size_t n = offsets_.size();
    reached_.assign(n, 0);
    flood_.clear();
    auto touches = [](Cell a, Cell b) {
      return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) == 1;
    };
    auto reachFrom = [&](Cell from) {
      for (size_t k = 0; k < n; ++k)
        if (!reached_[k] && touches(from, offsets_[k])) {
          reached_[k] = 1;
          flood_.push_back(k);
        }
    };
    reachFrom(Cell{});
    for (size_t next = 0; next < flood_.size(); ++next) reachFrom(offsets_[flood_[next]]);
    return flood_.size() == n;
  }

  // The new shape's outermost cube towards each side of its stored frame, as the rules model
  // finds them: the root cube first, then the cubes in joining order, each taking a side only
  // by standing strictly further out.
  void AddLeaders(uint32_t id) {
    const size_t begin = starts_[id], end = End(id);
    std::array<uint8_t, 6> leader{};  // the root cube's, whose offset is 0
    std::array<int, 6> reach{};
    if ((end - begin) / 2 >= kNoLeader) leader.fill(kNoLeader);
    for (size_t i = begin; i < end && leader[0] != kNoLeader; i += 2) {
      const Cell offset = Unpacked(data_[i + 1]);
      const auto cube = static_cast<uint8_t>((i - begin) / 2 + 1);
      for (size_t k = 0; k < kSides.size(); ++k) {
        const int r = Reach(kSides[k], offset);
        if (r > reach[k]) {
          reach[k] = r;
          leader[k] = cube;
        }
      }
    }
    leaders_.insert(leaders_.end(), leader.begin(), leader.end());
  }

  // The frames that show the new shape `id` in the same cells are f composed with each of its
  // symmetries; each frame stands for the least of its kind.
  void AddCanonicalFrames(uint32_t id) {
    const PackedTurns& turns = Turns();
    const size_t begin = starts_[id], end = End(id);
    offsets_.clear();
    for (size_t i = begin; i < end; i += 2) offsets_.push_back(Unpacked(data_[i + 1]));
    // A symmetry turns every cube onto itself, and a turn other than none keeps only the cells
    // on its axis where they are: only a shape whose cubes stand on one line through the root
    // cube can have one.
    bool onOneLine = true;
    for (size_t k = 1; k < offsets_.size() && onOneLine; ++k) {
      const Cell a = offsets_[0], b = offsets_[k];
      onOneLine = a.y * b.z == a.z * b.y && a.z * b.x == a.x * b.z && a.x * b.y == a.y * b.x;
    }
    std::array<OrientationId, kOrientationCount> symmetries{};  // the identity first
    size_t count = 1;
    for (OrientationId r = 1; r < kOrientationCount && onOneLine; ++r) {
      bool same = true;
      for (size_t k = 0; k < offsets_.size() && same; ++k)
        same = turns.Apply(r, offsets_[k]) == data_[begin + 2 * k + 1];
      if (same) symmetries[count++] = r;
    }
    if (count == 1) {
      // Most shapes have no symmetry: each frame stands for itself.
      static constexpr auto kEach = [] {
        std::array<OrientationId, kOrientationCount> each{};
        for (size_t f = 0; f < each.size(); ++f) each[f] = static_cast<OrientationId>(f);
        return each;
      }();
      canonical_.insert(canonical_.end(), kEach.begin(), kEach.end());
      return;
    }
    for (OrientationId f = 0; f < kOrientationCount; ++f) {
      OrientationId least = f;
      for (size_t k = 1; k < count; ++k) least = std::min(least, Compose()(f, symmetries[k]));
      canonical_.push_back(least);
    }
  }

  bool SameAsScratch(uint32_t id) const {
    size_t begin = starts_[id];
    size_t end = End(id);
    if (end - begin != scratch_.size()) return false;
    for (size_t i = 0; i < scratch_.size(); ++i)
      if (data_[begin + i] != scratch_[i]) return false;
    return true;
  }

  uint32_t FindOrAddShape(uint64_t h, uint32_t next, bool& added) {
    if ((static_cast<size_t>(next) + 1) * 2 > slots_.size()) Grow();
    size_t mask = slots_.size() - 1;
    for (size_t i = Mix(h) & mask;; i = (i + 1) & mask) {
      uint32_t s = slots_[i];
      if (s == 0) {
        slots_[i] = next + 1;
        added = true;
        return next;
      }
      if (hashes_[s - 1] == h && s - 1 != next && SameAsScratch(s - 1)) {
        added = false;
        return s - 1;
      }
    }
  }
  void Grow() {
    std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
    size_t mask = slots_.size() - 1;
    for (uint32_t s : old) {
      if (s == 0) continue;
      size_t i = Mix(hashes_[s - 1]) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  // The tables above, looked up once: Unpack and FindSides run for every state expanded.
  const std::array<FrameAxes, kOrientationCount>& framesAxes_ = FramesAxes();
  const SideTable& storedSides_ = StoredSides();
  std::vector<uint32_t> data_;    // block, packed stored offset; shape after shape
  std::vector<uint32_t> starts_;  // where each shape begins in data_
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> slots_;
  std::vector<OrientationId> canonical_;  // per shape and frame: the frame it stands for
  // Per shape and side of its stored frame (kSides order): the outermost cube, 0 for the root
  // cube and k for cube k - 1; kNoLeader for a shape too big to say.
  std::vector<uint8_t> leaders_;
  std::vector<bool> together_;  // per shape: HangsTogether
  // Work space of Intern.
  std::vector<uint32_t> scratch_;
  std::vector<Cell> offsets_;
  std::vector<uint8_t> reached_;
  std::vector<size_t> flood_;
};

// A state as one number: the root cube's cell, the piece's shape and its frame.
struct StateKey {
  static bool Pack(Cell root, uint32_t shape, OrientationId frame, uint64_t& out) {
    if (!FitsCoord(root.x) || !FitsCoord(root.y) || !FitsCoord(root.z)) return false;
    auto u = [](int v) { return static_cast<uint64_t>(v + kCoordBias); };
    out = u(root.x) | u(root.y) << kCoordBits | u(root.z) << (2 * kCoordBits) |
          uint64_t{frame} << (3 * kCoordBits) | uint64_t{shape} << (3 * kCoordBits + 5);
    return true;
  }
  static void Unpack(uint64_t key, Cell& root, uint32_t& shape, OrientationId& frame) {
    constexpr uint64_t mask = (uint64_t{1} << kCoordBits) - 1;
    root = {static_cast<int>(key & mask) - kCoordBias,
            static_cast<int>((key >> kCoordBits) & mask) - kCoordBias,
            static_cast<int>((key >> (2 * kCoordBits)) & mask) - kCoordBias};
    frame = static_cast<OrientationId>((key >> (3 * kCoordBits)) & 31);
    shape = ShapeOf(key);
  }
  static uint32_t ShapeOf(uint64_t key) {
    return static_cast<uint32_t>(key >> (3 * kCoordBits + 5));
  }
};

class Search final : private Model::Visited {
 public:
  Search(const Model& model, const SolveOptions& options)
      : model_(model), options_(options), modelScratch_(model.NewScratch()) {
    if (options.maxSeconds > 0)
      deadline_ = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(options.maxSeconds));
  }

  SolveResult Run() {
    SolveResult result;
    uint32_t index = 0;
    const Piece start = model_.Start(modelScratch_);
    uint32_t shape;
    OrientationId frame;
    if (!shapes_.Intern(start, shape, frame) ||
        Add(Keyed(start.root, shape, frame), kNone, 0, index) == Added::Failed)
      return Finish(result);
    std::vector<uint32_t> current{index}, next;
    for (int depth = 0;; ++depth) {
      next.clear();
      bool haveRoll = false;
      uint32_t rollParent = 0;
      Swipe rollSwipe = Swipe::F;
      // `current` grows while it is walked when a refusal reaches a new state (see the top).
      size_t ahead = SIZE_MAX;  // the state of `current` expanded ahead of its turn
      for (size_t k = 0; k < current.size(); ++k) {
        const uint32_t i = current[k];
        const Expanded& e = expanded_[k & 1];
        if (ahead != k) Expand(i, !haveRoll, expanded_[k & 1]);
        // The next state is expanded before this one's successors are added: the visited
        // set's slots that they probe, fetched by the expansion, arrive in the meantime. (Should
        // a clearing roll turn up now, the next state made successors that go unused.)
        if (k + 1 < current.size()) {
          Expand(current[k + 1], !haveRoll, expanded_[(k + 1) & 1]);
          ahead = k + 1;
        }
        // The shapes of the states after it are scattered over tables far larger than the
        // caches: fetched two and three states ahead.
        if (k + 3 < current.size())
          shapes_.PrefetchEntries(StateKey::ShapeOf(keys_[current[k + 3]]));
        if (k + 2 < current.size()) shapes_.PrefetchCubes(StateKey::ShapeOf(keys_[current[k + 2]]));
        for (size_t n = 0; n < kSwipeOrder.size(); ++n) {
          const Swipe swipe = kSwipeOrder[n];
          const StepOutcome& o = e.swipes[n].outcome;
          if (!o.rolled) {
            if (o.cleared) return Solved(result, i, swipe, depth);
            if (e.swipes[n].changed) {
              Added a = AddSuccessor(e, n, i, index);
              if (a == Added::Failed) return Finish(result);
              if (a == Added::New) current.push_back(index);
            }
            continue;
          }
          if (haveRoll) continue;  // only cheaper clearing refusals can still win
          if (o.cleared) {
            haveRoll = true;
            rollParent = i;
            rollSwipe = swipe;
            continue;
          }
          Added a = AddSuccessor(e, n, i, index);
          if (a == Added::Failed) return Finish(result);
          if (a == Added::New) next.push_back(index);
        }
      }
      if (haveRoll) {
        // Refusals that clear from the states found before the clearing roll cost as much.
        for (size_t k = 0; k < next.size(); ++k) {
          const uint32_t j = next[k];
          Expanded& e = expanded_[0];
          Expand(j, false, e);
          for (size_t n = 0; n < kSwipeOrder.size(); ++n) {
            const StepOutcome& o = e.swipes[n].outcome;
            if (o.rolled) continue;
            if (o.cleared) return Solved(result, j, kSwipeOrder[n], depth + 1);
            if (e.swipes[n].changed) {
              Added a = AddSuccessor(e, n, j, index);
              if (a == Added::Failed) return Finish(result);
              if (a == Added::New) next.push_back(index);
            }
          }
        }
        return Solved(result, rollParent, rollSwipe, depth + 1);
      }
      if (next.empty()) {
        result.status = Solvability::Unsolvable;
        return Finish(result);
      }
      std::swap(current, next);
    }
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  enum class Added { Known, New, Failed };

  // A successor as the visited set knows it.
  struct Successor {
    uint64_t key = 0;
    uint64_t hash = 0;
    bool keyed = false;  // key and hash are set; false: none to add, or it cannot be stored
    bool held = false;   // a state already known
  };

  static Successor Keyed(Cell root, uint32_t shape, OrientationId frame) {
    Successor s;
    if (StateKey::Pack(root, shape, frame, s.key)) {
      s.keyed = true;
      s.hash = KeySet::Hash(s.key);
    }
    return s;
  }

  // What the four swipes of one state lead to.
  struct Expanded {
    std::array<Model::Expansion, 4> swipes;
    std::array<Successor, 4> successors;
  };

  // Loads state `index` and works out what its four swipes lead to, with the successors' shapes
  // (of the rolls only when `rolls`: the search may have stopped making them).
  void Expand(uint32_t index, bool rolls, Expanded& into) {
    Cell root;
    uint32_t shape;
    OrientationId frame;
    StateKey::Unpack(keys_[index], root, shape, frame);
    if (!rolls && shapes_.FindSides(shape, frame, root, sides_) &&
        !model_.RefusalMayCount(sides_, shapes_.CubeCount(shape))) {
      // Without rolls only a refusal that clears or changes the piece could matter.
      into.swipes.fill({});
      into.successors.fill({});
      return;
    }
    shapes_.Unpack(shape, frame, root, piece_);
    expandingShape_ = shape;
    expandingFrame_ = frame;
    parentKey_ = parents_[index] == kNone ? 0 : keys_[parents_[index]];
    const bool known = shapes_.FindSides(shape, frame, piece_, sides_);
    model_.ExpandRolls(modelScratch_, piece_, known ? &sides_ : nullptr,
                       shapes_.HangsTogether(shape), *this, rolls, into.swipes, outs_, rolls_);
    for (size_t n = 0; n < kSwipeOrder.size(); ++n) {
      const Model::Expansion& e = into.swipes[n];
      Successor& next = into.successors[n];
      next = {};
      const bool wanted = e.outcome.rolled ? rolls && !e.outcome.cleared : e.changed;
      if (!wanted) continue;
      if (e.outcome.rolled && rolls_[n].held) {
        next.held = true;
      } else if (e.outcome.rolled && !rolls_[n].joined) {
        next = landed_[n];  // keyed, and its slot fetched, when the roll landed
      } else {
        const Piece& p = outs_[n];
        if (p.cubes.size() != piece_.cubes.size()) {
          uint32_t grown;
          OrientationId grownFrame;
          // A roll's walk runs over the cells the cubes rest in and joins only cubes next to
          // the ones it reaches: a piece that hung together still does.
          const bool together = e.outcome.rolled && shapes_.HangsTogether(shape);
          if (shapes_.Intern(p, grown, grownFrame, together))
            next = Keyed(p.root, grown, grownFrame);
        } else {
          next = Keyed(p.root, shape, frame);  // a refusal that moved the piece without turning it
        }
        // The visited set is far larger than the caches: the slots of the successors are
        // fetched together rather than one miss after another.
        if (next.keyed) known_.Prefetch(next.hash);
      }
    }
  }

  // Cubes only ever join: a roll that joins none keeps the shape and turns its frame.
  void Landed(size_t i, Cell root) override {
    const OrientationId frame = Rolled(expandingFrame_, kSwipeOrder[i]);
    landed_[i] = Keyed(root, expandingShape_, shapes_.Canonical(expandingShape_, frame));
    // Most rolls onto a held state roll back to the state this one was found from.
    landed_[i].held = landed_[i].keyed && landed_[i].key == parentKey_;
    if (landed_[i].keyed && !landed_[i].held) known_.Prefetch(landed_[i].hash);
  }
  bool Holds(size_t i) override {
    return landed_[i].held ||
           (landed_[i].keyed && known_.Contains(landed_[i].key, landed_[i].hash));
  }

  // Adds successor `n` of the expanded state `parent`; `index` names it either way.
  Added AddSuccessor(const Expanded& e, size_t n, uint32_t parent, uint32_t& index) {
    const Successor& s = e.successors[n];
    if (s.held) return Added::Known;
    return Add(s, parent, static_cast<uint8_t>(kSwipeOrder[n]), index);
  }

  // Adds a state unless it is known; `index` names it either way. Failed: the search has to
  // give up (the bound is reached, or the piece does not fit a key).
  Added Add(const Successor& s, uint32_t parent, uint8_t swipe, uint32_t& index) {
    if (!s.keyed) return Added::Failed;
    if (static_cast<int64_t>(keys_.size()) >= options_.maxStates || OutOfTime())
      return known_.Contains(s.key, s.hash) ? Added::Known : Added::Failed;
    if (!known_.Insert(s.key, s.hash)) return Added::Known;
    index = static_cast<uint32_t>(keys_.size());
    keys_.push_back(s.key);
    parents_.push_back(parent);
    swipes_.push_back(swipe);
    return Added::New;
  }

  // Whether the time budget is spent; the clock is read once every few thousand new states.
  bool OutOfTime() {
    if (!deadline_ || (keys_.size() & 4095) != 0) return outOfTime_;
    if (!outOfTime_) outOfTime_ = std::chrono::steady_clock::now() >= *deadline_;
    return outOfTime_;
  }

  SolveResult& Solved(SolveResult& result, uint32_t last, Swipe swipe, int moves) {
    result.status = Solvability::Solvable;
    result.moves = moves;
    std::string reversed(1, LetterOf(swipe));
    for (uint32_t i = last; parents_[i] != kNone; i = parents_[i])
      reversed.push_back(LetterOf(static_cast<Swipe>(swipes_[i])));
    result.solution.assign(reversed.rbegin(), reversed.rend());
    return Finish(result);
  }

  SolveResult& Finish(SolveResult& result) {
    result.states = static_cast<int64_t>(keys_.size());
    result.bytes = keys_.capacity() * sizeof(uint64_t) + parents_.capacity() * sizeof(uint32_t) +
                   swipes_.capacity() + known_.Bytes() + shapes_.Bytes();
    return result;
  }

  const Model& model_;
  SolveOptions options_;
  Model::Scratch modelScratch_;
  std::vector<uint64_t> keys_;     // states in the order they were found
  std::vector<uint32_t> parents_;  // the state each was first reached from
  std::vector<uint8_t> swipes_;    // and by which swipe
  KeySet known_;
  ShapeTable shapes_;
  Piece piece_;  // the state being expanded
  uint32_t expandingShape_ = 0;
  OrientationId expandingFrame_ = 0;
  uint64_t parentKey_ = 0;               // of the state it was found from (keys are never 0)
  std::array<Successor, 4> landed_;      // where the rolls that passed their checks lead
  Model::Sides sides_;                   // of the state being expanded
  std::array<Expanded, 2> expanded_;     // the state being walked and the next one
  std::array<Piece, 4> outs_;            // successors that the model stored whole
  std::array<Model::RollEnd, 4> rolls_;  // where the others' root cubes went
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool outOfTime_ = false;
};

}  // namespace

SolveResult Solve(const Model& model, const SolveOptions& options) {
  Search search(model, options);
  return search.Run();
}

}  // namespace qt::puzzle
