#include "render/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace qt::render {
namespace {

uint16_t Add(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.vertices.push_back({p, n, uv});
  return static_cast<uint16_t>(m.vertices.size() - 1);
}

// Adds the triangle a, b, c turned, if need be, so that it faces along `outward`.
void Triangle(MeshData& m, uint16_t a, uint16_t b, uint16_t c, Vec3 outward) {
  Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
  if (Dot(Cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A quad a b c d (in order around it) facing `outward`.
void Quad(MeshData& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d, Vec3 outward) {
  Triangle(m, a, b, c, outward);
  Triangle(m, a, c, d, outward);
}

struct Face {
  Vec3 normal, u, v;  // u and v span the face
};
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
};

// A box whose faces are grids over `coords` (the same along u and v), each grid point pushed
// onto a rounded box of `radius` (0: a plain box).
MeshData Box(const std::vector<float>& coords, float radius) {
  MeshData m;
  int n = static_cast<int>(coords.size());
  float inner = 0.5f - radius;
  for (const Face& f : kFaces) {
    uint16_t first = static_cast<uint16_t>(m.vertices.size());
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        float a = coords[static_cast<size_t>(i)], b = coords[static_cast<size_t>(j)];
        Vec3 p = f.normal * 0.5f + f.u * a + f.v * b;
        Vec3 normal = f.normal;
        if (radius > 0) {
          Vec3 core{std::clamp(p.x, -inner, inner), std::clamp(p.y, -inner, inner),
                    std::clamp(p.z, -inner, inner)};
          normal = (p - core).Normalized();
          p = core + normal * radius;
        }
        Add(m, p, normal, {a + 0.5f, b + 0.5f});
      }
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        auto at = [&](int x, int y) { return static_cast<uint16_t>(first + y * n + x); };
        Quad(m, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), f.normal);
      }
  }
  return m;
}

MeshData BevelBox() {
  // Grid lines where the edge arcs reach 0, 15, 30 and 45 degrees, so that each rounded edge
  // gets six even segments and each flat face one quad.
  const float r = kBevelRadius;
  const float steps[] = {0.0f, std::tan(15 * kDegToRad), std::tan(30 * kDegToRad), 1.0f};
  std::vector<float> coords;
  for (int k = 3; k >= 0; --k) coords.push_back(-0.5f + r * (1 - steps[k]));
  for (int k = 0; k <= 3; ++k) coords.push_back(0.5f - r * (1 - steps[k]));
  // The two middle entries ([-0.5 + r, 0.5 - r]) bound the flat part.
  return Box(coords, r);
}

MeshData Sphere(int slices, int stacks) {
  MeshData m;
  for (int j = 0; j <= stacks; ++j) {
    float v = static_cast<float>(j) / static_cast<float>(stacks);
    float phi = v * kPi;  // from the bottom pole
    for (int i = 0; i <= slices; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(slices);
      float theta = u * 2 * kPi;
      Vec3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
      Add(m, n * 0.5f, n, {u, v});
    }
  }
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      auto at = [&](int x, int y) { return static_cast<uint16_t>(y * (slices + 1) + x); };
      Vec3 mid = (m.vertices[at(i, j)].normal + m.vertices[at(i + 1, j + 1)].normal) * 0.5f;
      if (j > 0) Triangle(m, at(i, j), at(i + 1, j), at(i + 1, j + 1), mid);
      if (j + 1 < stacks) Triangle(m, at(i, j), at(i + 1, j + 1), at(i, j + 1), mid);
    }
  return m;
}

