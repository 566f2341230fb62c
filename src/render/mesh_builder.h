// The built-in meshes, made in code. Each is centred on the origin and one unit across:
// Cube and BevelCube span -0.5..0.5 on every axis (BevelCube with rounded edges of radius
// kBevelRadius); Quad lies in the x-y plane facing -z; Plane lies in the x-z plane facing +y;
// Sphere has radius 0.5; Cylinder and Cone stand on y = -0.5 and reach y = 0.5 with radius 0.5
// (the cone's apex on top); Capsule has radius 0.5 and runs from y = -1 to y = 1.
//
// Triangles wind so that the cross product (b - a) x (c - a) points out of the surface, which
// in this left-handed world means clockwise as seen from outside.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/mesh_renderer.h"

namespace qt::render {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangles
};

inline constexpr float kBevelRadius = 0.08f;
inline constexpr int kMeshKindCount = 8;

MeshData BuildMesh(MeshKind kind);

}  // namespace qt::render
