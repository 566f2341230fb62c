/*
 * Checks how renderers copied from one template share a material until one of them asks for its
 * own. CommonMaterial hands out the object in use, so a colour set through one copy shows in the
 * other. OwnMaterial swaps in a private copy for the renderer it is called on.
 */
#include "engine/mesh_renderer.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace qt {
namespace {

TEST(MeshRendererTest, OwnMaterialIsAPrivateCopyAndSharedOneIsShared) {
  Engine engine;
  auto glass = std::make_shared<Material>("glass", Color{1, 1, 1, 1});
  SceneObject& proto = engine.CreateTemplate("cube");
  proto.AddComponent<MeshRenderer>(MeshKind::BevelCube, glass);
  MeshRenderer& a = *engine.CreateCopy(proto).FindOwn<MeshRenderer>();
  MeshRenderer& b = *engine.CreateCopy(proto).FindOwn<MeshRenderer>();
  EXPECT_EQ(a.Mesh(), MeshKind::BevelCube);
  EXPECT_EQ(a.CommonMaterial(), glass);

  a.CommonMaterial()->SetColor({0, 0, 1, 1});
  EXPECT_EQ(b.CommonMaterial()->GetColor(), (Color{0, 0, 1, 1}));

  MaterialPtr own = a.OwnMaterial();
  EXPECT_NE(own, glass);
  EXPECT_EQ(own->GetColor(), (Color{0, 0, 1, 1})) << "the copy starts as the shared one was";
  EXPECT_EQ(a.OwnMaterial(), own) << "asked again, the same private copy";
  own->SetColor({0, 0, 1, 0});
  EXPECT_EQ(glass->GetColor().a, 1) << "fading one cube leaves the others";
  EXPECT_EQ(b.CommonMaterial(), glass);

  // The renderer a now uses own as its common material, so the new copy shares that one, not
  // glass.
  MeshRenderer& c = *engine.CreateCopy(a.Object()).FindOwn<MeshRenderer>();
  EXPECT_EQ(c.CommonMaterial(), own);
  EXPECT_NE(c.OwnMaterial(), own) << "a copy of a renderer gets its own material in turn";
}

}  // namespace
}  // namespace qt
