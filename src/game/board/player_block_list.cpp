/*
 * Measures the piece made of the root cube and its joined cubes. Outermost finds the furthest cell
 * on a side, OutermostFooting the furthest one resting at y = 0, and Overhang the distance between
 * them; Count and Top turn that distance into values for the pivot queries. One SideRule per side
 * lets the same loops serve every direction, and the named methods only pick a side. Nothing is
 * cached, so a side query walks the joined cubes again each time.
 */
#include "game/board/player_block_list.h"

#include "game/common/utility.h"

namespace qt {
namespace {

using Side = PlayerBlockList::Side;

// Reads the transform, since the block's stored position keeps the old cell until its next sample.
GridPosition CellOf(const Block& b) { return Utility::ToGridPosition(b.GetTransform().Position()); }

// The coordinate a side compares, and whether the larger value lies further out on that side.
struct SideRule {
  int32_t GridPosition::*axis;
  bool greater;
  bool Beyond(GridPosition a, GridPosition b) const {
    return greater ? a.*axis > b.*axis : a.*axis < b.*axis;
  }
};

SideRule RuleOf(Side side) {
  switch (side) {
    case Side::Forward:
      return {&GridPosition::z, true};
    case Side::Back:
      return {&GridPosition::z, false};
    case Side::Right:
      return {&GridPosition::x, true};
    case Side::Left:
      return {&GridPosition::x, false};
    case Side::Top:
      return {&GridPosition::y, true};
    // Shares the return below, which also gives the function a value on every path.
    case Side::Bottom:
      break;
  }
  return {&GridPosition::y, false};
}

// Cells strictly between the footing and the outermost cell along the axis: an overhang of 3 gives
// 2, while 1 and 0 both give 0.
int Count(int k) { return k > 0 ? k - 1 : 0; }
// Half a cell short of the overhang: 3 gives 2.5, 1 gives 0.5 and 0 gives -0.5.
float Top(int k) { return k > 0 ? static_cast<float>(k) - 0.5f : -0.5f; }

}  // namespace

GridPosition PlayerBlockList::SelfPosition() const {
  return Utility::ToGridPosition(GetTransform().Position());
}

GridPosition PlayerBlockList::Outermost(Side side) const {
  SideRule rule = RuleOf(side);
  // Starting from the root makes it count and gives a lone root an answer. The comparison is
  // strict, so among equally distant cubes the first one found supplies the other two coordinates.
  GridPosition best = SelfPosition();
  for (const Ref<Block>& ref : blocks)
    if (Block* b = ref.Get()) {
      GridPosition p = CellOf(*b);
      if (rule.Beyond(p, best)) best = p;
    }
  return best;
}

std::vector<Block*> PlayerBlockList::Layer(Side side) const {
  SideRule rule = RuleOf(side);
  // The root can set this edge but is never listed, so the result is empty when the root alone
  // lies furthest out.
  GridPosition edge = Outermost(side);
  std::vector<Block*> out;
  for (const Ref<Block>& ref : blocks)
    if (Block* b = ref.Get(); b && CellOf(*b).*rule.axis == edge.*rule.axis) out.push_back(b);
  return out;
}

GridPosition PlayerBlockList::OutermostFooting(Side side) const {
  SideRule rule = RuleOf(side);
  std::vector<Block*> bottoms = GetBottomBlocks2();
  GridPosition self = SelfPosition();
  // A tie between the root cube and the first footing member goes to the member.
  GridPosition best = bottoms.empty() ? self : bottoms.front()->BlockPosition();
  // The root counts as footing only in the resting layer. With no footing at all, its cell is
  // still the answer, whatever its height.
  if (self.y == 0 && rule.Beyond(self, best)) best = self;
  for (size_t i = 1; i < bottoms.size(); ++i) {
    GridPosition p = CellOf(*bottoms[i]);
    if (rule.Beyond(p, best)) best = p;
  }
  return best;
}

int PlayerBlockList::Overhang(Side side) const {
  SideRule rule = RuleOf(side);
  GridPosition f = Outermost(side);
  GridPosition b = OutermostFooting(side);
  if (!rule.Beyond(f, b)) return 0;
  // With the outermost cell at z = 4 and the footing ending at z = 2, the forward overhang is 2.
  // On the back and left sides the difference is negative, so its sign is dropped.
  int k = f.*rule.axis - b.*rule.axis;
  return k < 0 ? -k : k;
}

std::vector<Block*> PlayerBlockList::GetBottomBlocks2() const {
  std::vector<Block*> out;
  for (const Ref<Block>& ref : blocks)
    if (Block* b = ref.Get(); b && CellOf(*b).y == 0) out.push_back(b);
  return out;
}

GridPosition PlayerBlockList::GetForwardPosition() const { return Outermost(Side::Forward); }
GridPosition PlayerBlockList::GetBackPosition() const { return Outermost(Side::Back); }
GridPosition PlayerBlockList::GetRightPosition() const { return Outermost(Side::Right); }
GridPosition PlayerBlockList::GetLeftPosition() const { return Outermost(Side::Left); }
GridPosition PlayerBlockList::GetTopPosition() const { return Outermost(Side::Top); }
GridPosition PlayerBlockList::GetBottomPosition() const { return Outermost(Side::Bottom); }

std::vector<Block*> PlayerBlockList::GetForwardBlocks() const { return Layer(Side::Forward); }
std::vector<Block*> PlayerBlockList::GetBackBlocks() const { return Layer(Side::Back); }
std::vector<Block*> PlayerBlockList::GetRightBlocks() const { return Layer(Side::Right); }
std::vector<Block*> PlayerBlockList::GetLeftBlocks() const { return Layer(Side::Left); }
std::vector<Block*> PlayerBlockList::GetTopBlocks() const { return Layer(Side::Top); }
std::vector<Block*> PlayerBlockList::GetBottomBlocks() const { return Layer(Side::Bottom); }

GridPosition PlayerBlockList::GetForwardBottomPosition() const {
  return OutermostFooting(Side::Forward);
}
GridPosition PlayerBlockList::GetBackBottomPosition() const { return OutermostFooting(Side::Back); }
GridPosition PlayerBlockList::GetRightBottomPosition() const {
  return OutermostFooting(Side::Right);
}
GridPosition PlayerBlockList::GetLeftBottomPosition() const { return OutermostFooting(Side::Left); }

int PlayerBlockList::pivotForwardblockCount() const { return Count(Overhang(Side::Forward)); }
int PlayerBlockList::pivotbackblockCount() const { return Count(Overhang(Side::Back)); }
int PlayerBlockList::pivotRightblockCount() const { return Count(Overhang(Side::Right)); }
int PlayerBlockList::pivotLeftblockCount() const { return Count(Overhang(Side::Left)); }
float PlayerBlockList::pivotForwardTopPosition() const { return Top(Overhang(Side::Forward)); }
float PlayerBlockList::pivotbackTopPosition() const { return Top(Overhang(Side::Back)); }
float PlayerBlockList::pivotRightTopPosition() const { return Top(Overhang(Side::Right)); }
float PlayerBlockList::pivotLeftTopPosition() const { return Top(Overhang(Side::Left)); }
int PlayerBlockList::pivotForwardblockCount2() const { return Overhang(Side::Forward); }
int PlayerBlockList::pivotbackblockCount2() const { return Overhang(Side::Back); }
int PlayerBlockList::pivotRightblockCount2() const { return Overhang(Side::Right); }
int PlayerBlockList::pivotLeftblockCount2() const { return Overhang(Side::Left); }

}  // namespace qt
