/*
 * Builds small scenes in a real engine, collects them into a DrawList and checks what lands there:
 * the opaque and see-through split, the shadow casters' box, the back-to-front order and each
 * sprite's placement. Scene loads the camera first; the tests then add objects to the loaded scene
 * and call CollectDrawList. One test leaves the engine out and hands its items straight to
 * SortSeeThrough.
 */
#include "render/draw_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/sprite_renderer.h"

namespace qt::render {
namespace {

// A camera at the origin looking along +z, and a helper to place coloured cubes.
struct Scene {
  Engine engine;
  Camera* camera = nullptr;

  Scene() {
    // The callback captures this and fills in camera while LoadSceneNow runs, so the pointer is
    // set once the constructor returns. The Scene has to stay at its address for as long as the
    // callback may run.
    engine.RegisterScene("S", [this](Engine& e) {
      SceneObject& o = e.CreateObject("Main Camera");
      o.SetTag(kViewCameraTag);
      camera = &o.AddComponent<Camera>();
    });
    engine.LoadSceneNow("S");
  }
  // Each cube gets a material of its own, so its alpha affects no other cube. The renderer is
  // returned so that a test can switch it or its object off.
  MeshRenderer& Cube(const char* name, Vec3 at, Color color) {
    SceneObject& o = engine.CreateObject(name);
    o.GetTransform().SetPosition(at);
    return o.AddComponent<MeshRenderer>(MeshKind::Cube, std::make_shared<Material>(name, color));
  }
};

TEST(DrawList, SplitsOpaqueFromSeeThroughAndSkipsWhatIsNotDrawn) {
  Scene s;
  s.Cube("Solid", {0, 0, 5}, {1, 0, 0, 1});
  s.Cube("Glass", {0, 0, 6}, {0, 1, 0, 0.5f});
  s.Cube("Gone", {0, 0, 7}, {0, 0, 1, 0});  // fully faded
  s.Cube("Off", {0, 0, 8}, {1, 1, 1, 1}).SetEnabled(false);
  s.Cube("Hidden", {0, 0, 9}, {1, 1, 1, 1}).Object().SetActive(false);
  s.Cube("NoShadow", {3, 0, 5}, {1, 1, 1, 1}).SetCastShadows(false);
  DrawList list;
  CollectDrawList(s.engine, *s.camera, list);
  // Solid and NoShadow: a cube that casts no shadow is still drawn.
  ASSERT_EQ(list.opaque.size(), 2u);
  EXPECT_EQ(list.opaque[0].color, (Color{1, 0, 0, 1}));
  ASSERT_EQ(list.meshes.size(), 1u);
  EXPECT_EQ(list.meshes[0].color.a, 0.5f);
  ASSERT_EQ(list.seeThrough.size(), 1u);
  EXPECT_FLOAT_EQ(list.seeThrough[0].depth, 6);
  // Only the shadow caster counts for the shadow map's box.
  EXPECT_EQ(list.casters.lo, (Vec3{0, 0, 5}));
  // Both corners are Solid's position, so the box spans object positions, not mesh extents.
  // NoShadow would have moved hi.x to 3, and Glass hi.z to 6.
  EXPECT_EQ(list.casters.hi, (Vec3{0, 0, 5}));
}

TEST(DrawList, SeeThroughThingsDrawFromBackToFrontWithSortingOrderFirst) {
  Scene s;
  s.Cube("Near", {0, 0, 2}, {1, 1, 1, 0.5f});
  s.Cube("Far", {0, 0, 9}, {1, 1, 1, 0.5f});
  auto sprite = std::make_shared<Sprite>();
  SceneObject& top = s.engine.CreateObject("TopSprite");
  top.GetTransform().SetPosition({0, 0, 20});  // farthest, but ordered above everything
  top.AddComponent<SpriteRenderer>(sprite).SetDrawOrder(1);
  SceneObject& mid = s.engine.CreateObject("MidSprite");
  mid.GetTransform().SetPosition({0, 0, 5});
  mid.AddComponent<SpriteRenderer>(sprite);
  SceneObject& smoke = s.engine.CreateObject("Smoke");
  smoke.GetTransform().SetPosition({0, 0, 3});
  ParticleEmitter::Settings burst;
  burst.burstCount = 4;
  smoke.AddComponent<ParticleEmitter>(burst).Play();

  DrawList list;
  CollectDrawList(s.engine, *s.camera, list);
  // Two cubes, two sprites and one emitter, whose burst of four sorts as a single item.
  ASSERT_EQ(list.seeThrough.size(), 5u);
  std::vector<std::pair<SeeThroughKind, float>> order;
  for (const SeeThroughItem& i : list.seeThrough) order.push_back({i.kind, i.depth});
  EXPECT_EQ(order, (std::vector<std::pair<SeeThroughKind, float>>{{SeeThroughKind::Mesh, 9},
                                                                  {SeeThroughKind::Sprite, 5},
                                                                  {SeeThroughKind::Particles, 3},
                                                                  {SeeThroughKind::Mesh, 2},
                                                                  {SeeThroughKind::Sprite, 20}}));
}

TEST(DrawList, EqualDepthsKeepHierarchyOrder) {
  std::vector<SeeThroughItem> items;
  // Forty items share two depths, 0 and 1. Sorted, the odd sequences 1, 3 to 39 come first at
  // depth 1, then 0, 2 to 38 at depth 0.
  for (int i = 0; i < 40; ++i)
    items.push_back({SeeThroughKind::Mesh, i, 0, static_cast<float>(i % 2), i});
  SortSeeThrough(items);
  for (size_t i = 1; i < items.size(); ++i) {
    if (items[i - 1].depth == items[i].depth)
      EXPECT_LT(items[i - 1].sequence, items[i].sequence);
    else
      EXPECT_GT(items[i - 1].depth, items[i].depth);
  }
}

TEST(DrawList, SpritesCarryTheirPartOfTheTextureAndTheirPivot) {
  Scene s;
  auto texture = std::make_shared<Texture>();
  texture->width = 200;
  texture->height = 100;
  texture->rgba.assign(200 * 100 * 4, 255);
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = texture;
  sprite->pixels = {100, 0, 100, 50};
  sprite->pivot = {0, 0};
  sprite->pixelsPerUnit = 50;
  SceneObject& o = s.engine.CreateObject("Mark");
  o.GetTransform().SetPosition({1, 2, 3});
  o.AddComponent<SpriteRenderer>(sprite).SetFlipX(true);
  DrawList list;
  CollectDrawList(s.engine, *s.camera, list);
  ASSERT_EQ(list.sprites.size(), 1u);
  const SpriteItem& item = list.sprites[0];
  // Unflipped, the part starts at 100/200 = 0.5 and is 100/200 = 0.5 wide and 50/100 = 0.5 high.
  // The flip starts at the right edge, 0.5 + 0.5 = 1, and runs back with width -0.5.
  EXPECT_EQ(item.uv, (Rect{1.0f, 0, -0.5f, 0.5f}));
  // A 2 x 1 unit quad whose lower-left corner (the pivot) is at the object.
  Vec3 lowerLeft = item.model.TransformPoint({-0.5f, -0.5f, 0});
  Vec3 upperRight = item.model.TransformPoint({0.5f, 0.5f, 0});
  EXPECT_NEAR(Distance(lowerLeft, {1, 2, 3}), 0, 1e-5f);
  // At 50 pixels per unit, 100 x 50 pixels make 2 x 1 units, so this corner is (1 + 2, 2 + 1, 3).
  // The flip shows in uv alone; the quad stays put.
  EXPECT_NEAR(Distance(upperRight, {3, 3, 3}), 0, 1e-5f);
}

}  // namespace
}  // namespace qt::render
