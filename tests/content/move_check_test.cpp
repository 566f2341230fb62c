// Whether a roll is allowed: landing cells free of blocks outside the piece, floor under the far
// end of the landing, a line for every failed test and a marker on every missing floor cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/error_block_control.h"
#include "stage_fixture.h"

namespace qt {
namespace {

using testing_stage::StageText;
using testing_stage::StageWorld;

constexpr const char* kTaken = "ありますねぇ！";
constexpr const char* kNoFloor = "は下ないです";

// Map lines for cells (x, z) with 0 <= x, z < size; `at` gives each cell's character.
template <class F>
std::string Map(int size, F at) {
  std::string out;
  for (int z = size - 1; z >= 0; --z) {
    for (int x = 0; x < size; ++x) out += at(x, z);
    out += '\n';
  }
  return out;
}

std::vector<GridPosition> MarkerCells(StageWorld& w) {
  std::vector<ErrorBlockControl*> markers;
  w.engine.FindComponents(markers);
  std::vector<GridPosition> out;
  for (ErrorBlockControl* m : markers) {
    Vec3 p = m->GetTransform().Position();
    GridPosition cell = Utility::ToGridPosition({p.x, p.y - 0.5001f, p.z});
    // On the top face of the missing cube: (0, -1, 1) is marked at (0, -0.4999, 1).
    EXPECT_EQ(p, (Vec3{static_cast<float>(cell.x), static_cast<float>(cell.y) + 0.5001f,
                       static_cast<float>(cell.z)}));
    out.push_back(cell);
  }
  return out;
}

struct SingleCase {
  const char* name;
  Vec3 direction;
  bool floor;  // the floor cube beyond the piece is there
  bool wall;   // a wall stands on the landing cell
  std::vector<std::string> lines;
};

// A lone cube at (1, 0, 1) on a 3 x 3 floor, rolled one way; the neighbour cell in that direction
// may lack its floor or hold a wall.
TEST(MoveCheck, SingleCubeFourWays) {
  const Vec3 dirs[] = {Vec3::Forward(), Vec3::Back(), Vec3::Right(), Vec3::Left()};
  std::vector<SingleCase> cases;
  for (Vec3 d : dirs) {
    bool forward = d == Vec3::Forward();
    cases.push_back({"clear", d, true, false, {}});
    cases.push_back({"no floor", d, false, false, {kNoFloor}});
    cases.push_back({"wall", d, true, true, {kTaken}});
    // Forward tests the landing cell first, the other three the floor first.
    cases.push_back({"wall and no floor", d, false, true,
                     forward ? std::vector<std::string>{kTaken, kNoFloor}
                             : std::vector<std::string>{kNoFloor, kTaken}});
  }
  for (const SingleCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.name << " towards " << c.direction.x << "," << c.direction.z);
    int nx = 1 + static_cast<int>(c.direction.x), nz = 1 + static_cast<int>(c.direction.z);
    std::string floor =
        Map(3, [&](int x, int z) { return x == nx && z == nz && !c.floor ? '.' : '#'; });
    std::string top = Map(3, [&](int x, int z) {
      if (x == 1 && z == 1) return 'P';
      return x == nx && z == nz && c.wall ? '#' : '.';
    });
    StageWorld w;
    ASSERT_TRUE(w.Load(StageText({{-1, floor}, {0, top}})));
    w.stepper.Step();
    w.log.Clear();
    EXPECT_EQ(w.Move().MoveCheck(c.direction), c.lines.empty());
    EXPECT_EQ(w.log.Debug(), c.lines);
    std::vector<GridPosition> expected;
    if (!c.floor) expected.push_back({nx, -1, nz});
    EXPECT_EQ(MarkerCells(w), expected);
    EXPECT_EQ(w.Move().markedCells, expected);
  }
}

TEST(MoveCheck, NoMoveAndOddVectorsRunNoCheck) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, "...\n...\n...\n"}, {0, "...\n.P.\n...\n"}})));
  w.stepper.Step();
  w.log.Clear();
  for (Vec3 d : {Vec3{}, Vec3{1, 0, 1}, Vec3{0, 0, 2}, Vec3::Up()})
    EXPECT_FALSE(w.Move().MoveCheck(d));
  EXPECT_TRUE(w.log.Debug().empty());
  EXPECT_TRUE(MarkerCells(w).empty());
}

