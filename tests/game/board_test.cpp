/*
 * Checks how positions become grid cells, how the board's registry finds blocks by cell and type,
 * and how a joined piece measures its own shape. The board tests build a real scene and run a
 * frame, because lookups use the cells that blocks store in their updates. The piece tests run no
 * frames: they place the objects by hand and query the piece directly. The same rounding rule
 * underlies all three, since cells are compared as whole numbers.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/common/utility.h"

namespace qt {
namespace {

struct CellCase {
  Vec3 in;
  GridPosition rounded;
  GridPosition floored;
};

// A half goes to the even neighbour, so 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2 again. Flooring
// goes towards minus infinity, so even -1e-7 lands in cell -1 while rounding puts it in 0.
// Likewise 99.99999 rounds to 100 but floors to 99.
TEST(GridRounding, HalvesGoToEvenAndFloorGoesDown) {
  const CellCase cases[] = {
      {{0.5f, 1.5f, -0.5f}, {0, 2, 0}, {0, 1, -1}},
      {{2.5f, -1.5f, 0.4999f}, {2, -2, 0}, {2, -2, 0}},
      {{0.9f, -0.1f, 2.0f}, {1, 0, 2}, {0, -1, 2}},
      {{0.49f, 0.51f, -2.5f}, {0, 1, -2}, {0, 0, -3}},
      {{-0.51f, 3.5f, -1.49f}, {-1, 4, -1}, {-1, 3, -2}},
      {{1e-7f, -1e-7f, 99.99999f}, {0, 0, 100}, {0, -1, 99}},
  };
  for (const CellCase& c : cases) {
    EXPECT_EQ(Utility::ToGridPosition(c.in), c.rounded) << c.in.x << " " << c.in.y << " " << c.in.z;
    EXPECT_EQ(Utility::FloorToGridPosition(c.in), c.floored)
        << c.in.x << " " << c.in.y << " " << c.in.z;
  }
}

// A stage-like scene: a board root holding blocks, built by a scene builder so that the
// registry gathers them in its creation step.
class BoardTest : public ::testing::Test {
 protected:
  struct Placed {
    GridPosition cell;
    BlockType type;
    bool active = true;
  };

  Engine engine;
  FrameStepper stepper{engine};

  // Blocks are created in the order given, and the tests rely on finding them in that order in the
  // registry. Call it once per test, since it registers and loads a scene under a fixed name.
  BlockObserver& Build(std::vector<Placed> blocks) {
    // The list is captured by value, so the builder does not depend on this function's parameter.
    engine.RegisterScene("Board", [blocks](Engine& e) {
      SceneObject& root = e.CreateObject("boxObsever");
      root.AddComponent<BlockObserver>();
      for (const Placed& s : blocks) {
        SceneObject& o = e.CreateObject("cube", &root.GetTransform());
        o.GetTransform().SetPosition(s.cell.ToVector());
        o.AddComponent<Block>().blockType = s.type;
        o.SetActive(s.active);
      }
    });
    engine.LoadSceneNow("Board");
    stepper.Step();  // blocks store their cells in their first update
    return *engine.Find("boxObsever")->FindOwn<BlockObserver>();
  }
};

TEST_F(BoardTest, LookupsTakeTheFirstBlockInRegistryOrder) {
  BlockObserver& board = Build(
      {{{1, 0, 0}, BlockType::Block}, {{1, 0, 0}, BlockType::Union}, {{2, 0, 0}, BlockType::Key}});
  ASSERT_EQ(board.blocks.size(), 3u);
  EXPECT_TRUE(board.BlockCheck({1, 0, 0}));
  EXPECT_FALSE(board.BlockCheck({0, 0, 0}));
  // Two blocks share this cell. Without a type the first one registered wins; with a type, the
  // search passes over it to the union cube.
  EXPECT_EQ(board.GetBlock({1, 0, 0})->GetBlockType(), BlockType::Block);
  EXPECT_EQ(board.GetBlock({1, 0, 0}, BlockType::Union)->GetBlockType(), BlockType::Union);
  // A cell that is occupied, but not by the requested type, gives null.
  EXPECT_EQ(board.GetBlock({1, 0, 0}, BlockType::Goal), nullptr);
  EXPECT_TRUE(board.BlockTypeCheck({2, 0, 0}, BlockType::Key));
  EXPECT_FALSE(board.BlockTypeCheck({2, 0, 0}, BlockType::Union));
  EXPECT_EQ(board.BlockObject({1, 0, 0}, BlockType::Union), &board.blocks[1]->Object());
  EXPECT_FALSE(board.GetUnionBlockUnionOn({2, 0, 0})) << "a key is not a union cube";
  // The flag is set by hand here. The lookup needs both a union cube in the cell and this flag on
  // it.
  board.blocks[1]->Unionon = true;
  EXPECT_TRUE(board.GetUnionBlockUnionOn({1, 0, 0}));
}

TEST_F(BoardTest, StoredCellsLagTheTransformByOneFrame) {
  BlockObserver& board = Build({{{0, 0, 0}, BlockType::Union}});
  Block& cube = *board.blocks[0];
  cube.GetTransform().SetPosition({0, 0, 3});
  // No frame has run since the move, so the lookup still answers from the stored cell and finds
  // the block where it was.
  EXPECT_TRUE(board.BlockCheck({0, 0, 0}));
  EXPECT_FALSE(board.BlockCheck({0, 0, 3}));
  // Both marks are set before the step, so the same update that stores the new cell must also
  // clear them.
  cube.FCheck = cube.GCheck = true;
  stepper.Step();
  EXPECT_FALSE(board.BlockCheck({0, 0, 0}));
  EXPECT_TRUE(board.BlockCheck({0, 0, 3}));
  EXPECT_FALSE(cube.FCheck || cube.GCheck) << "visited marks live for one frame";
}

TEST_F(BoardTest, InactiveBlocksAreNeverRegistered) {
  BlockObserver& board =
      Build({{{0, 0, 0}, BlockType::Block}, {{1, 0, 0}, BlockType::Goal, false}});
  ASSERT_EQ(board.blocks.size(), 1u);
  // Index 1 is the second block built, the inactive one. Switching it on later does not add it,
  // because the registry gathered its blocks when the scene was created.
  engine.Find("boxObsever")->Children()[1]->SetActive(true);
  stepper.Step(2);
  EXPECT_FALSE(board.BlockCheck({1, 0, 0}));
  EXPECT_EQ(board.blocks.size(), 1u);
}

// The piece: a root object with joined members as children, as the union walk leaves them.
class PieceTest : public ::testing::Test {
 protected:
  Engine engine;

  // Members are placed in world space before they are attached, and attaching keeps them there, so
  // the cells in the tables are world cells and not offsets from the root.
  PlayerBlockList& Piece(GridPosition root, const std::vector<GridPosition>& members) {
    SceneObject& o = engine.CreateObject("Player 1");
    o.GetTransform().SetPosition(root.ToVector());
    auto& list = o.AddComponent<PlayerBlockList>();
    for (GridPosition m : members) {
      SceneObject& cube = engine.CreateObject("member");
      cube.GetTransform().SetPosition(m.ToVector());
      cube.GetTransform().SetParent(&o.GetTransform());
      Block& b = cube.AddComponent<Block>();
      b.blockType = BlockType::Union;
      // No frame runs in these tests, so the stored cell has to be filled in by hand.
      b.position = m;  // as the block's own update leaves it at rest
      list.AddBlock(b);
    }
    return list;
  }
};

struct ShapeCase {
  const char* name;
  GridPosition root;
  std::vector<GridPosition> members;
  // The outermost cell in each direction. On a tie the root comes before the members, and among
  // members the first added wins: in the overhang case three share the top layer and the answer is
  // (0, 1, 0).
  GridPosition forward, back, right, left, top, bottom;
  // The outermost cells within the lowest layer alone, which is what the piece stands on. Here a
  // member wins a tie against the root.
  GridPosition forwardBottom, backBottom;
  // The root is not counted. A single piece therefore has 0 in both, and the lying pair has 0 at
  // the back, where only the root is.
  int forwardBlocks, backBlocks;  // sizes of the outermost layers
  // How far the outermost cell reaches past the lowest layer on that side. In the overhang case
  // the piece reaches z 2 while its footing ends at z 0, which gives 2.
  int k[4];                       // overhang forward, back, right, left
};

TEST_F(PieceTest, OutermostCellsLayersFootingAndOverhangs) {
  const ShapeCase cases[] = {
      {"single",
       {2, 0, 5},
       {},
       {2, 0, 5},
       {2, 0, 5},
       {2, 0, 5},
       {2, 0, 5},
       {2, 0, 5},
       {2, 0, 5},
       {2, 0, 5},
       {2, 0, 5},
       0,
       0,
       {0, 0, 0, 0}},
      {"lying pair",
       {0, 0, 0},
       {{0, 0, 1}},
       {0, 0, 1},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 1},
       {0, 0, 0},
       1,
       0,
       {0, 0, 0, 0}},
      {"side pair: root wins outermost ties, the footing member wins footing ties",
       {0, 0, 0},
       {{1, 0, 0}},
       {0, 0, 0},
       {0, 0, 0},
       {1, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {1, 0, 0},
       {1, 0, 0},
       1,
       1,
       {0, 0, 0, 0}},
      {"overhang of two",
       {0, 0, 0},
       {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}},
       {0, 1, 2},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 1, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       1,
       1,
       {2, 0, 0, 0}},
      {"raised root over a member",
       {0, 1, 3},
       {{0, 0, 3}},
       {0, 1, 3},
       {0, 1, 3},
       {0, 1, 3},
       {0, 1, 3},
       {0, 1, 3},
       {0, 0, 3},
       {0, 0, 3},
       {0, 0, 3},
       1,
       1,
       {0, 0, 0, 0}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerBlockList& p = Piece(c.root, c.members);
    EXPECT_EQ(p.SelfPosition(), c.root);
    EXPECT_EQ(p.GetForwardPosition(), c.forward);
    EXPECT_EQ(p.GetBackPosition(), c.back);
    EXPECT_EQ(p.GetRightPosition(), c.right);
    EXPECT_EQ(p.GetLeftPosition(), c.left);
    EXPECT_EQ(p.GetTopPosition(), c.top);
    EXPECT_EQ(p.GetBottomPosition(), c.bottom);
    EXPECT_EQ(p.GetForwardBottomPosition(), c.forwardBottom);
    EXPECT_EQ(p.GetBackBottomPosition(), c.backBottom);
    EXPECT_EQ(static_cast<int>(p.GetForwardBlocks().size()), c.forwardBlocks);
    EXPECT_EQ(static_cast<int>(p.GetBackBlocks().size()), c.backBlocks);
    // The order has to match `k` in the table: forward, back, right, left.
    int k[4] = {p.pivotForwardblockCount2(), p.pivotbackblockCount2(), p.pivotRightblockCount2(),
                p.pivotLeftblockCount2()};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(k[i], c.k[i]) << "side " << i;
    // One less than the overhang and never below zero: an overhang of 2 gives 1.
    EXPECT_EQ(p.pivotForwardblockCount(), c.k[0] > 0 ? c.k[0] - 1 : 0);
    // Half a cell short of the overhang: 2 gives 1.5. Without an overhang the result is -0.5,
    // which is the same formula with 0.
    EXPECT_FLOAT_EQ(p.pivotForwardTopPosition(), c.k[0] > 0 ? c.k[0] - 0.5f : -0.5f);
    EXPECT_FLOAT_EQ(p.pivotbackTopPosition(), c.k[1] > 0 ? c.k[1] - 0.5f : -0.5f);
  }
}

TEST_F(PieceTest, FootingOnlyCountsTheRestingLayerAndCellsUseTheRoundingRule) {
  PlayerBlockList& p = Piece({0, 1, 3}, {{0, 0, 3}});
  // The root is one layer up, so the member beneath it is the whole footing.
  ASSERT_EQ(p.GetBottomBlocks2().size(), 1u);
  Block& member = *p.blocks[0];
  // Only the transform moves; the stored cell stays at z 3. The answers below therefore show that
  // these queries round the live position. The root is at z 3, so the member is the rearmost cell
  // at 2 and the foremost at 4.
  member.GetTransform().SetPosition({0, 0, 2.5f});
  EXPECT_EQ(p.GetBackPosition(), (GridPosition{0, 0, 2})) << "2.5 rounds to 2";
  member.GetTransform().SetPosition({0, 0, 3.5f});
  EXPECT_EQ(p.GetForwardPosition(), (GridPosition{0, 0, 4})) << "3.5 rounds to 4";
}

}  // namespace
}  // namespace qt
