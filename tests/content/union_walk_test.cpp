// The union walk: loose union cubes touching the piece face to face join it, through chains, once;
// ghost cubes fade and pulse.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "stage_fixture.h"

namespace qt {
namespace {

using testing_stage::Layer;
using testing_stage::StageText;
using testing_stage::StageWorld;

int Plays(StageWorld& w) { return w.Move().particle->PlayCount(); }

// Root (0, 0, 0); a chain (1, 0, 0), (2, 0, 0), (2, 0, 1), (2, 0, 2); and two cubes that only
// share an edge or a corner with the piece: (3, 0, 3) and (1, 1, 1).
TEST(UnionWalk, ChainsJoinInTheFirstFrameAndDiagonalsStay) {
  StageWorld w;
  ASSERT_TRUE(
      w.Load(StageText({{0, "...u\n..u.\n..u.\nPuu.\n"}, {1, "....\n....\n.u..\n....\n"}})));
  BlockObserver& board = w.Board();
  EXPECT_TRUE(w.Piece().blocks.empty()) << "nothing joins before the first frame";
  w.stepper.Step();
  EXPECT_EQ(w.Cells(),
            (std::vector<GridPosition>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {2, 0, 2}}))
      << "the whole chain, in walk order";
  for (const Ref<Block>& b : w.Piece().blocks) {
    EXPECT_TRUE(b->Unionon && b->FallCancel);
    EXPECT_EQ(b->GetTransform().Parent(), &w.Root());
  }
  for (GridPosition diagonal : {GridPosition{3, 0, 3}, GridPosition{1, 1, 1}}) {
    Block* b = board.GetBlock(diagonal, BlockType::Union);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->Unionon || b->FallCancel);
    EXPECT_EQ(b->GetTransform().Parent(), &board.GetTransform());
  }
  EXPECT_EQ(Plays(w), 4);
  w.stepper.Step(120);  // walked again every idle frame
  EXPECT_EQ(w.Piece().blocks.size(), 4u) << "never added twice";
  EXPECT_EQ(Plays(w), 4) << "the effect plays once per joining cube";
}

TEST(UnionWalk, CubesAboveAndBelowJoin) {
  StageWorld w;
  ASSERT_TRUE(
      w.Load(StageText({{-1, "...\n.u.\n...\n"}, {0, "...\n.P.\n...\n"}, {1, "...\n.u.\n...\n"}})));
  w.stepper.Step();
  EXPECT_EQ(w.Cells(), (std::vector<GridPosition>{{1, 0, 1}, {1, 1, 1}, {1, -1, 1}}))
      << "up is walked before down";
}

// An upright pair rolls forward; its member then touches a loose cube that the root never does.
TEST(UnionWalk, CubeTouchingOnlyAJoinedCubeJoinsInTheNextIdleFrame) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, "#\n#\n#\n#\n"}, {0, "u\n.\n.\nP\n"}, {1, ".\n.\n.\nu\n"}})));
  w.stepper.Step();
  ASSERT_EQ(w.Piece().blocks.size(), 1u);
  Block& far = *w.Board().GetBlock({0, 0, 3}, BlockType::Union);
  w.StartMove(Vec3::Forward());
  w.Settle();
  EXPECT_FALSE(far.Unionon) << "the walk runs only when the piece is idle again";
  w.stepper.Step();
  EXPECT_TRUE(far.Unionon);
  EXPECT_EQ(w.Cells(), (std::vector<GridPosition>{{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}));
  EXPECT_EQ(Plays(w), 2);
  w.stepper.Step(30);
  EXPECT_EQ(w.Piece().blocks.size(), 2u);
  EXPECT_EQ(Plays(w), 2);
}

// A ghost cube at (1, 0, 0) and a plain union cube at (0, 0, 1) both join in the first frame.
TEST(UnionWalk, GhostFadesOutThenPulsesEveryFourAndAHalfSeconds) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{0, "u.\nPg\n"}})));
  SceneObject& ghost = w.Board().blocks[1]->Object();
  SceneObject& plain = w.Board().blocks[0]->Object();
  ASSERT_EQ(w.Board().blocks[2]->GetBlockType(), BlockType::Ghost);
  MeshRenderer& ghostLook = *ghost.FindOwn<MeshRenderer>();
  MeshRenderer& plainLook = *plain.FindOwn<MeshRenderer>();
  const Color plainBefore = plainLook.CommonMaterial()->GetColor();
  const Color ghostBefore = ghostLook.CommonMaterial()->GetColor();
  ASSERT_EQ(ghostBefore.a, 1);

  // alpha[k]: the ghost's alpha after k frames; it joins in frame 1.
  std::vector<float> alpha{1};
  for (int k = 1; k <= 60 * 11; ++k) {
    w.stepper.Step();
    alpha.push_back(ghostLook.CommonMaterial()->GetColor().a);
  }
  ASSERT_TRUE(ghost.FindOwn<Block>()->Unionon);
  EXPECT_NEAR(alpha[30], 0.25f, 0.01f) << "half way through 1 s, eased out";
  EXPECT_NEAR(alpha[60], 0, 1e-4f) << "0 after 1 s";
  EXPECT_LT(*std::max_element(alpha.begin() + 61, alpha.begin() + 240), 1e-4f) << "3 s hold";
  auto peak = [&](int from, int to) {
    return static_cast<int>(std::max_element(alpha.begin() + from, alpha.begin() + to) -
                            alpha.begin());
  };
  int first = peak(61, 330), second = peak(331, 600);
  EXPECT_NEAR(alpha[first], 0.3f, 1e-3f);
  EXPECT_NEAR(alpha[second], 0.3f, 1e-3f);
  EXPECT_NEAR(first, 60 + 225, 2) << "peak 3.75 s into each cycle";
  EXPECT_NEAR(second - first, 270, 2) << "a cycle lasts 4.5 s";
  EXPECT_NEAR(alpha[first + 45], 0, 1e-3f) << "back to 0 within 0.75 s";
  Color ghostNow = ghostLook.CommonMaterial()->GetColor();
  EXPECT_EQ((Color{ghostNow.r, ghostNow.g, ghostNow.b, 1}), ghostBefore) << "only alpha moves";
  EXPECT_EQ(plainLook.CommonMaterial()->GetColor(), plainBefore) << "a plain cube keeps its colour";
  EXPECT_EQ(w.CountLines("よばれた"), 1);
}