// An upright column, root (0, 0, 0) under a member (0, 1, 0), rolling forward: the member lands
// on (0, 0, 2) over floor (0, -1, 2), the root on (0, 0, 1) over floor (0, -1, 1).
struct ColumnCase {
  const char* name;
  std::string floor;   // layer -1, lines z = 2, 1, 0
  std::string ground;  // layer 0
  bool allowed;
  std::vector<std::string> lines;
  std::vector<GridPosition> markers;
};

TEST(MoveCheck, UprightColumnForward) {
  const ColumnCase cases[] = {
      {"floor under both landing cells", "#\n#\n#\n", ".\n.\nP\n", true, {}, {}},
      {"no floor under the member's landing",
       ".\n#\n#\n",
       ".\n.\nP\n",
       false,
       {kNoFloor},
       {{0, -1, 2}}},
      {"no floor under the root's landing",
       "#\n.\n#\n",
       ".\n.\nP\n",
       false,
       {kNoFloor},
       {{0, -1, 1}}},
      {"wall on the member's landing", "#\n#\n#\n", "#\n.\nP\n", false, {kTaken}, {}},
      {"wall on the root's landing", "#\n#\n#\n", ".\n#\nP\n", false, {kTaken}, {}},
      {"a loose union cube on the member's landing", "#\n#\n#\n", "u\n.\nP\n", false, {kTaken}, {}},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.name);
    StageWorld w;
    ASSERT_TRUE(w.Load(StageText({{-1, c.floor}, {0, c.ground}, {1, ".\n.\nu\n"}})));
    w.stepper.Step();
    ASSERT_EQ(w.Piece().blocks.size(), 1u);
    w.log.Clear();
    EXPECT_EQ(w.Move().MoveCheck(Vec3::Forward()), c.allowed);
    EXPECT_EQ(w.log.Debug(), c.lines);
    EXPECT_EQ(MarkerCells(w), c.markers);
  }
}

TEST(MoveCheck, OnlyLooseUnionCubesTakeALandingCell) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, "#\n#\n#\n"}, {0, "u\n.\nP\n"}, {1, ".\n.\nu\n"}})));
  w.stepper.Step();
  Block& loose = *w.Board().GetBlock({0, 0, 2}, BlockType::Union);
  ASSERT_FALSE(loose.Unionon);
  EXPECT_FALSE(w.Move().MoveCheck(Vec3::Forward()));
  loose.Unionon = true;  // as a joined cube of the piece reads
  w.log.Clear();
  EXPECT_TRUE(w.Move().MoveCheck(Vec3::Forward()));
  EXPECT_TRUE(w.log.Debug().empty());
}

// Overhang of two: root (0, 0, 0), members (0, 1, 0), (0, 1, 1), (0, 1, 2). The leading member
// lands on (0, 0, 3) over (0, -1, 3); the root lands on its own cell and needs no floor ahead.
TEST(MoveCheck, OverhangLandsTheLeadingCubeBeyondIt) {
  const std::string floor = "#\n.\n.\n#\n";
  const std::string top = ".\nu\nu\nu\n";
  {
    StageWorld w;
    ASSERT_TRUE(w.Load(StageText({{-1, floor}, {0, ".\n.\n.\nP\n"}, {1, top}})));
    w.stepper.Step();
    ASSERT_EQ(w.Piece().blocks.size(), 3u);
    ASSERT_EQ(w.Piece().pivotForwardblockCount2(), 2);
    w.log.Clear();
    EXPECT_TRUE(w.Move().MoveCheck(Vec3::Forward())) << "floor only at (0, -1, 3) is enough";
    EXPECT_TRUE(w.log.Debug().empty());
  }
  {
    StageWorld w;
    ASSERT_TRUE(w.Load(StageText({{-1, ".\n#\n#\n#\n"}, {0, "#\n.\n.\nP\n"}, {1, top}})));
    w.stepper.Step();
    w.log.Clear();
    EXPECT_FALSE(w.Move().MoveCheck(Vec3::Forward()));
    EXPECT_EQ(w.log.Debug(), (std::vector<std::string>{kNoFloor, kTaken}));
    EXPECT_EQ(MarkerCells(w), (std::vector<GridPosition>{{0, -1, 3}}));
  }
}

}  // namespace
}  // namespace qt
