// Thousands of random swipes on a generated board: after every settle the piece lies on whole
// cells, turned by whole quarter turns, at whole scales, and the registry's cells follow.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "stage_fixture.h"

namespace qt {
namespace {

using testing_stage::StageText;
using testing_stage::StageWorld;

constexpr int kSize = 10;

// Floor with holes, walls, loose and ghost union cubes on the ground, a few floating above.
std::string GeneratedStage(std::mt19937& rng) {
  std::vector<std::string> floor(kSize, std::string(kSize, '#'));
  std::vector<std::string> ground(kSize, std::string(kSize, '.'));
  std::vector<std::string> above(kSize, std::string(kSize, '.'));
  std::uniform_int_distribution<int> cell(0, kSize - 1);
  auto place = [&](std::vector<std::string>& layer, char c, char over, int n) {
    while (n > 0) {
      int x = cell(rng), z = cell(rng);
      if (x == kSize / 2 && z == kSize / 2) continue;  // the piece's start
      if (layer[z][x] != over) continue;
      layer[z][x] = c;
      --n;
    }
  };
  ground[kSize / 2][kSize / 2] = 'P';
  place(floor, '.', '#', 8);
  place(ground, '#', '.', 6);
  place(ground, 'u', '.', 8);
  place(ground, 'g', '.', 2);
  place(above, 'u', '.', 3);
  auto text = [](const std::vector<std::string>& rows) {
    std::string out;
    for (int z = kSize - 1; z >= 0; --z) out += rows[z] + "\n";
    return out;
  };
  return StageText({{-1, text(floor)}, {0, text(ground)}, {1, text(above)}}, 0.05);
}

bool Whole(float v) { return std::floor(v) == v; }
bool QuarterTurns(float degrees) { return std::fmod(degrees, 90.0f) == 0; }
bool NearQuarterTurns(float degrees) {
  float r = std::fmod(degrees, 90.0f);
  return r < 1e-3f || r > 90 - 1e-3f;
}

void ExpectSnapped(const Transform& t, bool root, const char* what, int swipe) {
  Vec3 p = t.LocalPosition(), e = t.LocalEulerAngles(), s = t.LocalScale();
  EXPECT_TRUE(Whole(p.x) && Whole(p.y) && Whole(p.z))
      << what << " local position " << p.x << "," << p.y << "," << p.z << " after swipe " << swipe;
  EXPECT_TRUE(QuarterTurns(e.x) && QuarterTurns(e.y) && QuarterTurns(e.z))
      << what << " local angles " << e.x << "," << e.y << "," << e.z << " after swipe " << swipe;
  EXPECT_TRUE(Whole(s.x) && Whole(s.y) && Whole(s.z) && s.x != 0 && s.y != 0 && s.z != 0)
      << what << " scale after swipe " << swipe;
  if (root) return;
  Vec3 w = t.Position(), we = t.EulerAngles();
  EXPECT_NEAR(w.x, std::round(w.x), 1e-4f) << what << " after swipe " << swipe;
  EXPECT_NEAR(w.y, std::round(w.y), 1e-4f) << what << " after swipe " << swipe;
  EXPECT_NEAR(w.z, std::round(w.z), 1e-4f) << what << " after swipe " << swipe;
  EXPECT_TRUE(NearQuarterTurns(we.x) && NearQuarterTurns(we.y) && NearQuarterTurns(we.z))
      << what << " world angles " << we.x << "," << we.y << "," << we.z << " after swipe " << swipe;
}

// Several generated boards in turn, so that pieces of many shapes and sizes roll (a grown piece
// tends to get stuck where it stands).
TEST(Soak, RandomSwipesAlwaysSettleOnWholeCells) {
  std::mt19937 rng(20240611);
  const char letters[] = {'F', 'B', 'L', 'R'};
  std::uniform_int_distribution<int> pick(0, 3);
  int accepted = 0, swipes = 0;
  size_t largest = 0;
  for (int board = 0; board < 6 && !::testing::Test::HasFailure(); ++board) {
    StageWorld w;
    // Coarse frames: a roll of 0.05 s takes two, so tweens also complete in large steps.
    w.stepper.SetFrameTime(1.0f / 30);
    ASSERT_TRUE(w.Load(GeneratedStage(rng)));
    w.stepper.Step(2);
    int boardAccepted = 0;
    for (int swipe = 1; swipe <= 350 && !::testing::Test::HasFailure(); ++swipe, ++swipes) {
      int movesBefore = w.Moves();
      char letter = letters[pick(rng)];
      if (swipe % 8 == 0) {
        w.Swipe(letter);
      } else {
        // What a finger's swipe leaves in the controller at its release, without the frames of
        // pointer input: the buffered direction and a drag count.
        w.Move().MoveBuffer = letter == 'F'   ? Vec3::Forward()
                              : letter == 'B' ? Vec3::Back()
                              : letter == 'L' ? Vec3::Left()
                                              : Vec3::Right();
        w.Move().touchCount = 1;
        w.stepper.Step();
      }
      w.Settle(200);
      boardAccepted += w.Moves() - movesBefore;

      ExpectSnapped(w.Root(), true, "root", swipe);
      for (const Ref<Block>& b : w.Piece().blocks)
        ExpectSnapped(b->GetTransform(), false, "member", swipe);
      // Cubes of the piece may share a cell: only the leading layer's landing cells are
      // tested, so another cube can come down inside a loose union cube, which then joins.
      largest = std::max(largest, w.Piece().blocks.size() + 1);

      w.stepper.Step();
      for (const Ref<Block>& b : w.Board().blocks)
        EXPECT_EQ(b->position, Utility::ToGridPosition(b->GetTransform().Position()))
            << "stored cell behind its transform, board " << board << " swipe " << swipe;
    }
    EXPECT_EQ(w.Moves(), boardAccepted);
    EXPECT_EQ(w.CountLines("（block）ないです"), boardAccepted);
    accepted += boardAccepted;
  }
  // The run must have exercised rolls, refusals and grown pieces to mean anything.
  EXPECT_EQ(swipes, 2100);
  EXPECT_GT(accepted, swipes / 4);
  EXPECT_LT(accepted, swipes);
  EXPECT_GE(largest, 5u);
}

}  // namespace
}  // namespace qt
