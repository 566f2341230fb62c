#include "puzzle/model.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qt::puzzle {
namespace {

constexpr Cell Add(Cell a, Cell b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Cell Sub(Cell a, Cell b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

constexpr Cell kForward{0, 0, 1}, kBack{0, 0, -1}, kRight{1, 0, 0}, kLeft{-1, 0, 0};
constexpr Cell kUp{0, 1, 0}, kDown{0, -1, 0};

Cell DirectionOf(Swipe swipe) {
  switch (swipe) {
    case Swipe::F:
      return kForward;
    case Swipe::B:
      return kBack;
    case Swipe::R:
      return kRight;
    case Swipe::L:
      break;
  }
  return kLeft;
}

// The quarter turn of a roll, in the world frame: forward tips up towards forward (+90 about x),
// right tips up towards right (-90 about z).
Cell Turn(Swipe swipe, Cell v) {
  switch (swipe) {
    case Swipe::F:
      return {v.x, -v.z, v.y};
    case Swipe::B:
      return {v.x, v.z, -v.y};
    case Swipe::R:
      return {v.y, -v.x, v.z};
    case Swipe::L:
      break;
  }
  return {-v.y, v.x, v.z};
}

int IndexOf(const std::array<Orientation, 24>& all, int count, const Orientation& o) {
  for (int i = 0; i < count; ++i) {
    const Orientation& a = all[static_cast<size_t>(i)];
    if (a.right == o.right && a.up == o.up && a.forward == o.forward) return i;
  }
  return -1;
}

struct OrientationTables {
  std::array<Orientation, 24> all{};
  std::array<std::array<OrientationId, 4>, 24> rolled{};

  OrientationTables() {
    // Every whole-turn rotation is reached from the identity by rolls; a breadth-first walk
    // numbers them with the identity first.
    int count = 1;
    for (int i = 0; i < count; ++i) {
      for (Swipe s : kSwipeOrder) {
        const Orientation& o = all[static_cast<size_t>(i)];
        Orientation next{Turn(s, o.right), Turn(s, o.up), Turn(s, o.forward)};
        int j = IndexOf(all, count, next);
        if (j < 0) {
          j = count++;
          all[static_cast<size_t>(j)] = next;
        }
        rolled[static_cast<size_t>(i)][static_cast<size_t>(s)] = static_cast<OrientationId>(j);
      }
    }
  }
};

const OrientationTables& Tables() {
  static const OrientationTables tables;
  return tables;
}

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

// Marks are current when they equal the stamp; a stamp that wraps round clears them first.
void NextStamp(uint32_t& stamp, std::vector<uint32_t>& marks) {
  if (++stamp == 0) {
    std::fill(marks.begin(), marks.end(), 0);
    stamp = 1;
  }
}

}  // namespace

char LetterOf(Swipe swipe) {
  switch (swipe) {
    case Swipe::F:
      return 'F';
    case Swipe::B:
      return 'B';
    case Swipe::L:
      return 'L';
    case Swipe::R:
      break;
  }
  return 'R';
}

bool SwipeOfLetter(char letter, Swipe& out) {
  switch (letter) {
    case 'F':
      out = Swipe::F;
      return true;
    case 'B':
      out = Swipe::B;
      return true;
    case 'L':
      out = Swipe::L;
      return true;
    case 'R':
      out = Swipe::R;
      return true;
    default:
      return false;
  }
}

const std::array<Orientation, 24>& Orientations() { return Tables().all; }

OrientationId Rolled(OrientationId from, Swipe swipe) {
  return Tables().rolled[from][static_cast<size_t>(swipe)];
}

// --- Building the board -------------------------------------------------------------------

Model::Model(const Stage& stage, ModelOptions options)
    : stage_(stage), wobbleLag_(LeanBeforeEnd(stage.moveSpeed, options.fps)) {
  blocks_.reserve(stage.blocks.size());
  for (size_t i = 0; i < stage.blocks.size(); ++i) {
    const StageBlock& b = stage.blocks[i];
    int index = static_cast<int>(i);
    int owner = b.kind == BlockKind::Union ? index : b.parent;
    blocks_.push_back({b.kind, b.cell, owner, -1});
    if (b.parent >= 0) blocks_[static_cast<size_t>(b.parent)].child = index;
  }

  Cell lo = stage.root, hi = stage.root;
  for (const StageBlock& b : stage.blocks) {
    lo = {std::min(lo.x, b.cell.x), std::min(lo.y, b.cell.y), std::min(lo.z, b.cell.z)};
    hi = {std::max(hi.x, b.cell.x), std::max(hi.y, b.cell.y), std::max(hi.z, b.cell.z)};
  }
  lo_ = lo;
  size_ = {hi.x - lo.x + 1, hi.y - lo.y + 1, hi.z - lo.z + 1};
  size_t cells =
      static_cast<size_t>(size_.x) * static_cast<size_t>(size_.y) * static_cast<size_t>(size_.z);
  auto slot = [&](Cell c) {
    return (static_cast<size_t>(c.y - lo.y) * static_cast<size_t>(size_.z) +
            static_cast<size_t>(c.z - lo.z)) *
               static_cast<size_t>(size_.x) +
           static_cast<size_t>(c.x - lo.x);
  };
  cellStart_.assign(cells + 1, 0);
  for (const BlockInfo& b : blocks_) ++cellStart_[slot(b.cell) + 1];
  for (size_t i = 1; i <= cells; ++i) cellStart_[i] += cellStart_[i - 1];
  cellBlocks_.assign(blocks_.size(), 0);
  cellKinds_.assign(cells, 0);
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (size_t i = 0; i < blocks_.size(); ++i) {
    size_t at = slot(blocks_[i].cell);
    cellBlocks_[fill[at]++] = static_cast<int32_t>(i);
    cellKinds_[at] |= static_cast<uint8_t>(1u << static_cast<int>(blocks_[i].kind));
  }
  // A cell's first block answers any lookup for it when it never moves.
  cellFirst_.assign(cells, INT_MAX);
  for (size_t at = 0; at < cells; ++at)
    if (cellStart_[at] < cellStart_[at + 1]) {
      int32_t first = cellBlocks_[cellStart_[at]];
      cellFirst_[at] = blocks_[static_cast<size_t>(first)].owner < 0 ? first : kWalkCell;
    }
  goalRows_.assign(static_cast<size_t>(size_.y) * static_cast<size_t>(size_.z), 0);
  for (const BlockInfo& b : blocks_)
    if (b.kind == BlockKind::Goal)
      goalRows_[static_cast<size_t>(b.cell.y - lo.y) * static_cast<size_t>(size_.z) +
                static_cast<size_t>(b.cell.z - lo.z)] = 1;

  // For every cell of the box grown by one, the union cubes that start in it or next to it.
  const Cell grown{size_.x + 2, size_.y + 2, size_.z + 2};
  auto grownSlot = [&](Cell c) {
    return (static_cast<size_t>(c.y - lo.y + 1) * static_cast<size_t>(grown.z) +
            static_cast<size_t>(c.z - lo.z + 1)) *
               static_cast<size_t>(grown.x) +
           static_cast<size_t>(c.x - lo.x + 1);
  };
  const size_t grownCells =
      static_cast<size_t>(grown.x) * static_cast<size_t>(grown.y) * static_cast<size_t>(grown.z);
  std::vector<std::vector<int32_t>> near(grownCells);
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].kind != BlockKind::Union) continue;
    for (Cell d : {Cell{0, 0, 0}, kForward, kBack, kRight, kLeft, kUp, kDown})
      near[grownSlot(Add(blocks_[i].cell, d))].push_back(static_cast<int32_t>(i));
  }
  nearStart_.assign(grownCells + 1, 0);
  for (size_t i = 0; i < grownCells; ++i)
    nearStart_[i + 1] = nearStart_[i] + static_cast<int32_t>(near[i].size());
  for (const auto& list : near) nearUnions_.insert(nearUnions_.end(), list.begin(), list.end());

  if (wobbleLag_ > 0) {
    // A cube moves by at most 2 r sin(angle / 2) when the piece leans; below half a cell it
    // is still seen in its own cell.
    double chord = 2 * std::sin(wobbleLag_ * 3.14159265358979323846 / 360);
    leanRadius_ = 0.5 / chord;
  }

  // The piece stands on the board, so its cubes stay near the box; it reaches higher above it
  // than beside it.
  constexpr int kMargin = 4, kMarginUp = 12;
  gridLo_ = {lo.x - kMargin, lo.y - kMargin, lo.z - kMargin};
  gridSize_ = {size_.x + 2 * kMargin, size_.y + kMargin + kMarginUp, size_.z + 2 * kMargin};
  const size_t gridCells = static_cast<size_t>(gridSize_.x) * static_cast<size_t>(gridSize_.y) *
                           static_cast<size_t>(gridSize_.z);
  work_.members.mark.assign(gridCells, 0);
  work_.members.head.assign(gridCells, -1);

  work_.joinedMark.assign(blocks_.size(), 0);
  work_.walkMark.assign(blocks_.size(), 0);
  work_.goalMark.assign(blocks_.size(), 0);
}

