// The registry's lookups against a plain pass over its blocks in order, on a crowded random
// board whose blocks keep moving; and the falling step.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/physics.h"
#include "game/board/block_observer.h"
#include "game/common/utility.h"

namespace qt {
namespace {

const BlockType kKinds[] = {BlockType::Block,       BlockType::Union, BlockType::Goal,
                            BlockType::Prohibition, BlockType::Key,   BlockType::keyhole,
                            BlockType::Ghost};

// The first block in registry order whose stored cell is `p` (and of `kind` when given).
Block* Linear(const BlockObserver& board, GridPosition p, const BlockType* kind) {
  for (const Ref<Block>& ref : board.blocks)
    if (Block* b = ref.Get(); b && b->position == p && (!kind || b->blockType == *kind)) return b;
  return nullptr;
}

void ExpectSameAnswers(const BlockObserver& board, int round) {
  for (int x = -1; x <= 5; ++x)
    for (int y = -2; y <= 2; ++y)
      for (int z = -1; z <= 5; ++z) {
        GridPosition p{x, y, z};
        Block* any = Linear(board, p, nullptr);
        ASSERT_EQ(board.GetBlock(p), any)
            << "round " << round << " at " << x << "," << y << "," << z;
        ASSERT_EQ(board.BlockCheck(p), any != nullptr);
        for (BlockType k : kKinds) {
          Block* typed = Linear(board, p, &k);
          ASSERT_EQ(board.GetBlock(p, k), typed) << "round " << round << " kind " << int(k);
          ASSERT_EQ(board.BlockTypeCheck(p, k), typed != nullptr);
          ASSERT_EQ(board.BlockObject(p, k), typed ? &typed->Object() : nullptr);
        }
        BlockType u = BlockType::Union;
        Block* firstUnion = Linear(board, p, &u);
        ASSERT_EQ(board.GetUnionBlockUnionOn(p), firstUnion && firstUnion->Unionon);
      }
}

TEST(RegistryIndex, AnswersAsALinearPassWhileBlocksMove) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 4), kind(0, 6), flat(-1, 1);
  Engine engine;
  FrameStepper stepper{engine};
  engine.RegisterScene("Board", [&](Engine& e) {
    SceneObject& root = e.CreateObject("boxObsever");
    root.AddComponent<BlockObserver>();
    // 200 blocks on 5 x 3 x 5 cells: most cells hold several, of mixed kinds.
    for (int i = 0; i < 200; ++i) {
      SceneObject& o = e.CreateObject("cube", &root.GetTransform());
      o.GetTransform().SetPosition({static_cast<float>(coord(rng)), static_cast<float>(flat(rng)),
                                    static_cast<float>(coord(rng))});
      Block& b = o.AddComponent<Block>();
      b.blockType = kKinds[kind(rng)];
      b.Unionon = i % 3 == 0;
    }
  });
  engine.LoadSceneNow("Board");
  BlockObserver& board = *engine.Find("boxObsever")->FindOwn<BlockObserver>();
  ASSERT_EQ(board.blocks.size(), 200u);
  ExpectSameAnswers(board, 0);  // every stored cell still (0, 0, 0)
  stepper.Step();
  ExpectSameAnswers(board, 1);
  for (int round = 2; round < 8 && !::testing::Test::HasFatalFailure(); ++round) {
    // Move a few dozen blocks: the answers follow the stored cells, which lag a frame.
    for (int i = 0; i < 40; ++i) {
      Block& b = *board.blocks[static_cast<size_t>(rng() % 200)];
      b.GetTransform().SetPosition(
          b.GetTransform().Position() +
          Vec3{static_cast<float>(flat(rng)), 0, static_cast<float>(flat(rng))});
    }
    ExpectSameAnswers(board, round);
    stepper.Step();
    ExpectSameAnswers(board, round);
  }
}

// A block over a floor cube falls 0.1 a call until the floor's top lies within half a cell below
// its centre, then snaps to its cell; exempt blocks and other kinds stay.
TEST(BlockFall, DropsByATenthThenSnapsOntoItsCell) {
  Engine engine;
  FrameStepper stepper{engine};
  engine.RegisterScene("Board", [](Engine& e) {
    SceneObject& root = e.CreateObject("boxObsever");
    root.AddComponent<BlockObserver>();
    auto add = [&](Vec3 at, BlockType kind, bool exempt) {
      SceneObject& o = e.CreateObject("cube", &root.GetTransform());
      o.GetTransform().SetPosition(at);
      Block& b = o.AddComponent<Block>();
      b.blockType = kind;
      b.FallCancel = exempt;
      o.AddComponent<HitBox>();
    };
    add({0, -1, 0}, BlockType::Block, false);     // the floor: it rests on nothing and falls too
    add({0, 0.25f, 0}, BlockType::Union, false);  // hangs over the floor
    add({1, 2, 0}, BlockType::Union, true);       // exempt
    add({2, 2, 0}, BlockType::Key, false);        // another kind
  });
  engine.LoadSceneNow("Board");
  BlockObserver& board = *engine.Find("boxObsever")->FindOwn<BlockObserver>();
  Transform& hanging = board.blocks[1]->GetTransform();
  const float expected[] = {0.15f, 0.05f, -0.05f};  // 0.65, 0.55, 0.45 above the floor's top
  for (float y : expected) {
    board.BlockFall(BlockType::Union);
    EXPECT_NEAR(hanging.Position().y, y, 1e-6f);
  }
  board.BlockFall(BlockType::Union);
  EXPECT_EQ(hanging.Position(), (Vec3{0, 0, 0})) << "the floor within 0.5 below: snapped";
  board.BlockFall(BlockType::Union);
  EXPECT_EQ(hanging.Position(), (Vec3{0, 0, 0})) << "and it stays";
  board.BlockFall(BlockType::Key);
  EXPECT_NEAR(board.blocks[3]->GetTransform().Position().y, 1.9f, 1e-6f) << "nothing below";
  EXPECT_EQ(board.blocks[2]->GetTransform().Position(), (Vec3{1, 2, 0}));
  EXPECT_EQ(board.blocks[0]->GetTransform().Position(), (Vec3{0, -1, 0}));
}

}  // namespace
}  // namespace qt
