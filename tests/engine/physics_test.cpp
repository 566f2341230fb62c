/*
 * Casts rays into a small fixed scene of boxes and checks which box is hit, how far away, where
 * and on which face. The fixture's constructor places the boxes before each test, and CastRay
 * reports through its RayHit argument while returning whether anything was hit. The first test
 * walks a table of rays; the second changes one box step by step, so its checks depend on the
 * state the earlier lines leave.
 */
#include "engine/physics.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"

namespace qt {
namespace {

class CastRayTest : public ::testing::Test {
 protected:
  // A box is one unit wide unless sized, so near spans z 4.5 to 5.5 and far, two units wide, 9 to
  // 11. The floor's top and the block's underside meet at y = -10.5, which the resting block case
  // relies on.
  CastRayTest() {
    Box("near", {0, 0, 5});
    Box("far", {0, 0, 10}).SetSize({2, 2, 2});
    Box("turned", {10, 0, 0}).GetTransform().SetEulerAngles({0, 45, 0});
    Box("stretched", {-10, 0, 0}).GetTransform().SetLocalScale({1, 1, 4});
    Box("floor", {0, -11, 0});
    Box("block", {0, -10, 0});
  }

  HitBox& Box(const std::string& name, Vec3 position) {
    SceneObject& o = engine.CreateObject(name);
    o.GetTransform().SetPosition(position);
    return o.AddComponent<HitBox>();
  }

  Engine engine;
};

TEST_F(CastRayTest, HitsTheNearestBoxWithinReach) {
  const float kCorner = 0.70710678f;  // half the diagonal of a unit square
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    const char* hitName;  // nullptr: no hit
    float distance;
    Vec3 normal;
  } cases[] = {
      {"straight ahead", {0, 0, 0}, {0, 0, 1}, 100, "near", 4.5f, {0, 0, -1}},
      {"direction need not be unit", {0, 0, 0}, {0, 0, 3}, 100, "near", 4.5f, {0, 0, -1}},
      {"away from everything", {0, 0, 0}, {0, 0, -1}, 100, nullptr, 0, {}},
      {"just short", {0, 0, 0}, {0, 0, 1}, 4.4f, nullptr, 0, {}},
      {"reach is inclusive", {0, 0, 0}, {0, 0, 1}, 4.5f, "near", 4.5f, {0, 0, -1}},
      {"beside the small box", {0.6f, 0, 0}, {0, 0, 1}, 100, "far", 9, {0, 0, -1}},
      {"between the boxes", {0, 0, 7}, {0, 0, 1}, 100, "far", 2, {0, 0, -1}},
      {"from inside a box", {0, 0, 5}, {0, 0, 1}, 100, "far", 4, {0, 0, -1}},
      {"back from beyond", {0, 0, 20}, {0, 0, -1}, 100, "far", 9, {0, 0, 1}},
      {"onto a turned corner", {10, 0, -5}, {0, 0, 1}, 100, "turned", 5 - kCorner, {}},
      // 0.6 off centre misses an upright unit box but not one turned by 45 degrees.
      {"turned box reaches wider",
       {10.6f, 0, -5},
       {0, 0, 1},
       100,
       "turned",
       5 - (kCorner - 0.6f),
       {kCorner, 0, -kCorner}},
      {"scaled box", {-10, 0, -5}, {0, 0, 1}, 100, "stretched", 3, {0, 0, -1}},
      {"sideways onto scaled box", {-15, 0, 1.9f}, {1, 0, 0}, 100, "stretched", 4.5f, {-1, 0, 0}},
      // A block casting down from its own centre sees past itself to the floor below.
      {"resting block", {0, -10, 0}, {0, -1, 0}, 0.5f, "floor", 0.5f, {0, 1, 0}},
      {"block still in the air", {0, -9.7f, 0}, {0, -1, 0}, 0.5f, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RayHit hit;
    bool found = CastRay(c.origin, c.direction, c.maxDistance, hit);
    ASSERT_EQ(found, c.hitName != nullptr);
    if (!found) {
      EXPECT_EQ(hit.box, nullptr);
      continue;
    }
    EXPECT_EQ(hit.box->Object().Name(), c.hitName);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    // Distances count in world units along the normalised direction, so {0, 0, 3} gives 4.5 as {0,
    // 0, 1} does, not 1.5.
    Vec3 expectedPoint = c.origin + c.direction.Normalized() * c.distance;
    EXPECT_NEAR(Distance(hit.point, expectedPoint), 0, 1e-4f);
    // A zero normal in the table means unchecked: the ray onto the turned corner meets an edge
    // where two faces join, and either normal would do.
    if (c.normal != Vec3{}) {
      EXPECT_NEAR(Distance(hit.normal, c.normal), 0, 1e-4f);
    }
  }
}

TEST_F(CastRayTest, SkipsDisabledInactiveAndMaskedBoxesAndBreaksTiesByHierarchyOrder) {
  auto firstHit = [](uint32_t mask = kAllLayers) {
    RayHit hit;
    return CastRay({0, 0, 0}, {0, 0, 1}, 100, hit, mask) ? hit.box->Object().Name()
                                                         : std::string("none");
  };
  HitBox* nearBox = engine.Find("near")->FindOwn<HitBox>();
  nearBox->SetEnabled(false);
  EXPECT_EQ(firstHit(), "far");
  nearBox->SetEnabled(true);
  nearBox->Object().SetActive(false);
  EXPECT_EQ(firstHit(), "far");
  nearBox->Object().SetActive(true);
  nearBox->SetLayer(3);
  // The mask has one bit for each layer: ~(1u << 3) admits all but layer 3, and 1u << 3 admits
  // layer 3 alone.
  EXPECT_EQ(firstHit(~(1u << 3)), "far");
  EXPECT_EQ(firstHit(1u << 3), "near");

  Box("twin", {0, 0, 5});  // same place as "near", later in the hierarchy
  EXPECT_EQ(firstHit(), "near");
  engine.Destroy(nearBox->Object());  // queued: a doomed box is no longer hit
  EXPECT_EQ(firstHit(), "twin");
}

// A zero vector has no unit form, so the cast reports a miss although the box lies within reach.
TEST(CastRayZeroDirection, IsNoHit) {
  Engine engine;
  engine.CreateObject("box").AddComponent<HitBox>();
  RayHit hit;
  EXPECT_FALSE(CastRay({0, 0, -5}, {0, 0, 0}, 100, hit));
}

}  // namespace
}  // namespace qt
