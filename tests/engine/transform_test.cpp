#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

#include "engine/engine.h"

namespace qt {
namespace {

std::string Show(Vec3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

#define EXPECT_VEC_NEAR(actual, expected, tolerance)     \
  EXPECT_LT(Distance((actual), (expected)), (tolerance)) \
      << #actual << " = " << Show(actual) << ", want " << Show(expected)

class TransformTest : public ::testing::Test {
 protected:
  Engine engine;
  Transform& Make(const char* name, Transform* parent = nullptr) {
    return engine.CreateObject(name, parent).GetTransform();
  }
};

TEST_F(TransformTest, WorldAndLocalPositionUnderARotatedScaledParent) {
  Transform& parent = Make("parent");
  parent.SetLocalPosition({1, 2, 3});
  parent.SetLocalEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  Transform& child = Make("child", &parent);
  child.SetLocalPosition({1, 0, 0});

  // +90 about y takes right to back; the parent's scale doubles the offset.
  EXPECT_VEC_NEAR(child.Position(), (Vec3{1, 2, 1}), 1e-5f);
  EXPECT_VEC_NEAR(child.WorldScale(), (Vec3{2, 2, 2}), 1e-6f);
  EXPECT_VEC_NEAR(child.Forward(), Vec3::Right(), 1e-6f);

  child.SetPosition({5, 2, 3});
  EXPECT_VEC_NEAR(child.LocalPosition(), (Vec3{0, 0, 2}), 1e-5f);
  EXPECT_VEC_NEAR(child.Position(), (Vec3{5, 2, 3}), 1e-5f);
  EXPECT_VEC_NEAR(parent.PointToLocal(parent.PointToWorld({3, -1, 4})), (Vec3{3, -1, 4}), 1e-5f);
  EXPECT_VEC_NEAR(child.LocalToWorld().TransformPoint({0.5f, 0, 0}),
                  child.PointToWorld({0.5f, 0, 0}), 1e-5f);

  child.SetRotation(Quat::Identity());
  EXPECT_LT(Angle(child.LocalRotation(), Quat::Euler(0, -90, 0)), 1e-3f);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessToldNot) {
  Transform& a = Make("a");
  a.SetLocalPosition({4, 0, -2});
  a.SetLocalEulerAngles({90, 0, 0});
  a.SetLocalScale({2, 1, 0.5f});
  Transform& b = Make("b");
  b.SetLocalPosition({-1, 3, 0});
  b.SetLocalEulerAngles({0, 0, 90});

  Transform& item = Make("item");
  item.SetLocalPosition({1, 1, 1});
  item.SetLocalEulerAngles({0, 90, 0});

  for (Transform* parent : {&a, &b, static_cast<Transform*>(nullptr), &b}) {
    Vec3 pos = item.Position();
    Quat rot = item.Rotation();
    Vec3 scale = item.WorldScale();
    item.SetParent(parent);
    EXPECT_EQ(item.Parent(), parent);
    EXPECT_VEC_NEAR(item.Position(), pos, 1e-5f);
    EXPECT_LT(Angle(item.Rotation(), rot), 1e-3f);
    EXPECT_VEC_NEAR(item.WorldScale(), scale, 1e-5f);
  }
  EXPECT_EQ(b.ChildCount(), 1);
  EXPECT_EQ(a.ChildCount(), 0);

  Vec3 local = item.LocalPosition();
  item.SetParent(&a, false);
  EXPECT_EQ(item.LocalPosition(), local);
  EXPECT_VEC_NEAR(item.Position(), a.PointToWorld(local), 1e-5f);

  // A cycle is refused and changes nothing.
  a.SetParent(&item);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(item.Parent(), &a);
}

TEST_F(TransformTest, RotateTurnsAboutTheObjectsOwnAxes) {
  Transform& t = Make("t");
  t.SetEulerAngles({0, 90, 0});  // own x axis now points back
  t.Rotate({90, 0, 0});
  // About its own x (world back), forward goes down; about world x it would stay right.
  EXPECT_VEC_NEAR(t.Forward(), Vec3::Down(), 1e-5f);
  EXPECT_VEC_NEAR(t.Right(), Vec3::Back(), 1e-5f);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTargetWithUpTowardsTheGivenUp) {
  Transform& parent = Make("parent");
  parent.SetLocalEulerAngles({0, 0, 90});
  parent.SetLocalPosition({1, 0, 0});
  Transform& t = Make("t", &parent);
  t.SetPosition({1, 1, 1});

  t.LookAt({1, 1, -4});
  EXPECT_VEC_NEAR(t.Forward(), Vec3::Back(), 1e-5f);
  EXPECT_VEC_NEAR(t.Up(), Vec3::Up(), 1e-5f);

  t.LookAt({6, 1, 1}, Vec3::Forward());
  EXPECT_VEC_NEAR(t.Forward(), Vec3::Right(), 1e-5f);
  EXPECT_VEC_NEAR(t.Up(), Vec3::Forward(), 1e-5f);

  t.LookAt({4, 5, 1});
  EXPECT_VEC_NEAR(t.Forward(), (Vec3{0.6f, 0.8f, 0}), 1e-5f);
  EXPECT_GT(Dot(t.Up(), Vec3::Up()), 0);

  Quat before = t.Rotation();
  t.LookAt(t.Position());  // no direction: unchanged
  EXPECT_EQ(t.Rotation(), before);
}

// A whole-number rotation matrix, the exact model of a cube's orientation.
using IntRot = std::array<std::array<int, 3>, 3>;

IntRot Mul(const IntRot& a, const IntRot& b) {
  IntRot r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

// +90 degrees about a board axis, right-handed on coordinates.
IntRot QuarterTurn(int axis) {
  IntRot r{};
  r[axis][axis] = 1;
  int p = (axis + 1) % 3, q = (axis + 2) % 3;
  r[q][p] = 1;
  r[p][q] = -1;
  return r;
}

Vec3 Apply(const IntRot& r, Vec3 v) {
  float c[3] = {v.x, v.y, v.z}, o[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) o[i] += static_cast<float>(r[i][j]) * c[j];
  return {o[0], o[1], o[2]};
}

bool Whole(Vec3 v) {
  return v.x == std::round(v.x) && v.y == std::round(v.y) && v.z == std::round(v.z);
}

TEST_F(TransformTest, ThousandQuarterTurnRollsRoundBackToWholeCellsAndRightAngles) {
  // A cube with a second cube joined to it, rolled over its leading bottom edge the way the
  // piece is: parented to a pivot on the edge, turned in nine small steps, detached, snapped.
  Transform& cube = Make("cube");
  Transform& joined = Make("joined", &cube);
  joined.SetLocalPosition({0, 0, 1});
  IntRot model{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Vec3 cell{};

  const Vec3 directions[] = {Vec3::Forward(), Vec3::Back(), Vec3::Right(), Vec3::Left()};
  std::mt19937 random(20240611);
  for (int roll = 0; roll < 1000; ++roll) {
    Vec3 d = directions[random() % 4];
    Transform& pivot = Make("pivot");
    pivot.SetPosition(cube.Position() + d * 0.5f + Vec3::Down() * 0.5f);
    cube.SetParent(&pivot);
    Vec3 axis = Cross(Vec3::Up(), d);
    for (int step = 0; step < 9; ++step)
      pivot.SetRotation(Quat::AngleAxis(10, axis) * pivot.Rotation());
    cube.SetParent(nullptr);
    engine.Destroy(pivot.Object());
    engine.Frame(0);

    // The board model: the cube moves one cell, its orientation turns a quarter.
    cell += d;
    int axisIndex = axis.x != 0 ? 0 : 2;
    IntRot turn = QuarterTurn(axisIndex);
    if (axis.x + axis.z < 0) turn = Mul(turn, Mul(turn, turn));  // -90 is three +90s
    model = Mul(turn, model);

    Vec3 pos = RoundHalfEven(cube.Position());
    Vec3 euler = RoundHalfEven(cube.EulerAngles());
    ASSERT_TRUE(Whole(pos) && Whole(euler)) << "roll " << roll;
    for (float a : {euler.x, euler.y, euler.z})
      ASSERT_EQ(std::fmod(a, 90.0f), 0.0f) << "roll " << roll << " " << Show(euler);
    ASSERT_EQ(pos, cell) << "roll " << roll;
    cube.SetPosition(pos);
    cube.SetEulerAngles(euler);

    // The snapped angles name the model's orientation, and the joined cube sits on a cell.
    for (Vec3 v : {Vec3::Right(), Vec3::Up(), Vec3::Forward()})
      ASSERT_EQ(RoundHalfEven(cube.DirectionToWorld(v)), Apply(model, v)) << "roll " << roll;
    ASSERT_EQ(RoundHalfEven(joined.Position()), cell + Apply(model, Vec3::Forward()))
        << "roll " << roll;
    ASSERT_LT(Distance(joined.Position(), RoundHalfEven(joined.Position())), 1e-4f);
  }
}

}  // namespace
}  // namespace qt
