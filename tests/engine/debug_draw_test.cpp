/*
 * Runs the debug-shape collection over a scene with one hit box that must be drawn and two that
 * must be skipped, one disabled and one on an inactive object. A colour and a line left in the
 * drawer beforehand must not show up in the result.
 */
#include "engine/debug_draw.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/physics.h"

namespace qt {
namespace {

TEST(DebugDrawTest, CollectsShapesFromEnabledComponentsOfActiveObjects) {
  Engine engine;
  SceneObject& shown = engine.CreateObject("shown");
  shown.GetTransform().SetPosition({1, 2, 3});
  shown.AddComponent<HitBox>(Vec3{2, 1, 1});
  engine.CreateObject("disabled").AddComponent<HitBox>().SetEnabled(false);
  SceneObject& hidden = engine.CreateObject("hidden");
  hidden.AddComponent<HitBox>();
  hidden.SetActive(false);

  DebugDraw& draw = engine.Debug();
  draw.SetColor({0, 0, 0, 1});  // left over from a previous view
  draw.DrawLine({}, {1, 1, 1});
  CollectDebugDraw(engine);
  ASSERT_EQ(draw.Shapes().size(), 1u);
  const DebugShape& box = draw.Shapes()[0];
  EXPECT_EQ(box.kind, DebugShapeKind::WireCube);
  EXPECT_EQ(box.b, (Vec3{2, 1, 1}));
  // The object sits at (1, 2, 3), so the box's own origin must land there.
  EXPECT_EQ(box.matrix.TransformPoint({}), (Vec3{1, 2, 3}));
  EXPECT_EQ(draw.GetColor(), Color{}) << "a drawing hook puts the colour back";
  EXPECT_FALSE(draw.Recording());
}

}  // namespace
}  // namespace qt
