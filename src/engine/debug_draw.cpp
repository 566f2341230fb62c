/*
 * Records debug shapes as plain data for later drawing. CollectDebugDraw opens a recording, hands
 * the recorder to the live components in turn and closes it. A shape stores the colour and matrix
 * set at that moment, so later changes leave it alone.
 */
#include "engine/debug_draw.h"

#include "engine/engine.h"

namespace qt {

void DebugDraw::Begin() {
  shapes_.clear();
  color_ = Color{};
  matrix_ = Mat4{};
  recording_ = true;
}

void DebugDraw::DrawLine(Vec3 from, Vec3 to) {
  shapes_.push_back({DebugShapeKind::Line, from, to, 0, color_, matrix_});
}

void DebugDraw::DrawSphere(Vec3 center, float radius) {
  shapes_.push_back({DebugShapeKind::Sphere, center, {}, radius, color_, matrix_});
}

void DebugDraw::DrawWireSphere(Vec3 center, float radius) {
  shapes_.push_back({DebugShapeKind::WireSphere, center, {}, radius, color_, matrix_});
}

void DebugDraw::DrawCube(Vec3 center, Vec3 size) {
  shapes_.push_back({DebugShapeKind::Cube, center, size, 0, color_, matrix_});
}

void DebugDraw::DrawWireCube(Vec3 center, Vec3 size) {
  shapes_.push_back({DebugShapeKind::WireCube, center, size, 0, color_, matrix_});
}

void CollectDebugDraw(Engine& engine) {
  DebugDraw& draw = engine.Debug();
  draw.Begin();
  std::vector<Component*> components;
  // Inactive and dying objects are left out here; the tests in the loop catch those that an
  // earlier hook switched off or destroyed.
  engine.FindComponents(components);
  // Collected first: a drawing hook has no business changing the hierarchy, but the walk
  // should not depend on that.
  for (Component* c : components)
    if (c->IsLive() && !c->Object().IsDestroying()) c->OnDebugDraw(draw);
  draw.End();
}

}  // namespace qt