// A ghost cube that has nothing to fade still joins, and its fade is still logged.
TEST(UnionWalk, GhostWithoutAMaterialJoinsAndLogsItsFade) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{0, "u.\nPg\n"}})));
  Block& ghost = *w.Board().blocks[1];
  ASSERT_EQ(w.Board().blocks[2]->GetBlockType(), BlockType::Ghost);
  ghost.Object().FindOwn<MeshRenderer>()->SetCommonMaterial(nullptr);
  w.stepper.Step();
  EXPECT_TRUE(ghost.Unionon);
  EXPECT_EQ(w.CountLines("よばれた"), 1);
}

// The join order as the walk has always made it: from the root, forward, back, right, left, up,
// down; from each cube depth first, left, right, down, up, back, forward. Written recursively
// here on purpose, as the game's walk once was.
class ReferenceWalk {
 public:
  explicit ReferenceWalk(const puzzle::Stage& stage) {
    for (const puzzle::StageBlock& b : stage.blocks)
      if (b.kind == BlockType::Union) loose_.insert(Key({b.cell.x, b.cell.y, b.cell.z}));
    GridPosition root{stage.root.x, stage.root.y, stage.root.z};
    order_.push_back(root);
    for (GridPosition d :
         {dir::kForward, dir::kBack, dir::kRight, dir::kLeft, dir::kUp, dir::kDown})
      Visit(root + d);
  }
  const std::vector<GridPosition>& Order() const { return order_; }

 private:
  static std::tuple<int, int, int> Key(GridPosition p) { return {p.x, p.y, p.z}; }
  void Visit(GridPosition cell) {
    if (!loose_.erase(Key(cell))) return;
    order_.push_back(cell);
    for (GridPosition d :
         {dir::kLeft, dir::kRight, dir::kDown, dir::kUp, dir::kBack, dir::kForward})
      Visit(cell + d);
  }
  std::set<std::tuple<int, int, int>> loose_;
  std::vector<GridPosition> order_;
};

// Boards of 6 x 6 x 3 cells, about half of them union cubes, in tangled clusters: the walk joins
// what it reaches in the same order as the recursive walk.
TEST(UnionWalk, JoinOrderOfTangledClustersIsTheDepthFirstOne) {
  std::mt19937 random(7);
  for (int board = 0; board < 25; ++board) {
    SCOPED_TRACE(board);
    std::vector<Layer> layers;
    for (int y = -1; y <= 1; ++y) {
      std::string map;
      for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
          const bool root = y == 0 && row == 2 && column == 3;
          map += root ? 'P' : random() % 100 < 55 ? (random() % 8 == 0 ? 'g' : 'u') : '.';
        }
        map += '\n';
      }
      layers.push_back({y, map});
    }
    StageWorld w;
    ASSERT_TRUE(w.Load(StageText(layers)));
    w.stepper.Step();
    EXPECT_EQ(w.Cells(), ReferenceWalk(w.stage).Order());
  }
}

// Runs `body` on a thread whose stack is far smaller than a walk that takes stack per cube would
// need for thousands of cubes (the web build's stack is smaller than the desktop's).
void OnSmallStack(const std::function<void()>& body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  auto run = [](void* f) -> void* {
    (*static_cast<const std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// The largest cluster a stage may hold: two full layers of union cubes around the root, 8,191
// cubes that all join in the first frame, in the recursive walk's order.
TEST(UnionWalk, TheLargestClusterJoinsWithoutDeepStack) {
  std::string full, withRoot;
  for (int row = 0; row < 64; ++row) {
    full += std::string(64, 'u') + "\n";
    withRoot += (row == 63 ? "P" + std::string(63, 'u') : std::string(64, 'u')) + "\n";
  }
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, full}, {0, withRoot}})));
  ASSERT_EQ(w.stage.blocks.size(), 8191u);
  OnSmallStack([&] { w.stepper.Step(); });
  EXPECT_EQ(w.Piece().blocks.size(), 8191u);
  EXPECT_EQ(w.Cells(), ReferenceWalk(w.stage).Order());
  EXPECT_EQ(Plays(w), 8191);
}

}  // namespace
}  // namespace qt
