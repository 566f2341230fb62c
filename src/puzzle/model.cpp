#include "puzzle/model.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <span>

namespace qt::puzzle {
namespace {

constexpr Cell kForward = OutwardOf(Side::Forward), kBack = OutwardOf(Side::Back);
constexpr Cell kRight = OutwardOf(Side::Right), kLeft = OutwardOf(Side::Left);
constexpr Cell kUp = OutwardOf(Side::Top), kDown = OutwardOf(Side::Bottom);

constexpr int kAnyKind = BoardIndex::kAnyKind;
constexpr int kNoBlock = BoardIndex::kNoBlock;

// The default rounding mode sends halves to the even neighbour.
double RoundHalfEven(double v) { return std::nearbyint(v); }

// The pivot's angle, in degrees, in the last frame before a refused move's two 10-degree turns
// have both finished: the frame whose end the blocks stored when the goal test reads them.
// Mirrors the tween timeline: positions summed in double from the frame's float time, an
// out-quadratic ease evaluated in float, the second turn starting where the first ended.
double LeanBeforeEnd(double moveSpeed, double fps) {
  const float dt = 1.0f / static_cast<float>(fps);
  const double half = static_cast<double>(static_cast<float>(moveSpeed));
  if (!(dt > 0) || !(half > 0)) return 0;
  auto eased = [](double t) {
    float linear = static_cast<float>(t);
    return static_cast<double>(1 - (1 - linear) * (1 - linear));
  };
  double position = 0, angle = 0;
  for (int frame = 0; frame < 1000000; ++frame) {
    position += static_cast<double>(dt);
    if (position >= 2 * half) return angle;
    angle =
        position < half ? 10 * eased(position / half) : 10 * (1 - eased((position - half) / half));
  }
  return 0;
}

// Whether a search's look-ups for a piece's rolls are made together, before any roll is worked
// out. Where the processor can be asked to fetch the visited set's slots ahead (Landed), each
// look-up finds its slot in the cache and is best made just before its roll. WebAssembly has no
// such request: there a look-up that misses the cache holds up the work after it, and look-ups
// made one after another, each behind the work of a roll, would wait in turn; made together,
// they wait as one.
#ifdef __wasm__
constexpr bool kLookUpsTogether = true;
#else
constexpr bool kLookUpsTogether = false;
#endif

// Marks are current when they equal the stamp; a stamp that wraps round clears them first.
void NextStamp(uint32_t& stamp, std::vector<uint32_t>& marks) {
  if (++stamp == 0) {
    std::fill(marks.begin(), marks.end(), 0);
    stamp = 1;
  }
}

// Moves `best` on to `p` on every side where `p` stands strictly further out: ties stay with
// the cube that was there first.
template <size_t N>
void Extend(SideArray<Cell, N>& best, Cell p) {
  ForEachSide<N>([&](auto side) {
    constexpr Side kSide = decltype(side)::value;
    if (Reach<kSide>(p) > Reach<kSide>(best[kSide])) best[kSide] = p;
  });
}

// The same race over many cells: each side keeps how far out its leader stands and where that
// cell is, as plain numbers and pointers, so that the comparisons compile to conditional moves
// rather than branches the processor guesses wrong (which cube leads is data).
template <size_t N>
class SideRace {
 public:
  explicit SideRace(const Cell& first) {
    ForEachSide<N>([&](auto side) {
      constexpr Side kSide = decltype(side)::value;
      reach_[Index(kSide)] = Reach<kSide>(first);
      leader_[Index(kSide)] = &first;
    });
  }
  // `p` takes part only when `entered`: also without a branch.
  void Enter(const Cell& p, bool entered = true) {
    ForEachSide<N>([&](auto side) {
      constexpr Side kSide = decltype(side)::value;
      const int r = Reach<kSide>(p);
      const bool further = entered && r > reach_[Index(kSide)];
      reach_[Index(kSide)] = further ? r : reach_[Index(kSide)];
      leader_[Index(kSide)] = further ? &p : leader_[Index(kSide)];
    });
  }
  void Finish(SideArray<Cell, N>& out) const {
    ForEachSide<N>([&](auto side) {
      constexpr Side kSide = decltype(side)::value;
      out[kSide] = *leader_[Index(kSide)];
    });
  }