// --- Registry lookups ---------------------------------------------------------------------

int Model::RegistryFirst(const Cell& c, int kind) const {
  Cell g = Sub(c, lo_);
  if (static_cast<unsigned>(g.x) >= static_cast<unsigned>(size_.x) ||
      static_cast<unsigned>(g.y) >= static_cast<unsigned>(size_.y) ||
      static_cast<unsigned>(g.z) >= static_cast<unsigned>(size_.z))
    return INT_MAX;
  size_t slot =
      (static_cast<size_t>(g.y) * static_cast<size_t>(size_.z) + static_cast<size_t>(g.z)) *
          static_cast<size_t>(size_.x) +
      static_cast<size_t>(g.x);
  if (kind == kAnyKind && cellFirst_[slot] != kWalkCell) return cellFirst_[slot];
  const uint8_t wanted = kind == kAnyKind ? 0xFF : static_cast<uint8_t>(1u << kind);
  if (!(cellKinds_[slot] & wanted)) return INT_MAX;
  for (uint32_t i = cellStart_[slot]; i < cellStart_[slot + 1]; ++i) {
    int index = cellBlocks_[i];
    const BlockInfo& b = blocks_[static_cast<size_t>(index)];
    if (kind != kAnyKind && static_cast<int>(b.kind) != kind) continue;
    if (b.owner >= 0 && Joined(b.owner)) continue;  // it travels with the piece now
    return index;
  }
  return INT_MAX;
}

