#include "render/mesh_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qt::render {
namespace {

struct MeshCase {
  MeshKind kind;
  const char* name;
  Vec3 extent;  // half size on each axis
};

class BuiltInMesh : public testing::TestWithParam<MeshCase> {};

// Every mesh is convex and centred, so a front face must point away from the centre (and its
// vertex normals with it); the renderer culls the other side, so one wrongly wound triangle is
// a hole on screen.
TEST_P(BuiltInMesh, FacesPointOutwardAndSpanOneUnit) {
  const MeshCase& c = GetParam();
  MeshData m = BuildMesh(c.kind);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const MeshVertex& v : m.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
  }
  EXPECT_NEAR(hi.x, c.extent.x, 1e-4f);
  EXPECT_NEAR(-lo.x, c.extent.x, 1e-4f);
  EXPECT_NEAR(hi.y, c.extent.y, 1e-4f);
  EXPECT_NEAR(-lo.y, c.extent.y, 1e-4f);
  EXPECT_NEAR(hi.z, c.extent.z, 1e-4f);
  EXPECT_NEAR(-lo.z, c.extent.z, 1e-4f);

  bool flat = c.kind == MeshKind::Quad || c.kind == MeshKind::Plane;
  Vec3 flatNormal = c.kind == MeshKind::Quad ? Vec3{0, 0, -1} : Vec3{0, 1, 0};
  int bad = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    ASSERT_LT(m.indices[i + 2], m.vertices.size());
    const MeshVertex& a = m.vertices[m.indices[i]];
    const MeshVertex& b = m.vertices[m.indices[i + 1]];
    const MeshVertex& d = m.vertices[m.indices[i + 2]];
    Vec3 face = Cross(b.position - a.position, d.position - a.position);
    if (face.Length() < 1e-9f) continue;  // a sliver at a pole
    Vec3 centroid = (a.position + b.position + d.position) / 3;
    Vec3 outward = flat ? flatNormal : centroid;
    if (Dot(face, outward) <= 0 || Dot(a.normal, face) <= 0) ++bad;
  }
  EXPECT_EQ(bad, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BuiltInMesh,
    testing::Values(MeshCase{MeshKind::Cube, "Cube", {0.5f, 0.5f, 0.5f}},
                    MeshCase{MeshKind::BevelCube, "BevelCube", {0.5f, 0.5f, 0.5f}},
                    MeshCase{MeshKind::Quad, "Quad", {0.5f, 0.5f, 0}},
                    MeshCase{MeshKind::Plane, "Plane", {0.5f, 0, 0.5f}},
                    MeshCase{MeshKind::Sphere, "Sphere", {0.5f, 0.5f, 0.5f}},
                    MeshCase{MeshKind::Cylinder, "Cylinder", {0.5f, 0.5f, 0.5f}},
                    MeshCase{MeshKind::Cone, "Cone", {0.5f, 0.5f, 0.5f}},
                    MeshCase{MeshKind::Capsule, "Capsule", {0.5f, 1.0f, 0.5f}}),
    [](const testing::TestParamInfo<MeshCase>& info) { return std::string(info.param.name); });

TEST(BevelCube, EdgesAndCornersAreRoundedWithTheBevelRadius) {
  MeshData m = BuildMesh(MeshKind::BevelCube);
  const float inner = 0.5f - kBevelRadius;
  for (const MeshVertex& v : m.vertices) {
    // Each vertex lies on the rounded box: its distance from the inner box is the radius.
    Vec3 core{std::clamp(v.position.x, -inner, inner), std::clamp(v.position.y, -inner, inner),
              std::clamp(v.position.z, -inner, inner)};
    EXPECT_NEAR((v.position - core).Length(), kBevelRadius, 1e-4f);
  }
  // The sharp corner (0.5, 0.5, 0.5) is cut off.
  float farthest = 0;
  for (const MeshVertex& v : m.vertices) farthest = std::max(farthest, v.position.Length());
  EXPECT_NEAR(farthest, std::sqrt(3.0f) * inner + kBevelRadius, 1e-4f);
}

}  // namespace
}  // namespace qt::render
