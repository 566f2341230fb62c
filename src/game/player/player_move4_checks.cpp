// Whether a roll is allowed: the landing cells must be free and the floor must carry the far
// end of the landing. Every failed test writes its line; every missing floor cell is marked.
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/common/utility.h"
#include "game/player/player_move4.h"

namespace qt {
namespace {

constexpr const char* kTaken = "ありますねぇ！";
constexpr const char* kNoFloor = "は下ないです";

using Side = PlayerBlockList::Side;

// How one side's check differs from the others.
struct SideRule {
  bool alongX;        // the roll runs along x (right, left) rather than z
  float sign;         // +1 towards larger coordinates
  bool landingFirst;  // in the per-cube loop the landing test comes before the support test
};

SideRule RuleOf(Side side) {
  switch (side) {
    case Side::Forward:
      return {false, 1, false};
    case Side::Back:
      return {false, -1, false};
    case Side::Right:
      return {true, 1, true};
    default:
      return {true, -1, false};
  }
}

float& Along(Vec3& v, const SideRule& r) { return r.alongX ? v.x : v.z; }
int32_t Along(GridPosition p, const SideRule& r) { return r.alongX ? p.x : p.z; }

}  // namespace

bool PlayerMove4::MoveCheck(Vec3 direction) {
  if (direction == Vec3::Forward()) return forwardMoveCheck();
  if (direction == Vec3::Back()) return backMoveCheck();
  if (direction == Vec3::Right()) return rightMoveCheck();
  if (direction == Vec3::Left()) return leftMoveCheck();
  return false;
}

bool PlayerMove4::forwardMoveCheck() { return SideMoveCheck(Side::Forward); }
bool PlayerMove4::backMoveCheck() { return SideMoveCheck(Side::Back); }
bool PlayerMove4::rightMoveCheck() { return SideMoveCheck(Side::Right); }
bool PlayerMove4::leftMoveCheck() { return SideMoveCheck(Side::Left); }

void PlayerMove4::MarkUnsupported(GridPosition cell) {
  markedCells.push_back(cell);
  SceneObject* prefab = errorBlockPrefab.Get();
  if (!prefab) return;
  SceneObject& marker = Object().GetEngine().CreateCopy(*prefab);
  marker.GetTransform().SetPosition({static_cast<float>(cell.x),
                                     static_cast<float>(cell.y) + 0.5001f,
                                     static_cast<float>(cell.z)});
}

bool PlayerMove4::SideMoveCheck(Side side) {
  const SideRule rule = RuleOf(side);
  PlayerBlockList& piece = *playerBlockList;
  BlockObserver& board = *blockObserver;

  std::vector<Block*> leading = piece.Layer(side);
  GridPosition outermost = piece.Outermost(side);
  int overhang = piece.Overhang(side);
  float top = static_cast<float>(piece.GetTopPosition().y);
  float d = overhang == 0 ? 1.0f : 0.0f;
  Vec3 q = GetTransform().Position();

  auto landingCell = [&](Vec3 p) {
    Vec3 c{p.x, 0, p.z};
    Along(c, rule) += rule.sign * (p.y + d);
    return Utility::ToGridPosition(c);
  };
  auto supportCell = [&](Vec3 p) {
    Vec3 c{p.x, -1, p.z};
    Along(c, rule) = static_cast<float>(Along(outermost, rule)) + rule.sign * (top + d);
    return Utility::ToGridPosition(c);
  };
  Vec3 rootSupportV{q.x, -1, q.z};
  Along(rootSupportV, rule) += rule.sign * (q.y + 1);
  GridPosition rootSupport = Utility::ToGridPosition(rootSupportV);

  auto taken = [&](GridPosition cell) {
    Block* b = board.GetBlock(cell);
    return b && !b->Unionon;
  };
  auto supported = [&](GridPosition cell) { return board.BlockCheck(cell); };

  bool result = true;
  if (leading.empty()) {
    // Both tests always run; only the order of their lines differs between sides.
    bool landingTaken = taken(landingCell(q));
    if (side == Side::Forward && landingTaken) {
      LogDebug(kTaken);
      result = false;
    }
    if (!supported(rootSupport)) {
      MarkUnsupported(rootSupport);
      LogDebug(kNoFloor);
      result = false;
      if (side == Side::Forward) return false;
    }
    if (side != Side::Forward && landingTaken) {
      LogDebug(kTaken);
      return false;
    }
    return result;
  }

  for (Block* cube : leading) {
    Vec3 p = cube->GetTransform().Position();
    auto testSupport = [&] {
      GridPosition s = supportCell(p);
      if (!supported(s)) {
        MarkUnsupported(s);
        LogDebug(kNoFloor);
        result = false;
      }
    };
    auto testLanding = [&] {
      if (taken(landingCell(p))) {
        LogDebug(kTaken);
        result = false;
      }
    };
    if (rule.landingFirst) {
      testLanding();
      testSupport();
    } else {
      testSupport();
      testLanding();
    }
    if (taken(landingCell(q))) {
      LogDebug(kTaken);
      result = false;
    }
  }

  // The root cube stands on the leading layer too: its own floor must be there.
  GridPosition first = leading.front()->BlockPosition();
  if (static_cast<float>(Along(first, rule)) == (rule.alongX ? q.x : q.z) &&
      !supported(rootSupport)) {
    MarkUnsupported(rootSupport);
    LogDebug(kNoFloor);
    return false;
  }
  return result;
}

}  // namespace qt
