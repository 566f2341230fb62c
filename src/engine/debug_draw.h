// Debug shapes for the debug view. Components add theirs from OnDebugDraw; the renderer draws
// what was recorded. Nothing here runs unless the debug view asks for it.
#pragma once

#include <vector>

#include "engine/math.h"

namespace qt {

class Engine;

enum class DebugShapeKind { Line, Sphere, WireSphere, Cube, WireCube };

struct DebugShape {
  DebugShapeKind kind = DebugShapeKind::Line;
  Vec3 a;            // line start, or the centre
  Vec3 b;            // line end, or a cube's size
  float radius = 0;  // spheres
  Color color;
  Mat4 matrix;  // places the shape's coordinates in the world
};

class DebugDraw {
 public:
  // Starts a new recording: the shapes are cleared, the colour is white and the matrix identity.
  void Begin();
  void End() { recording_ = false; }
  bool Recording() const { return recording_; }

  // The colour of the shapes drawn from now on; callers that change it put it back.
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  // The frame of the shapes drawn from now on (identity: world coordinates); same rule.
  const Mat4& GetMatrix() const { return matrix_; }
  void SetMatrix(const Mat4& m) { matrix_ = m; }

  void DrawLine(Vec3 from, Vec3 to);
  void DrawSphere(Vec3 center, float radius);
  void DrawWireSphere(Vec3 center, float radius);
  void DrawCube(Vec3 center, Vec3 size);
  void DrawWireCube(Vec3 center, Vec3 size);

  const std::vector<DebugShape>& Shapes() const { return shapes_; }

 private:
  std::vector<DebugShape> shapes_;
  Color color_;
  Mat4 matrix_;
  bool recording_ = false;
};

// Records one debug view: Begin, then OnDebugDraw of every enabled component on an active
// object of the loaded scenes in hierarchy order, then End. The shapes are in engine.Debug().
void CollectDebugDraw(Engine& engine);

}  // namespace qt