 private:
  static constexpr size_t Index(Side side) { return static_cast<size_t>(side); }
  std::array<int, N> reach_;
  std::array<const Cell*, N> leader_;
};

// Per side, the side whose outermost cube a roll turns into its place.
template <Swipe S>
constexpr SideArray<Side> kTurnedFrom = [] {
  SideArray<Side> from;
  for (Side to : kSides)
    for (Side side : kSides)
      if (QuarterTurn<S>(OutwardOf(side)) == OutwardOf(to)) from[to] = side;
  return from;
}();

// The controller's debug lines, word for word.
constexpr const char* kTaken = "ありますねぇ！";
constexpr const char* kNoFloor = "は下ないです";
constexpr const char* kRolled = "（block）ないです";
constexpr const char* kGoalTest = "<PlayerMove4>ゴール判定が呼ばれましたわ";
constexpr const char* kGoalFound = "<PlayerMove4>:ゴールしました";
constexpr const char* kNoKey = "<PlayerMove4>:鍵がありませんわよ～><";
constexpr const char* kGhost = "よばれた";

}  // namespace

// --- Building the board -------------------------------------------------------------------

Model::Model(const Stage& stage, ModelOptions options)
    : stage_(stage), board_(stage), wobbleLag_(LeanBeforeEnd(stage.moveSpeed, options.fps)) {
  if (wobbleLag_ > 0) {
    // A cube moves by at most 2 r sin(angle / 2) when the piece leans; below half a cell it
    // is still seen in its own cell.
    double chord = 2 * std::sin(wobbleLag_ * 3.14159265358979323846 / 360);
    leanRadius_ = 0.5 / chord;
  }
  // The piece stands on the board, so its cubes stay near the box; it reaches higher above it
  // than beside it.
  constexpr int kMargin = 4, kMarginUp = 12;
  memberBox_ = board_.Bounds().Grown({kMargin, kMargin, kMargin}, {kMargin, kMarginUp, kMargin});
  unionStartingIn_.assign(memberBox_.Count(), kNoBlock);
  for (int block = 0; block < BlockCount(); ++block) {
    const BoardIndex::Block& b = board_.At(block);
    if (b.kind != BlockKind::Union) continue;
    int32_t& first = unionStartingIn_[memberBox_.Index(b.cell)];
    first = first == kNoBlock ? block : kSeveralUnions;
  }
}

Model::Scratch::Scratch(const Model& model) {
  members.mark.assign(model.memberBox_.Count(), 0);
  members.head.reset(new int32_t[model.memberBox_.Count()]);
  const size_t blockCount = static_cast<size_t>(model.BlockCount());
  joinedMark.assign(blockCount, 0);
  leading.assign(blockCount, 0);
  members.next.assign(blockCount, -1);  // a member is a union cube of the board
  walkMark.assign(blockCount, 0);
  goalMark.assign(blockCount, 0);
}

Model::Scratch Model::NewScratch() const { return Scratch(*this); }

bool Model::Fits(const Scratch& s) const {
  return s.joinedMark.size() == static_cast<size_t>(BlockCount()) &&
         s.members.mark.size() == memberBox_.Count();
}

// --- Registry lookups ---------------------------------------------------------------------

inline int Model::RegistryFirst(const Scratch& s, const Cell& c, int kind) const {
  return board_.FirstStanding(c, kind, [&s](int cube) { return s.Joined(cube); });
}

int Model::MemberFirst(Scratch& s, const Cell& c, int kind, int best) const {
  auto consider = [&](int m) {
    int cube = s.blocks[static_cast<size_t>(m)];
    if (kind == kAnyKind || kind == static_cast<int>(BlockKind::Union)) {
      best = std::min(best, cube);
    } else if (int child = board_.At(cube).child;
               child >= 0 && static_cast<int>(board_.At(child).kind) == kind) {
      best = std::min(best, child);
    }
  };
  if (s.stored == &s.cells && s.outerValid) {
    // No cube stands beyond the piece's sides.
    bool beyond = false;
    ForEachSide([&](auto side) {
      constexpr Side kSide = decltype(side)::value;
      beyond = beyond || Reach<kSide>(c) > Reach<kSide>(s.outer[kSide]);
    });
    if (beyond) return best;
  }
  if (s.members.stale) IndexMembers(s);
  const Scratch::MemberGrid& members = s.members;
  if (size_t at; memberBox_.Find(c, at)) {
    if (members.mark[at] == members.stamp)
      for (int m = members.head[at]; m >= 0; m = members.next[static_cast<size_t>(m)]) consider(m);
  } else {
    const std::vector<Cell>& stored = *s.stored;
    for (int m : members.outside)
      if (stored[static_cast<size_t>(m)] == c) consider(m);
  }
  return best;
}

int Model::Lookup(Scratch& s, Cell c, int kind) const {
  int best = MemberFirst(s, c, kind, RegistryFirst(s, c, kind));
  return best == kNoBlock ? -1 : best;
}

inline int Model::UnionAt(Scratch& s, Cell c) const {
  const int unionKind = static_cast<int>(BlockKind::Union);
  size_t at;
  if (!memberBox_.Find(c, at)) return Lookup(s, c, unionKind);
  // The board's half and the piece's half of the lookup on one index of the cell.
  int best = unionStartingIn_[at];
  if (best == kSeveralUnions) {
    best = RegistryFirst(s, c, unionKind);
  } else if (best != kNoBlock && s.Joined(best)) {
    best = kNoBlock;
  }
  if (s.members.stale) IndexMembers(s);
  const Scratch::MemberGrid& members = s.members;
  if (members.mark[at] == members.stamp)
    for (int m = members.head[at]; m >= 0; m = members.next[static_cast<size_t>(m)])
      best = std::min(best, s.blocks[static_cast<size_t>(m)]);
  return best == kNoBlock ? -1 : best;
}

inline bool Model::Has(Scratch& s, Cell c, int kind) const {
  return RegistryFirst(s, c, kind) != kNoBlock || MemberFirst(s, c, kind, kNoBlock) != kNoBlock;
}

void Model::AddMember(Scratch& s, int member, Cell c) const {
  Scratch::MemberGrid& members = s.members;
  assert(static_cast<size_t>(member) < members.next.size());
  size_t at;
  if (!memberBox_.Find(c, at)) {
    members.outside.push_back(member);
    return;
  }
  if (members.mark[at] != members.stamp) {
    members.mark[at] = members.stamp;
    members.head[at] = -1;
  }
  members.next[static_cast<size_t>(member)] = members.head[at];
  members.head[at] = member;
}

inline bool Model::Taken(Scratch& s, Cell c) const {
  // The registry never answers with a joined union cube, the only block that leaves its cell
  // free; the piece's cubes are all joined union cubes: the cell is taken when the registry's
  // block comes first.
  const int first = RegistryFirst(s, c, kAnyKind);
  return first != kNoBlock && MemberFirst(s, c, kAnyKind, first) == first;
}

// --- The piece's geometry -----------------------------------------------------------------

void Model::FindOutermost(Scratch& s) const {
  SideRace<6> race(s.root);
  for (const Cell& p : s.cells) race.Enter(p);
  race.Finish(s.outer);
  s.outerValid = true;
}

void Model::FindOutermostFooting(Scratch& s) const {
  // The first footing cube starts the race with its stored cell; a tie with the root cube goes
  // to that cube.
  const std::vector<Cell>& cells = s.cells;
  size_t first = 0;
  while (first < cells.size() && cells[first].y != 0) ++first;
  const Cell* start = first < cells.size() ? &(*s.stored)[first] : &s.root;
  SideRace<4> race(*start);
  if (s.root.y == 0) race.Enter(s.root);
  for (size_t m = first + 1; m < cells.size(); ++m) race.Enter(cells[m], cells[m].y == 0);
  race.Finish(s.footing);
  s.footingValid = true;
}

// --- The move checks ----------------------------------------------------------------------

bool Model::MoveCheck(Scratch& s, Swipe swipe) const {
  return WithSwipe(swipe, [&](auto c) { return MoveCheckTowards<decltype(c)::value>(s); });
}

template <Swipe S>
bool Model::MoveCheckTowards(Scratch& s) const {
  constexpr Side side = SideOf(S);
  constexpr bool alongX = S == Swipe::R || S == Swipe::L;
  constexpr int sign = S == Swipe::F || S == Swipe::R ? 1 : -1;
  // Coordinates along the swipe are picked by value, not by member pointer: cells built
  // through one stay in memory and are slow to read back whole.
  auto along = [](Cell c) { return alongX ? c.x : c.z; };
  auto shifted = [](Cell c, int by) {
    return alongX ? Cell{c.x + by, c.y, c.z} : Cell{c.x, c.y, c.z + by};
  };

  const Cell outermost = Outermost(s, side);
  const int front = along(outermost);
  const std::vector<Cell>& cells = s.cells;
  // The cubes of the leading layer. Written without a branch on each cube, which the processor
  // could not guess; the scratch has room for every union cube of the board.
  auto findLeading = [&] {
    int* const lead = s.leading.data();
    size_t count = 0;
    for (size_t m = 0, n = cells.size(); m < n; ++m) {
      lead[count] = static_cast<int>(m);
      count += along(cells[m]) == front ? 1 : 0;
    }
    return std::span<const int>(lead, count);
  };
  // How far the outermost cube stands beyond the outermost footing cube, measured outwards.
  const int k = std::max(0, Reach<side>(outermost) - Reach<side>(OutermostFooting(s, side)));
  const int top = Outermost(s, Side::Top).y;
  const int d = k == 0 ? 1 : 0;
  const Cell q = s.root;

  auto landing = [&](Cell p) { return shifted({p.x, 0, p.z}, sign * (p.y + d)); };
  const int supportAt = front + sign * (top + d);
  auto support = [supportAt](Cell p) {
    return alongX ? Cell{supportAt, -1, p.z} : Cell{p.x, -1, supportAt};
  };
  const Cell rootSupport = shifted({q.x, -1, q.z}, sign * (q.y + 1));
  // Without a trace only the answer is wanted: every test has to pass, whatever the order.
  if (!s.trace) {
    // The root cube's landing cell first: the leading layer is found only when it is free.
    if (Taken(s, landing(q))) return false;
    const std::span<const int> leading = findLeading();
    if (leading.empty()) return Has(s, rootSupport, kAnyKind);
    for (int m : leading) {
      const Cell p = cells[static_cast<size_t>(m)];
      if (Taken(s, landing(p)) || !Has(s, support(p), kAnyKind)) return false;
    }
    // And the root cube's own floor, when it stands on the leading layer too.
    return along((*s.stored)[static_cast<size_t>(leading.front())]) != along(q) ||
           Has(s, rootSupport, kAnyKind);
  }

  // With one, the tests run in the controller's order, each failed one writing its line.
  const std::span<const int> leading = findLeading();
  bool result = true;
  // A missing floor cell also gets a marker.
  auto unsupported = [&](Cell c) {
    if (Has(s, c, kAnyKind)) return false;
    s.trace->markers.push_back(c);
    s.Log(kNoFloor);
    return true;
  };
  auto taken = [&](Cell c) {
    if (!Taken(s, c)) return false;
    s.Log(kTaken);
    return true;
  };

  if (leading.empty()) {
    if (side == Side::Forward) {
      if (taken(landing(q))) result = false;
      if (unsupported(rootSupport)) return false;
      return result;
    }
    if (unsupported(rootSupport)) result = false;
    if (taken(landing(q))) return false;
    return result;
  }

  // The root's landing cell is tested (and its line written) once per leading cube; the
  // answer is the same each time.
  const bool rootLandingTaken = Taken(s, landing(q));
  for (int m : leading) {
    Cell p = s.cells[static_cast<size_t>(m)];
    if (side == Side::Right) {
      if (taken(landing(p))) result = false;
      if (unsupported(support(p))) result = false;
    } else {
      if (unsupported(support(p))) result = false;
      if (taken(landing(p))) result = false;
    }
    if (rootLandingTaken) {
      s.Log(kTaken);
      result = false;
    }
  }

  // The root cube stands on the leading layer as well: its own floor must be there.
  if (along((*s.stored)[static_cast<size_t>(leading.front())]) == along(q) &&
      unsupported(rootSupport))
    return false;
  return result;
}

// --- Rolling and leaning ------------------------------------------------------------------

void Model::RollPiece(Scratch& s, Swipe swipe, const Cell* rolledRoot) const {
  WithSwipe(swipe,
            [&](auto constant) { RollPieceTowards<decltype(constant)::value>(s, rolledRoot); });
  s.footingValid = false;
  s.orientation = Rolled(s.orientation, swipe);
}

template <Swipe S>
Cell Model::RollShift(Scratch& s) const {
  constexpr Side kSide = SideOf(S);
  constexpr Cell dir = DirectionOf(S);
  const Cell b = OutermostFooting(s, kSide);
  const int beyond = Reach<kSide>(Outermost(s, kSide)) - Reach<kSide>(b);
  const int k = beyond > 0 ? beyond : 0;  // the overhang
  const int extra = k > 0 ? k - 1 : 0;
  // Pivot start and end in half cells: the bottom edge of the footing cell on the leading
  // side, then lifted by the overhang and carried k - 1 cells further.
  const Cell start2{2 * b.x + dir.x, 2 * b.y - 1, 2 * b.z + dir.z};
  const Cell end2{2 * b.x + dir.x * (1 + 2 * extra), k > 0 ? 2 * k - 1 : -1,
                  2 * b.z + dir.z * (1 + 2 * extra)};
  // The turn is exact in half cells, so the roll is the turn plus a whole-cell offset.
  const Cell turnedStart = QuarterTurn<S>(start2);
  return {(end2.x - turnedStart.x) / 2, (end2.y - turnedStart.y) / 2, (end2.z - turnedStart.z) / 2};
}

template <Swipe S>
void Model::RollPieceTowards(Scratch& s, const Cell* rolledRoot) const {
  // The root cube turns about the origin and shifts with the rest.
  const Cell offset = rolledRoot ? *rolledRoot - QuarterTurn<S>(s.root) : RollShift<S>(s);
  assert(offset == RollShift<S>(s) && "the rolled root given is where the roll takes it");
  auto move = [&offset](Cell p) { return QuarterTurn<S>(p) + offset; };
  s.root = move(s.root);
  for (Cell& c : s.cells) c = move(c);
  if (!s.outerValid) return;
  // Each side's outermost cube is the one of the side that turns into it: the turn keeps
  // which cubes tie, and ties go the same way on every side.
  const Sides before = s.outer;
  ForEachSide([&](auto to) { s.outer[to] = move(before[kTurnedFrom<S>[to]]); });
}

Cell Model::RolledRoot(Scratch& s, Swipe swipe, bool& goalNear) const {
  return WithSwipe(swipe, [&](auto constant) {
    constexpr Swipe S = decltype(constant)::value;
    const Cell offset = RollShift<S>(s);
    auto move = [&offset](Cell p) { return QuarterTurn<S>(p) + offset; };
    const int top = move(Outermost(s, kTurnedFrom<S>[Side::Top])).y;
    goalNear = GoalWithinReach(top, move(Outermost(s, kTurnedFrom<S>[Side::Forward])).z);
    return move(s.root);
  });
}

bool Model::MayLean(Scratch& s) const {
  Outermost(s, Side::Top);
  return MayLean(s.outer, s.cells.size());
}

bool Model::MayLean(const Sides& o, size_t cubes) const {
  // Lean moves the joined cubes only: with none, nothing leans.
  if (wobbleLag_ == 0 || cubes == 0) return false;
  // A bound on every cube's distance from the pivot of any swipe: the pivot lies on an edge of
  // the piece's box, half a cell out, so no cube is farther from it along an axis than the box
  // is long plus that half.
  const double w = o[Side::Right].x - o[Side::Left].x + 0.5;
  const double h = o[Side::Top].y - o[Side::Bottom].y + 0.5;
  const double d = o[Side::Forward].z - o[Side::Back].z + 0.5;
  return w * w + h * h + d * d >= leanRadius_ * leanRadius_;
}

bool Model::Lean(Scratch& s, Swipe swipe) const {
  if (!MayLean(s)) return false;
  const Cell edge = Outermost(s, SideOf(swipe));
  const Cell dir = DirectionOf(swipe);
  const double px = edge.x + 0.5 * dir.x, pz = edge.z + 0.5 * dir.z;
  const double py = Outermost(s, Side::Bottom).y - 0.5;
  double farthest = 0;
  for (Cell c : s.cells) {
    double dx = c.x - px, dy = c.y - py, dz = c.z - pz;
    farthest = std::max(farthest, dx * dx + dy * dy + dz * dz);
  }
  if (farthest < leanRadius_ * leanRadius_) return false;
  std::vector<Cell>& lean = s.lean;
  lean = s.cells;
  const double radians = wobbleLag_ * 3.14159265358979323846 / 180;
  const double c = std::cos(radians), sn = std::sin(radians);
  for (Cell& cell : lean) {
    double x = cell.x - px, y = cell.y - py, z = cell.z - pz;
    double nx = x, ny = y, nz = z;
    // The same sense as the roll (a quarter turn is this with cosine 0 and sine 1): the top
    // leans towards the swipe.
    switch (swipe) {
      case Swipe::F:
        ny = y * c - z * sn;
        nz = y * sn + z * c;
        break;
      case Swipe::B:
        ny = y * c + z * sn;
        nz = -y * sn + z * c;
        break;
      case Swipe::R:
        nx = x * c + y * sn;
        ny = -x * sn + y * c;
        break;
      case Swipe::L:
        nx = x * c - y * sn;
        ny = x * sn + y * c;
        break;
    }
    cell = {static_cast<int>(RoundHalfEven(px + nx)), static_cast<int>(RoundHalfEven(py + ny)),
            static_cast<int>(RoundHalfEven(pz + nz))};
  }
  return lean != s.cells;
}

// --- The goal and key tests ---------------------------------------------------------------

void Model::GoalSearch(Scratch& s, Cell v) const {
  int cube = Lookup(s, v, static_cast<int>(BlockKind::Union));
  if (cube < 0 && v != s.root) return;
  if (cube >= 0) {
    uint32_t& mark = s.goalMark[static_cast<size_t>(cube)];
    if (mark == s.goalStamp) return;
    mark = s.goalStamp;
  }
  if (board_.HasFixed(v + kForward, BlockKind::Goal)) {
    s.goalHan = true;
    s.Log(kGoalFound);
    return;
  }
  GoalSearch(s, v + kLeft);
  GoalSearch(s, v + kRight);
}

bool Model::IsGoal(Scratch& s, StepOutcome& outcome) const {
  s.Log(kGoalTest);
  s.goalHan = false;
  NextStamp(s.goalStamp, s.goalMark);
  // The own column, the top layer, the front row.
  const Cell a{s.root.x, Outermost(s, Side::Top).y, Outermost(s, Side::Forward).z};
  if (!GoalWithinReach(a.y, a.z)) return false;
  for (Cell start : {a, a - kForward, a + kLeft, a + kRight}) {
    GoalSearch(s, start);
    if (s.goalHan) break;
  }
  if (!s.goalHan) return false;
  outcome.goalFound = true;
  if (stage_.needsKey) {
    const int key = static_cast<int>(BlockKind::Key);
    bool carried = false;
    for (Cell c : s.cells) carried = carried || Has(s, c, key);
    bool facing = false;
    for (Cell c : s.cells)
      if (Has(s, c, key) && board_.HasFixed(c + kForward, BlockKind::keyhole)) {
        facing = true;
        break;
      }
    if (!(carried && facing)) {
      s.Log(kNoKey);
      outcome.keyRefused = true;
      s.goalHan = false;
      return false;
    }
  }
  outcome.cleared = true;
  return true;
}

// --- The union walk -----------------------------------------------------------------------

void Model::Join(Scratch& s, int block, Cell cell) const {
  assert(!s.Joined(block));
  s.blocks.push_back(block);
  s.cells.push_back(cell);
  // A loose cube stores its own cell, whatever the piece's cubes store.
  if (s.stored == &s.lean) s.lean.push_back(cell);
  if (!s.members.stale) AddMember(s, static_cast<int>(s.blocks.size()) - 1, cell);
  // The cube joins last, so it takes a side only by standing strictly beyond it.
  if (s.outerValid) Extend(s.outer, cell);
  s.footingValid = false;
  s.joinedMark[static_cast<size_t>(block)] = s.joinedStamp;
}

int Model::LooseUnionsNear(const Scratch& s, int& lone) const {
  // A cube joins only next to the root cell or next to a cube the walk visits, which are the
  // piece's own until one joins: with no loose union cube next to any of them, nothing will.
  lone = -1;
  auto second = [&](int cube) {
    if (s.Joined(cube) || cube == lone) return false;
    if (lone >= 0) return true;
    lone = cube;
    return false;
  };
  if (board_.AnyUnionNear(s.root, second)) return 2;
  for (Cell c : *s.stored)
    if (board_.AnyUnionNear(c, second)) return 2;
  return lone >= 0 ? 1 : 0;
}

bool Model::JoinsAlone(const Scratch& s, int lone) const {
  // The walk then visits every cube of the piece, and meets no loose union cube but `lone`
  // before it reaches `lone`, next to one of them; after it, it finds nothing new. (The walk's
  // own line for a ghost that joins is written with a trace only: with one, the walk runs.)
  if (!s.together || s.trace || s.stored != &s.cells || !board_.AloneNear(lone)) return false;
  const Cell c = board_.At(lone).cell;
  if (c == s.root) return false;
  for (const Cell& p : s.cells)
    if (p == c) return false;
  return true;
}

template <Swipe S>
bool Model::RollCanJoin(const Scratch& s, const Piece& in, Cell rolledRoot) const {
  auto joined = [&s](int cube) { return s.Joined(cube); };
  if (board_.NearLooseUnion(rolledRoot, joined)) return true;
  const Cell offset = rolledRoot - QuarterTurn<S>(in.root);
  for (const JoinedCube& c : in.cubes)
    if (board_.NearLooseUnion(QuarterTurn<S>(c.cell) + offset, joined)) return true;
  return false;
}

void Model::UnionWalk(Scratch& s) const {
  int lone;
  const int near = LooseUnionsNear(s, lone);
  if (near == 0) return;
  if (near == 1 && JoinsAlone(s, lone)) {
    Join(s, lone, board_.At(lone).cell);
    return;
  }
  // Depth first from the six neighbours of the root cell, as the recursive walk goes: a cell is
  // tested when it is taken off the stack, after the whole walk from the cells before it.
  // The union cube a cell shows stays the same through the walk (a cube that joins is found in
  // the cell it joined from), and a visited cube stays visited: a cell with no cube, or with a
  // visited one, would be popped to no effect, so it is never pushed.
  NextStamp(s.walkStamp, s.walkMark);
  std::vector<Scratch::WalkStep>& stack = s.stack;
  stack.clear();
  auto push = [&](Cell v) {
    const int cube = UnionAt(s, v);
    if (cube >= 0 && s.walkMark[static_cast<size_t>(cube)] != s.walkStamp)
      stack.push_back({v, cube});
  };
  for (Cell d : {kDown, kUp, kLeft, kRight, kBack, kForward}) push(s.root + d);
  while (!stack.empty()) {
    const Scratch::WalkStep step = stack.back();
    stack.pop_back();
    uint32_t& mark = s.walkMark[static_cast<size_t>(step.cube)];
    if (mark == s.walkStamp) continue;
    if (!s.Joined(step.cube)) {
      // A ghost registered in the cell starts its fade, which logs once.
      if (s.trace && Has(s, step.cell, static_cast<int>(BlockKind::Ghost))) s.Log(kGhost);
      Join(s, step.cube, step.cell);
    }
    mark = s.walkStamp;
    for (Cell d : {kForward, kBack, kUp, kDown, kRight, kLeft}) push(step.cell + d);
  }
}

// --- Steps --------------------------------------------------------------------------------

void Model::See(Scratch& s, const std::vector<Cell>& stored) const {
  s.stored = &stored;
  // Indexed when first needed: many moves are decided by the sides and the board alone.
  s.members.stale = true;
  s.footingValid = false;  // it starts from a stored cell
}

void Model::IndexMembers(Scratch& s) const {
  const std::vector<Cell>& stored = *s.stored;
  Scratch::MemberGrid& members = s.members;
  NextStamp(members.stamp, members.mark);
  members.outside.clear();
  members.stale = false;
  for (size_t m = 0; m < stored.size(); ++m) AddMember(s, static_cast<int>(m), stored[m]);
}

void Model::Load(Scratch& s, const Piece& in) const {
  assert(Fits(s));
  NextStamp(s.joinedStamp, s.joinedMark);
  s.outerValid = s.footingValid = false;
  s.together = false;
  s.root = in.root;
  s.orientation = in.orientation;
  // Sized once and written in place: a load runs for every state a search expands.
  const size_t count = in.cubes.size();
  s.blocks.resize(count);
  s.cells.resize(count);
  for (size_t m = 0; m < count; ++m) {
    const JoinedCube& c = in.cubes[m];
    assert(c.block >= 0 && c.block < BlockCount());
    s.blocks[m] = c.block;
    s.cells[m] = c.cell;
    s.joinedMark[static_cast<size_t>(c.block)] = s.joinedStamp;
  }
  See(s, s.cells);
}

void Model::Store(const Scratch& s, Piece& out) const {
  out.root = s.root;
  out.orientation = s.orientation;
  out.cubes.resize(s.blocks.size());
  for (size_t i = 0; i < s.blocks.size(); ++i) out.cubes[i] = {s.blocks[i], s.cells[i]};
}

Piece Model::Start(Scratch& s, Trace* trace) const {
  Load(s, Piece{stage_.root, 0, {}});
  s.trace = trace;
  UnionWalk(s);
  s.trace = nullptr;
  Piece out;
  Store(s, out);
  return out;
}

bool Model::Roll(Scratch& s, Swipe swipe, StepOutcome& outcome) const {
  if (!MoveCheck(s, swipe)) return false;
  RollChecked(s, swipe, outcome);
  return true;
}

void Model::RollChecked(Scratch& s, Swipe swipe, StepOutcome& outcome, bool goalNear,
                        const Cell* rolledRoot) const {
  outcome.rolled = true;
  s.Log(kRolled);
  RollPiece(s, swipe, rolledRoot);
  See(s, s.cells);
  // The settle runs a frame after the roll's last turn, and the next idle frame a frame later:
  // both see the blocks stored where they landed. Cubes the landing touched join in that idle
  // frame, after the goal test.
  assert(goalNear ||
         (!s.trace && !GoalWithinReach(Outermost(s, Side::Top).y, s.outer[Side::Forward].z)));
  if (!(goalNear && IsGoal(s, outcome))) UnionWalk(s);
}

void Model::Wobble(Scratch& s, bool leaning, bool settle, StepOutcome& outcome) const {
  // The wobble settles in the frame of its last turn. The cubes that travel with the piece
  // store their cells after the controller has run, so the goal test and the walk of the first
  // idle frame both see them where they stood a frame earlier, still leaning; from the next
  // idle frame on they are seen where they rest. A walk over the leaning cells may join a cube
  // that the resting piece does not touch.
  if (leaning) {
    See(s, s.lean);
    s.together = false;
  }
  if (!IsGoal(s, outcome)) {
    UnionWalk(s);
    if (leaning) See(s, s.cells);
    if (settle && leaning) UnionWalk(s);
  }
  if (leaning) See(s, s.cells);
}

StepOutcome Model::Step(Scratch& s, const Piece& in, Swipe swipe, Piece& out, Trace* trace,
                        bool settle) const {
  assert(&in != &out);
  Load(s, in);
  s.trace = trace;
  StepOutcome outcome;
  if (!Roll(s, swipe, outcome)) Wobble(s, Lean(s, swipe), settle, outcome);
  s.trace = nullptr;
  Store(s, out);
  return outcome;
}

void Model::Expand(Scratch& s, const Piece& in, std::array<Expansion, 4>& result,
                   std::array<Piece, 4>& out) const {
  ExpandSwipes(s, in, nullptr, false, result, out, nullptr, nullptr, true);
}

void Model::ExpandRolls(Scratch& s, const Piece& in, const Sides* sides, bool together,
                        Visited& visited, bool rollsWanted, std::array<Expansion, 4>& result,
                        std::array<Piece, 4>& out, std::array<RollEnd, 4>& rolls) const {
  ExpandSwipes(s, in, sides, together, result, out, &rolls, &visited, rollsWanted);
}

void Model::ExpandSwipes(Scratch& s, const Piece& in, const Sides* sides, bool together,
                         std::array<Expansion, 4>& result, std::array<Piece, 4>& out,
                         std::array<RollEnd, 4>* rolls, Visited* visited, bool rollsWanted) const {
  assert(std::none_of(out.begin(), out.end(), [&in](const Piece& p) { return &p == &in; }));
  Load(s, in);
  s.together = together;
  if (sides) {
    s.outer = *sides;
    s.outerValid = true;
#ifndef NDEBUG
    FindOutermost(s);
    assert(s.outer == *sides && "the sides given are the piece's");
#endif
  }
  // Every swipe starts from the same piece: its sides and footing are found once.
  Outermost(s, Side::Top);
  OutermostFooting(s, Side::Forward);
  const Sides outer = s.outer;
  const Footing footing = s.footing;
  // The move checks read the piece and change nothing, so all four come first: a search can
  // start fetching the states the rolls lead to while the rest is worked out.
  std::array<bool, 4> passed{};
  std::array<Cell, 4> landed{};
  std::array<bool, 4> goalNear;  // unless a roll ahead of its walk says otherwise
  goalNear.fill(true);
  for (size_t i = 0; i < kSwipeOrder.size(); ++i) {
    passed[i] = MoveCheck(s, kSwipeOrder[i]);
    if (!passed[i] || !visited || !rollsWanted) continue;
    landed[i] = RolledRoot(s, kSwipeOrder[i], goalNear[i]);
    visited->Landed(i, landed[i]);
  }
  const bool mayLean = MayLean(s);
  bool loaded = true;
  bool restTested = false;
  StepOutcome rest;
  std::array<bool, 4> held{};  // the search holds the state the roll lands on (kLookUpsTogether)
  auto roll = [&](size_t i) {
    Expansion& e = result[i];
    e = {};
    e.changed = true;
    e.outcome.rolled = true;
    if (!rollsWanted) return;
    // With no goal within reach (known only to a search that passed `visited`), a roll onto a
    // held state clears nothing and its walk joins nothing. Most other rolls end where they
    // land, joining nothing too: that much is known without rolling the piece (or loading it
    // again for the next swipe).
    if (!goalNear[i]) {
      if (kLookUpsTogether ? held[i] : visited->Holds(i)) {
        (*rolls)[i] = {landed[i], false, true};
        return;
      }
      if (s.blocks.size() != in.cubes.size()) {
        Reload(s, in, outer, footing, together);  // the joined marks name an earlier roll's cubes
        loaded = true;
      }
      const bool canJoin = WithSwipe(kSwipeOrder[i], [&](auto c) {
        return RollCanJoin<decltype(c)::value>(s, in, landed[i]);
      });
      if (!canJoin) {
        (*rolls)[i] = {landed[i], false};
        return;
      }
    }
    if (!loaded) Reload(s, in, outer, footing, together);
    RollChecked(s, kSwipeOrder[i], e.outcome, goalNear[i], visited ? &landed[i] : nullptr);
    const bool joined = s.blocks.size() != in.cubes.size();
    if (rolls) (*rolls)[i] = {s.root, joined};
    if (!rolls || joined) Store(s, out[i]);
    loaded = false;
  };
  auto refuse = [&](size_t i) {
    Expansion& e = result[i];
    e = {};
    if (!loaded) Reload(s, in, outer, footing, together);
    loaded = true;
    if (!mayLean || !Lean(s, kSwipeOrder[i])) {
      // Every refusal that does not lean tests the goal on the same resting piece, and the
      // walk of its idle frame joins nothing that the walk before it did not.
      if (!restTested) {
        IsGoal(s, rest);
        restTested = true;
      }
      e.outcome = rest;
      return;
    }
    Wobble(s, true, true, e.outcome);
    // A wobble moves no cube for good: the piece changed only when its walks joined one.
    e.changed = s.blocks.size() != in.cubes.size();
    if (e.changed) Store(s, out[i]);
    loaded = false;
  };
  // Each swipe starts from the piece as loaded, so they may be taken in any order: the refusals
  // first, which gives the visited set's slots for the rolls more time to arrive.
  for (size_t i = 0; i < kSwipeOrder.size(); ++i)
    if (!passed[i]) refuse(i);
  if constexpr (kLookUpsTogether)
    for (size_t i = 0; i < kSwipeOrder.size(); ++i)
      held[i] = visited && passed[i] && rollsWanted && !goalNear[i] && visited->Holds(i);
  for (size_t i = 0; i < kSwipeOrder.size(); ++i)
    if (passed[i]) roll(i);
}

void Model::Reload(Scratch& s, const Piece& in, const Sides& outer, const Footing& footing,
                   bool together) const {
  if (s.blocks.size() != in.cubes.size()) {
    Load(s, in);
  } else {
    // Nothing joined since the load: the joined marks still name the piece's cubes.
    s.root = in.root;
    s.orientation = in.orientation;
    for (size_t m = 0; m < in.cubes.size(); ++m) s.cells[m] = in.cubes[m].cell;
    See(s, s.cells);
  }
  s.outer = outer;
  s.footing = footing;
  s.outerValid = s.footingValid = true;
  s.together = together;
}

bool Model::RefusalMayCount(const Sides& sides, size_t cubes) const {
  // A refusal that leans no cube out of its cell leaves the piece as it was and tests the goal
  // on the resting piece.
  return MayLean(sides, cubes) || GoalWithinReach(sides[Side::Top].y, sides[Side::Forward].z);
}

Piece Model::Start(Trace* trace) const {
  Scratch s = NewScratch();
  return Start(s, trace);
}

StepOutcome Model::Step(const Piece& in, Swipe swipe, Piece& out, Trace* trace, bool settle) const {
  Scratch s = NewScratch();
  return Step(s, in, swipe, out, trace, settle);
}

void Model::Expand(const Piece& in, std::array<Expansion, 4>& result,
                   std::array<Piece, 4>& out) const {
  Scratch s = NewScratch();
  Expand(s, in, result, out);
}

Replay Model::Run(std::string_view swipes) const {
  Scratch s = NewScratch();
  Replay r;
  r.par = stage_.par;
  r.piece = Start(s, &r.trace);
  int moves = 0;
  Piece next;
  for (size_t i = 0; i < swipes.size(); ++i) {
    if (r.cleared) break;
    Swipe swipe;
    const bool valid = SwipeOfLetter(swipes[i], swipe);
    assert(valid && "swipe letters are F, B, L and R");
    if (!valid) break;
    // After the last swipe only its first idle frame has run.
    StepOutcome o = Step(s, r.piece, swipe, next, &r.trace, i + 1 < swipes.size());
    std::swap(r.piece, next);
    ++r.swipesRun;
    if (o.rolled) ++moves;
    r.cleared = o.cleared;
  }
  r.goal = r.cleared;
  r.moves = std::min(moves, 999);
  return r;
}

}  // namespace qt::puzzle