int Model::MemberFirst(const Cell& c, int kind, int best) const {
  auto consider = [&](int m) {
    int cube = work_.blocks[static_cast<size_t>(m)];
    if (kind == kAnyKind || kind == static_cast<int>(BlockKind::Union)) {
      best = std::min(best, cube);
    } else if (int child = blocks_[static_cast<size_t>(cube)].child;
               child >= 0 && static_cast<int>(blocks_[static_cast<size_t>(child)].kind) == kind) {
      best = std::min(best, child);
    }
  };
  if (work_.stored == &work_.cells && work_.outerValid) {
    // No cube stands beyond the piece's sides.
    const std::array<Cell, 6>& o = work_.outer;
    if (c.z > o[0].z || c.z < o[1].z || c.x > o[2].x || c.x < o[3].x || c.y > o[4].y ||
        c.y < o[5].y)
      return best;
  }
  if (work_.members.stale) IndexMembers();
  const MemberGrid& members = work_.members;
  if (size_t at; GridSlot(c, at)) {
    if (members.mark[at] == members.stamp)
      for (int m = members.head[at]; m >= 0; m = members.next[static_cast<size_t>(m)]) consider(m);
  } else {
    const std::vector<Cell>& stored = *work_.stored;
    for (int m : members.outside)
      if (stored[static_cast<size_t>(m)] == c) consider(m);
  }
  return best;
}

int Model::Lookup(Cell c, int kind) const {
  int best = MemberFirst(c, kind, RegistryFirst(c, kind));
  return best == INT_MAX ? -1 : best;
}

bool Model::Has(Cell c, int kind) const {
  return RegistryFirst(c, kind) != INT_MAX || MemberFirst(c, kind, INT_MAX) != INT_MAX;
}

bool Model::GridSlot(Cell c, size_t& slot) const {
  Cell g = Sub(c, gridLo_);
  if (static_cast<unsigned>(g.x) >= static_cast<unsigned>(gridSize_.x) ||
      static_cast<unsigned>(g.y) >= static_cast<unsigned>(gridSize_.y) ||
      static_cast<unsigned>(g.z) >= static_cast<unsigned>(gridSize_.z))
    return false;
  slot = (static_cast<size_t>(g.y) * static_cast<size_t>(gridSize_.z) + static_cast<size_t>(g.z)) *
             static_cast<size_t>(gridSize_.x) +
         static_cast<size_t>(g.x);
  return true;
}