// A solid of revolution about y from a profile of (radius, y) points, bottom to top, with a
// cap at each end whose radius is not zero. With `capCentre`, normals round off above and
// below it, as on a capsule.
MeshData Lathe(const std::vector<Vec2>& profile, int slices, float capCentre = 0) {
  MeshData m;
  int rings = static_cast<int>(profile.size());
  for (int j = 0; j + 1 < rings; ++j) {
    Vec2 a = profile[static_cast<size_t>(j)], b = profile[static_cast<size_t>(j + 1)];
    // The profile's outward normal in the (radius, y) plane.
    Vec2 edge = b - a;
    Vec2 side{edge.y, -edge.x};
    float len = side.Length();
    side = len > 0 ? side * (1 / len) : Vec2{1, 0};
    uint16_t first = static_cast<uint16_t>(m.vertices.size());
    for (int i = 0; i <= slices; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(slices);
      float theta = u * 2 * kPi;
      float c = std::cos(theta), s = std::sin(theta);
      for (int k = 0; k < 2; ++k) {
        Vec2 p = k == 0 ? a : b;
        Vec3 n{side.x * c, side.y, side.x * s};
        if (capCentre > 0) {
          // A capsule's ends are half spheres about (0, +-capCentre, 0).
          float cy = std::clamp(p.y, -capCentre, capCentre);
          n = Vec3{p.x * c, p.y - cy, p.x * s};
        }
        Add(m, {p.x * c, p.y, p.x * s}, n.Normalized(), {u, (p.y + 0.5f)});
      }
    }
    for (int i = 0; i < slices; ++i) {
      auto at = [&](int x, int k) { return static_cast<uint16_t>(first + x * 2 + k); };
      Vec3 mid = (m.vertices[at(i, 0)].normal + m.vertices[at(i + 1, 1)].normal);
      if (a.x > 0) Triangle(m, at(i, 0), at(i + 1, 0), at(i + 1, 1), mid);
      if (b.x > 0) Triangle(m, at(i, 0), at(i + 1, 1), at(i, 1), mid);
    }
  }
  for (int end = 0; end < 2; ++end) {
    Vec2 p = end == 0 ? profile.front() : profile.back();
    if (p.x <= 0) continue;
    Vec3 n{0, end == 0 ? -1.0f : 1.0f, 0};
    uint16_t centre = Add(m, {0, p.y, 0}, n, {0.5f, 0.5f});
    uint16_t first = static_cast<uint16_t>(m.vertices.size());
    for (int i = 0; i <= slices; ++i) {
      float theta = static_cast<float>(i) / static_cast<float>(slices) * 2 * kPi;
      float c = std::cos(theta), s = std::sin(theta);
      Add(m, {p.x * c, p.y, p.x * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int i = 0; i < slices; ++i)
      Triangle(m, centre, static_cast<uint16_t>(first + i), static_cast<uint16_t>(first + i + 1),
               n);
  }
  return m;
}

MeshData Capsule(int slices, int halfRings) {
  std::vector<Vec2> profile;
  const float r = 0.5f;
  for (int j = 0; j <= halfRings; ++j) {
    float a = static_cast<float>(j) / static_cast<float>(halfRings) * kPi * 0.5f;
    profile.push_back({r * std::sin(a), -1 + r - r * std::cos(a)});
  }
  for (int j = 0; j <= halfRings; ++j) {
    float a = static_cast<float>(j) / static_cast<float>(halfRings) * kPi * 0.5f;
    profile.push_back({r * std::cos(a), 1 - r + r * std::sin(a)});
  }
  return Lathe(profile, slices, 1 - r);
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Cube:
      return Box({-0.5f, 0.5f}, 0);
    case MeshKind::BevelCube:
      return BevelBox();
    case MeshKind::Quad: {
      MeshData m;
      Vec3 n{0, 0, -1};
      uint16_t a = Add(m, {-0.5f, -0.5f, 0}, n, {0, 0});
      uint16_t b = Add(m, {0.5f, -0.5f, 0}, n, {1, 0});
      uint16_t c = Add(m, {0.5f, 0.5f, 0}, n, {1, 1});
      uint16_t d = Add(m, {-0.5f, 0.5f, 0}, n, {0, 1});
      Quad(m, a, b, c, d, n);
      return m;
    }
    case MeshKind::Plane: {
      MeshData m;
      Vec3 n{0, 1, 0};
      uint16_t a = Add(m, {-0.5f, 0, -0.5f}, n, {0, 0});
      uint16_t b = Add(m, {0.5f, 0, -0.5f}, n, {1, 0});
      uint16_t c = Add(m, {0.5f, 0, 0.5f}, n, {1, 1});
      uint16_t d = Add(m, {-0.5f, 0, 0.5f}, n, {0, 1});
      Quad(m, a, b, c, d, n);
      return m;
    }
    case MeshKind::Sphere:
      return Sphere(24, 16);
    case MeshKind::Cylinder:
      return Lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, 24);
    case MeshKind::Cone:
      return Lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, 24);
    case MeshKind::Capsule:
      return Capsule(24, 6);
  }
  return {};
}

}  // namespace qt::render
