#include "content/game_assets.h"

#include "content/clear_screen.h"
#include "content/flow_templates.h"
#include "content/tones.h"
#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/sprite_renderer.h"
#include "game/player/character.h"
#include "game/player/error_block_control.h"

namespace qt {
namespace {

MaterialPtr Make(const char* name, Color color) { return std::make_shared<Material>(name, color); }

BoardMaterials MakeMaterials() {
  return {
      Make("Floor", {0.80f, 0.84f, 0.90f, 1}),     Make("Wall", {0.45f, 0.50f, 0.62f, 1}),
      Make("Union", {0.98f, 0.74f, 0.25f, 1}),     Make("Key", {1.00f, 0.86f, 0.20f, 1}),
      Make("Keyhole", {0.36f, 0.27f, 0.55f, 1}),   Make("Goal", {0.35f, 0.85f, 0.55f, 1}),
      Make("Prohibition", {0.90f, 0.30f, 0.30f, 1}), Make("Piece", {0.30f, 0.62f, 0.98f, 1}),
  };
}

// A small figure of simple shapes: body, head and two eyes.
SceneObject& MakeCharacter(Engine& engine) {
  SceneObject& root = engine.CreateTemplate("Character");
  root.AddComponent<Character>();
  Animator& anim = root.AddComponent<Animator>();
  anim.AddBool("JumpStart");
  anim.AddBool("hurimuki");
  struct Part {
    const char* name;
    MeshKind mesh;
    Vec3 position, scale;
    Color color;
  };
  const Part parts[] = {
      {"Body", MeshKind::Capsule, {0, -0.15f, 0}, {0.45f, 0.35f, 0.45f}, {1, 1, 1, 1}},
      {"Head", MeshKind::Sphere, {0, 0.25f, 0}, {0.42f, 0.42f, 0.42f}, {1, 0.92f, 0.80f, 1}},
      {"EyeL", MeshKind::Sphere, {-0.08f, 0.28f, 0.18f}, {0.07f, 0.09f, 0.05f}, {0.1f, 0.1f, 0.1f, 1}},
      {"EyeR", MeshKind::Sphere, {0.08f, 0.28f, 0.18f}, {0.07f, 0.09f, 0.05f}, {0.1f, 0.1f, 0.1f, 1}},
  };
  for (const Part& p : parts) {
    SceneObject& o = engine.CreateObject(p.name, &root.GetTransform());
    o.GetTransform().SetLocalPosition(p.position);
    o.GetTransform().SetLocalScale(p.scale);
    o.AddComponent<MeshRenderer>(p.mesh, Make(p.name, p.color)).SetCastShadows(true);
  }
  return root;
}

SceneObject& MakeMarker(Engine& engine) {
  SceneObject& marker = engine.CreateTemplate("ErrorBlock");
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "RefusalMark";
  // Lies flat on the top face of the missing floor cube.
  marker.GetTransform().SetRotation(Quat::Euler(90, 0, 0));
  marker.AddComponent<SpriteRenderer>(sprite, Color{1, 0.25f, 0.25f, 1});
  marker.AddComponent<ErrorBlockControl>();
  return marker;
}

}  // namespace

GameAssets MakeGameAssets(Engine& engine) {
  GameAssets assets;
  assets.character = &MakeCharacter(engine);
  assets.marker = &MakeMarker(engine);
  assets.materials = MakeMaterials();
  for (int d = 0; d < 10; ++d) {
    auto digit = std::make_shared<Sprite>();
    digit->name = "Digit" + std::to_string(d);
    assets.digits.push_back(digit);
  }
  assets.clearScreen = MakeClearScreenTemplate(engine, assets);
  assets.music = MakeMusicTemplate(engine, MakeTones(kWorlds));
  assets.transition = MakeTransitionTemplate(engine);
  return assets;
}

}  // namespace qt