void Model::AddMember(int member, Cell c) const {
  MemberGrid& members = work_.members;
  if (members.next.size() <= static_cast<size_t>(member))
    members.next.resize(static_cast<size_t>(member) + 16);
  size_t at;
  if (!GridSlot(c, at)) {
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

bool Model::HasFixed(Cell c, BlockKind kind) const {
  // Goals, keyholes, walls and prohibited cells never move: their starting cells say it all.
  Cell g = Sub(c, lo_);
  if (static_cast<unsigned>(g.x) >= static_cast<unsigned>(size_.x) ||
      static_cast<unsigned>(g.y) >= static_cast<unsigned>(size_.y) ||
      static_cast<unsigned>(g.z) >= static_cast<unsigned>(size_.z))
    return false;
  size_t slot =
      (static_cast<size_t>(g.y) * static_cast<size_t>(size_.z) + static_cast<size_t>(g.z)) *
          static_cast<size_t>(size_.x) +
      static_cast<size_t>(g.x);
  return cellKinds_[slot] & (1u << static_cast<int>(kind));
}

bool Model::NearLooseUnion(Cell c) const {
  Cell g = Sub(c, lo_);
  if (static_cast<unsigned>(g.x + 1) >= static_cast<unsigned>(size_.x + 2) ||
      static_cast<unsigned>(g.y + 1) >= static_cast<unsigned>(size_.y + 2) ||
      static_cast<unsigned>(g.z + 1) >= static_cast<unsigned>(size_.z + 2))
    return false;
  size_t slot = (static_cast<size_t>(g.y + 1) * static_cast<size_t>(size_.z + 2) +
                 static_cast<size_t>(g.z + 1)) *
                    static_cast<size_t>(size_.x + 2) +
                static_cast<size_t>(g.x + 1);
  for (int32_t i = nearStart_[slot]; i < nearStart_[slot + 1]; ++i)
    if (!Joined(nearUnions_[static_cast<size_t>(i)])) return true;
  return false;
}

bool Model::Taken(Cell c) const {
  // The registry never answers with a joined union cube, the only block that leaves its cell
  // free; the piece's cubes are all joined union cubes: the cell is taken when the registry's
  // block comes first.
  const int first = RegistryFirst(c, kAnyKind);
  return first != INT_MAX && MemberFirst(c, kAnyKind, first) == first;
}

// --- The piece's geometry -----------------------------------------------------------------

Model::Side Model::SideOf(Swipe swipe) {
  switch (swipe) {
    case Swipe::F:
      return Side::Forward;
    case Swipe::B:
      return Side::Back;
    case Swipe::R:
      return Side::Right;
    case Swipe::L:
      break;
  }
  return Side::Left;
}

void Model::FindOutermost() const {
  // All six sides in one pass: ties go to the root cube, then to the cube that joined first.
  Cell* best = work_.outer.data();
  std::fill(work_.outer.begin(), work_.outer.end(), work_.root);
  for (Cell p : work_.cells) {
    if (p.z > best[0].z) best[0] = p;
    if (p.z < best[1].z) best[1] = p;
    if (p.x > best[2].x) best[2] = p;
    if (p.x < best[3].x) best[3] = p;
    if (p.y > best[4].y) best[4] = p;
    if (p.y < best[5].y) best[5] = p;
  }
  work_.outerValid = true;
}

Cell Model::OutermostFooting(Side side) const {
  if (!work_.footingValid) {
    // All four sides in one pass. The first footing cube starts the race with its stored cell;
    // a tie with the root cube goes to that cube.
    const std::vector<Cell>& cells = work_.cells;
    size_t first = 0;
    while (first < cells.size() && cells[first].y != 0) ++first;
    Cell start = first < cells.size() ? (*work_.stored)[first] : work_.root;
    Cell* best = work_.footing.data();
    std::fill(work_.footing.begin(), work_.footing.end(), start);
    const Cell q = work_.root;
    if (q.y == 0) {
      if (q.z > best[0].z) best[0] = q;
      if (q.z < best[1].z) best[1] = q;
      if (q.x > best[2].x) best[2] = q;
      if (q.x < best[3].x) best[3] = q;
    }
    for (size_t m = first + 1; m < cells.size(); ++m) {
      const Cell p = cells[m];
      if (p.y != 0) continue;
      if (p.z > best[0].z) best[0] = p;
      if (p.z < best[1].z) best[1] = p;
      if (p.x > best[2].x) best[2] = p;
      if (p.x < best[3].x) best[3] = p;
    }
    work_.footingValid = true;
  }
  return work_.footing[static_cast<size_t>(side)];
}

int Model::Overhang(Side side) const {
  // How far the outermost cube stands beyond the outermost footing cube, measured outwards.
  const Cell f = Outermost(side);
  const Cell b = OutermostFooting(side);
  int beyond = 0;
  switch (side) {
    case Side::Forward:
      beyond = f.z - b.z;
      break;
    case Side::Back:
      beyond = b.z - f.z;
      break;
    case Side::Right:
      beyond = f.x - b.x;
      break;
    default:
      beyond = b.x - f.x;
      break;
  }
  return beyond > 0 ? beyond : 0;
}

// --- The move checks ----------------------------------------------------------------------

// The controller's debug lines, word for word.
constexpr const char* kTaken = "ありますねぇ！";
constexpr const char* kNoFloor = "は下ないです";
constexpr const char* kRolled = "（block）ないです";
constexpr const char* kGoalTest = "<PlayerMove4>ゴール判定が呼ばれましたわ";
constexpr const char* kGoalFound = "<PlayerMove4>:ゴールしました";
constexpr const char* kNoKey = "<PlayerMove4>:鍵がありませんわよ～><";
constexpr const char* kGhost = "よばれた";

bool Model::MoveCheck(Swipe swipe) const {
  const Side side = SideOf(swipe);
  const bool alongX = swipe == Swipe::R || swipe == Swipe::L;
  const int sign = swipe == Swipe::F || swipe == Swipe::R ? 1 : -1;
  // Coordinates along the swipe are picked by value, not by member pointer: cells built
  // through one stay in memory and are slow to read back whole.
  auto along = [alongX](Cell c) { return alongX ? c.x : c.z; };
  auto shifted = [alongX](Cell c, int by) {
    return alongX ? Cell{c.x + by, c.y, c.z} : Cell{c.x, c.y, c.z + by};
  };

  const Cell outermost = Outermost(side);
  const int front = along(outermost);
  std::vector<int>& leading = work_.leading;
  leading.clear();
  const std::vector<Cell>& cells = work_.cells;
  for (size_t m = 0, n = cells.size(); m < n; ++m)
    if (along(cells[m]) == front) leading.push_back(static_cast<int>(m));
  const int k = Overhang(side);
  const int top = Outermost(Side::Top).y;
  const int d = k == 0 ? 1 : 0;
  const Cell q = work_.root;

  auto landing = [&](Cell p) { return shifted({p.x, 0, p.z}, sign * (p.y + d)); };
  const int supportAt = front + sign * (top + d);
  auto support = [&](Cell p) {
    return alongX ? Cell{supportAt, -1, p.z} : Cell{p.x, -1, supportAt};
  };
  const Cell rootSupport = shifted({q.x, -1, q.z}, sign * (q.y + 1));
  bool result = true;
  // Each failed test writes its line; a missing floor cell also gets a marker.
  auto unsupported = [&](Cell c) {
    if (Has(c, kAnyKind)) return false;
    if (work_.trace) work_.trace->markers.push_back(c);
    Log(kNoFloor);
    return true;
  };
  auto taken = [&](Cell c) {
    if (!Taken(c)) return false;
    Log(kTaken);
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
  const bool rootLandingTaken = Taken(landing(q));
  // Without a trace nothing but the answer is wanted: the first failed test gives it.
  if (rootLandingTaken && !work_.trace) return false;
  for (int m : leading) {
    Cell p = work_.cells[static_cast<size_t>(m)];
    if (side == Side::Right) {
      if (taken(landing(p))) result = false;
      if (unsupported(support(p))) result = false;
    } else {
      if (unsupported(support(p))) result = false;
      if (taken(landing(p))) result = false;
    }
    if (rootLandingTaken) {
      Log(kTaken);
      result = false;
    }
    if (!result && !work_.trace) return false;
  }

  // The root cube stands on the leading layer as well: its own floor must be there.
  if (along((*work_.stored)[static_cast<size_t>(leading.front())]) == along(q) &&
      unsupported(rootSupport))
    return false;
  return result;
}

// --- Rolling and leaning ------------------------------------------------------------------

void Model::Roll(Swipe swipe) const {
  const Side side = SideOf(swipe);
  const Cell dir = DirectionOf(swipe);
  const Cell b = OutermostFooting(side);
  const int k = Overhang(side);
  const int extra = k > 0 ? k - 1 : 0;
  // Pivot start and end in half cells: the bottom edge of the footing cell on the leading
  // side, then lifted by the overhang and carried k - 1 cells further.
  const Cell start2{2 * b.x + dir.x, 2 * b.y - 1, 2 * b.z + dir.z};
  const Cell end2{2 * b.x + dir.x * (1 + 2 * extra), k > 0 ? 2 * k - 1 : -1,
                  2 * b.z + dir.z * (1 + 2 * extra)};
  // The turn is exact in half cells, so the roll is the turn plus a whole-cell offset.
  const Cell turnedStart = Turn(swipe, start2);
  const Cell offset{(end2.x - turnedStart.x) / 2, (end2.y - turnedStart.y) / 2,
                    (end2.z - turnedStart.z) / 2};
  auto rollAll = [&](auto turn) {
    auto move = [&](Cell p) { return Add(turn(p), offset); };
    work_.root = move(work_.root);
    for (Cell& c : work_.cells) c = move(c);
    if (!work_.outerValid) return;
    // Each side's outermost cube is the one of the side that turns into it: the turn keeps
    // which cubes tie, and ties go the same way on every side.
    static constexpr std::array<std::array<uint8_t, 6>, 4> kFrom{{
        {4, 5, 2, 3, 1, 0},  // F
        {5, 4, 2, 3, 0, 1},  // B
        {0, 1, 5, 4, 2, 3},  // L
        {0, 1, 4, 5, 3, 2},  // R
    }};
    const std::array<Cell, 6> before = work_.outer;
    const auto& from = kFrom[static_cast<size_t>(swipe)];
    for (size_t i = 0; i < 6; ++i) work_.outer[i] = move(before[from[i]]);
  };
  switch (swipe) {
    case Swipe::F:
      rollAll([](Cell v) { return Cell{v.x, -v.z, v.y}; });
      break;
    case Swipe::B:
      rollAll([](Cell v) { return Cell{v.x, v.z, -v.y}; });
      break;
    case Swipe::R:
      rollAll([](Cell v) { return Cell{v.y, -v.x, v.z}; });
      break;
    case Swipe::L:
      rollAll([](Cell v) { return Cell{-v.y, v.x, v.z}; });
      break;
  }
  work_.footingValid = false;
  work_.orientation = Rolled(work_.orientation, swipe);
}

bool Model::Lean(Swipe swipe) const {
  if (wobbleLag_ == 0 || work_.cells.empty()) return false;
  const Side side = SideOf(swipe);
  const Cell dir = DirectionOf(swipe);
  const Cell edge = Outermost(side);
  const double px = edge.x + 0.5 * dir.x, pz = edge.z + 0.5 * dir.z;
  const double py = Outermost(Side::Bottom).y - 0.5;
  {
    // The corner of the piece's box farthest from the pivot bounds every cube's distance.
    const std::array<Cell, 6>& o = work_.outer;
    const double bx = std::max(std::abs(o[2].x - px), std::abs(o[3].x - px));
    const double by = std::max(std::abs(o[4].y - py), std::abs(o[5].y - py));
    const double bz = std::max(std::abs(o[0].z - pz), std::abs(o[1].z - pz));
    if (bx * bx + by * by + bz * bz < leanRadius_ * leanRadius_) return false;
  }
  double farthest = 0;
  for (Cell c : work_.cells) {
    double dx = c.x - px, dy = c.y - py, dz = c.z - pz;
    farthest = std::max(farthest, dx * dx + dy * dy + dz * dz);
  }
  if (farthest < leanRadius_ * leanRadius_) return false;
  std::vector<Cell>& lean = work_.lean;
  lean = work_.cells;
  const double radians = wobbleLag_ * 3.14159265358979323846 / 180;
  const double c = std::cos(radians), s = std::sin(radians);
  for (Cell& cell : lean) {
    double x = cell.x - px, y = cell.y - py, z = cell.z - pz;
    double nx = x, ny = y, nz = z;
    // The same sense as the roll: the top leans towards the swipe.
    switch (swipe) {
      case Swipe::F:
        ny = y * c - z * s;
        nz = y * s + z * c;
        break;
      case Swipe::B:
        ny = y * c + z * s;
        nz = -y * s + z * c;
        break;
      case Swipe::R:
        nx = x * c + y * s;
        ny = -x * s + y * c;
        break;
      case Swipe::L:
        nx = x * c - y * s;
        ny = x * s + y * c;
        break;
    }
    cell = {static_cast<int>(RoundHalfEven(px + nx)), static_cast<int>(RoundHalfEven(py + ny)),
            static_cast<int>(RoundHalfEven(pz + nz))};
  }
  return lean != work_.cells;
}

// --- The goal and key tests ---------------------------------------------------------------

void Model::GoalSearch(Cell v) const {
  int cube = Lookup(v, static_cast<int>(BlockKind::Union));
  if (cube < 0 && v != work_.root) return;
  if (cube >= 0) {
    uint32_t& mark = work_.goalMark[static_cast<size_t>(cube)];
    if (mark == work_.goalStamp) return;
    mark = work_.goalStamp;
  }
  if (HasFixed(Add(v, kForward), BlockKind::Goal)) {
    work_.goalHan = true;
    Log(kGoalFound);
    return;
  }
  GoalSearch(Add(v, kLeft));
  GoalSearch(Add(v, kRight));
}

bool Model::GoalAhead(int y, int z) const {
  Cell g{0, y - lo_.y, z - lo_.z};
  if (static_cast<unsigned>(g.y) >= static_cast<unsigned>(size_.y) ||
      static_cast<unsigned>(g.z) >= static_cast<unsigned>(size_.z))
    return false;
  return goalRows_[static_cast<size_t>(g.y) * static_cast<size_t>(size_.z) +
                   static_cast<size_t>(g.z)];
}

bool Model::IsGoal(StepOutcome& outcome) const {
  Log(kGoalTest);
  work_.goalHan = false;
  NextStamp(work_.goalStamp, work_.goalMark);
  // The own column, the top layer, the front row.
  const Cell a{work_.root.x, Outermost(Side::Top).y, Outermost(Side::Forward).z};
  // The search stays in the rows a.z and a.z - 1 of this layer and looks one cell ahead.
  if (!GoalAhead(a.y, a.z + 1) && !GoalAhead(a.y, a.z)) return false;
  for (Cell start : {a, Sub(a, kForward), Add(a, kLeft), Add(a, kRight)}) {
    GoalSearch(start);
    if (work_.goalHan) break;
  }
  if (!work_.goalHan) return false;
  outcome.goalFound = true;
  if (stage_.needsKey) {
    const int key = static_cast<int>(BlockKind::Key);
    bool carried = false;
    for (Cell c : work_.cells) carried = carried || Has(c, key);
    bool facing = false;
    for (Cell c : work_.cells)
      if (Has(c, key) && HasFixed(Add(c, kForward), BlockKind::keyhole)) {
        facing = true;
        break;
      }
    if (!(carried && facing)) {
      Log(kNoKey);
      outcome.keyRefused = true;
      work_.goalHan = false;
      return false;
    }
  }
  outcome.cleared = true;
  return true;
}

// --- The union walk -----------------------------------------------------------------------

void Model::Join(int block, Cell cell) const {
  work_.blocks.push_back(block);
  work_.cells.push_back(cell);
  // A loose cube stores its own cell, whatever the piece's cubes store.
  if (work_.stored == &work_.lean) work_.lean.push_back(cell);
  if (!work_.members.stale) AddMember(static_cast<int>(work_.blocks.size()) - 1, cell);
  if (work_.outerValid) {
    // The cube joins last, so it takes a side only by standing strictly beyond it.
    std::array<Cell, 6>& best = work_.outer;
    if (cell.z > best[0].z) best[0] = cell;
    if (cell.z < best[1].z) best[1] = cell;
    if (cell.x > best[2].x) best[2] = cell;
    if (cell.x < best[3].x) best[3] = cell;
    if (cell.y > best[4].y) best[4] = cell;
    if (cell.y < best[5].y) best[5] = cell;
  }
  work_.footingValid = false;
  work_.joinedMark[static_cast<size_t>(block)] = work_.joinedStamp;
}

void Model::JoinWalked(int block, Cell cell) const {
  // A ghost registered in the cell starts its fade, which logs once.
  if (Has(cell, static_cast<int>(BlockKind::Ghost))) Log(kGhost);
  Join(block, cell);
}

bool Model::WalkCanJoin() const {
  // A cube joins only next to the root cell or next to a cube the walk visits, which are the
  // piece's own until one joins: with no loose union cube next to any of them, nothing will.
  if (NearLooseUnion(work_.root)) return true;
  for (Cell c : *work_.stored)
    if (NearLooseUnion(c)) return true;
  return false;
}

void Model::UnionWalk() const {
  if (!WalkCanJoin()) return;
  // Depth first from the six neighbours of the root cell, as the recursive walk goes: a cell is
  // tested when it is taken off the stack, after the whole walk from the cells before it.
  NextStamp(work_.walkStamp, work_.walkMark);
  std::vector<Cell>& stack = work_.stack;
  stack.clear();
  for (Cell d : {kDown, kUp, kLeft, kRight, kBack, kForward}) stack.push_back(Add(work_.root, d));
  const int unionKind = static_cast<int>(BlockKind::Union);
  while (!stack.empty()) {
    Cell v = stack.back();
    stack.pop_back();
    int cube = Lookup(v, unionKind);
    if (cube < 0) continue;
    uint32_t& mark = work_.walkMark[static_cast<size_t>(cube)];
    if (mark == work_.walkStamp) continue;
    if (!Joined(cube)) JoinWalked(cube, v);
    mark = work_.walkStamp;
    for (Cell d : {kForward, kBack, kUp, kDown, kRight, kLeft}) stack.push_back(Add(v, d));
  }
}

// --- Steps --------------------------------------------------------------------------------

void Model::See(const std::vector<Cell>& stored) const {
  work_.stored = &stored;
  // Indexed when first needed: many moves are decided by the sides and the board alone.
  work_.members.stale = true;
  work_.footingValid = false;  // it starts from a stored cell
}

void Model::IndexMembers() const {
  const std::vector<Cell>& stored = *work_.stored;
  MemberGrid& members = work_.members;
  NextStamp(members.stamp, members.mark);
  members.outside.clear();
  members.stale = false;
  for (size_t m = 0; m < stored.size(); ++m) AddMember(static_cast<int>(m), stored[m]);
}

void Model::Load(const Piece& in) const {
  NextStamp(work_.joinedStamp, work_.joinedMark);
  work_.outerValid = work_.footingValid = false;
  work_.root = in.root;
  work_.orientation = in.orientation;
  work_.blocks.clear();
  work_.cells.clear();
  for (const JoinedCube& c : in.cubes) {
    work_.blocks.push_back(c.block);
    work_.cells.push_back(c.cell);
    work_.joinedMark[static_cast<size_t>(c.block)] = work_.joinedStamp;
  }
  See(work_.cells);
}

void Model::Store(Piece& out) const {
  out.root = work_.root;
  out.orientation = work_.orientation;
  out.cubes.resize(work_.blocks.size());
  for (size_t i = 0; i < work_.blocks.size(); ++i) out.cubes[i] = {work_.blocks[i], work_.cells[i]};
}

Piece Model::Start(Trace* trace) const {
  Load(Piece{stage_.root, 0, {}});
  work_.trace = trace;
  UnionWalk();
  work_.trace = nullptr;
  Piece out;
  Store(out);
  return out;
}

bool Model::Roll(Swipe swipe, StepOutcome& outcome) const {
  if (!MoveCheck(swipe)) return false;
  outcome.rolled = true;
  Log(kRolled);
  Roll(swipe);
  See(work_.cells);
  // The settle runs a frame after the roll's last turn, and the next idle frame a frame later:
  // both see the blocks stored where they landed. Cubes the landing touched join in that idle
  // frame, after the goal test.
  if (!IsGoal(outcome)) UnionWalk();
  return true;
}

void Model::Wobble(bool leaning, bool settle, StepOutcome& outcome) const {
  // The wobble settles in the frame of its last turn. The cubes that travel with the piece
  // store their cells after the controller has run, so the goal test and the walk of the first
  // idle frame both see them where they stood a frame earlier, still leaning; from the next
  // idle frame on they are seen where they rest.
  if (leaning) See(work_.lean);
  if (!IsGoal(outcome)) {
    UnionWalk();
    if (leaning) See(work_.cells);
    if (settle && leaning) UnionWalk();
  }
  if (leaning) See(work_.cells);
}

StepOutcome Model::Step(const Piece& in, Swipe swipe, Piece& out, Trace* trace, bool settle) const {
  Load(in);
  work_.trace = trace;
  StepOutcome outcome;
  if (!Roll(swipe, outcome)) Wobble(Lean(swipe), settle, outcome);
  work_.trace = nullptr;
  Store(out);
  return outcome;
}

void Model::Expand(const Piece& in, std::array<Expansion, 4>& result,
                   std::array<Piece, 4>& out) const {
  Load(in);
  // Every swipe starts from the same piece: its sides and footing are found once.
  Outermost(Side::Top);
  OutermostFooting(Side::Forward);
  const std::array<Cell, 6> outer = work_.outer;
  const std::array<Cell, 4> footing = work_.footing;
  bool loaded = true;
  bool restTested = false;
  StepOutcome rest;
  for (size_t i = 0; i < kSwipeOrder.size(); ++i) {
    const Swipe swipe = kSwipeOrder[i];
    if (!loaded) Reload(in, outer, footing);
    loaded = true;
    Expansion& e = result[i];
    e = {};
    if (Roll(swipe, e.outcome)) {
      Store(out[i]);
      e.changed = true;
      loaded = false;
      continue;
    }
    if (!Lean(swipe)) {
      // Every refusal that does not lean tests the goal on the same resting piece, and the
      // walk of its idle frame joins nothing that the walk before it did not.
      if (!restTested) {
        IsGoal(rest);
        restTested = true;
      }
      e.outcome = rest;
      continue;
    }
    Wobble(true, true, e.outcome);
    Store(out[i]);
    e.changed = !(out[i] == in);
    loaded = false;
  }
}

void Model::Reload(const Piece& in, const std::array<Cell, 6>& outer,
                   const std::array<Cell, 4>& footing) const {
  if (work_.blocks.size() != in.cubes.size()) {
    Load(in);
  } else {
    // Nothing joined since the load: the joined marks still name the piece's cubes.
    work_.root = in.root;
    work_.orientation = in.orientation;
    for (size_t m = 0; m < in.cubes.size(); ++m) work_.cells[m] = in.cubes[m].cell;
    See(work_.cells);
  }
  work_.outer = outer;
  work_.footing = footing;
  work_.outerValid = work_.footingValid = true;
}

Replay Model::Run(std::string_view swipes) const {
  Replay r;
  r.par = stage_.par;
  r.piece = Start(&r.trace);
  int moves = 0;
  Piece next;
  for (size_t i = 0; i < swipes.size(); ++i) {
    if (r.cleared) break;
    Swipe swipe;
    if (!SwipeOfLetter(swipes[i], swipe)) break;
    // After the last swipe only its first idle frame has run.
    StepOutcome o = Step(r.piece, swipe, next, &r.trace, i + 1 < swipes.size());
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
