// The union walk: loose union cubes touching the piece face to face join it, through chains, once;
// ghost cubes fade and pulse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "stage_fixture.h"

namespace qt {
namespace {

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

}  // namespace
}  // namespace qt
