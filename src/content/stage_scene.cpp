#include "content/stage_scene.h"

#include <algorithm>
#include <string>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "content/flow_templates.h"
#include "content/ui_kit.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/player/door.h"
#include "game/player/player_move4.h"
#include "game/progress/stage_and_mission_clear_manager.h"
#include "game/progress/count.h"
#include "game/progress/design_move.h"

namespace qt {
namespace {

Vec3 ToVector(puzzle::Cell c) {
  return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
}

const char* NameOf(puzzle::BlockKind kind) {
  switch (kind) {
    case puzzle::BlockKind::Block: return "Block";
    case puzzle::BlockKind::Union: return "Union";
    case puzzle::BlockKind::Goal: return "Goal";
    case puzzle::BlockKind::Prohibition: return "Prohibition";
    case puzzle::BlockKind::Key: return "Key";
    case puzzle::BlockKind::keyhole: return "Keyhole";
    case puzzle::BlockKind::Ghost: return "Ghost";
  }
  return "Block";
}

// The look of one block: which mesh, which material, and its size within the cell.
void Dress(SceneObject& o, const puzzle::StageBlock& b, const BoardMaterials& m) {
  MeshKind mesh = MeshKind::BevelCube;
  MaterialPtr material;
  Vec3 scale = Vec3::One();
  switch (b.kind) {
    case puzzle::BlockKind::Block: material = b.cell.y < 0 ? m.floor : m.wall; break;
    case puzzle::BlockKind::Union: material = m.unionCube; break;
    case puzzle::BlockKind::Goal:
      mesh = MeshKind::Quad;
      material = m.goal;
      break;
    case puzzle::BlockKind::Prohibition:
      mesh = MeshKind::Quad;
      material = m.prohibition;
      break;
    case puzzle::BlockKind::Key:
      mesh = MeshKind::Cylinder;
      material = m.key;
      scale = {0.3f, 0.3f, 0.3f};
      break;
    case puzzle::BlockKind::keyhole:
      mesh = MeshKind::Cylinder;
      material = m.keyhole;
      scale = {0.5f, 0.2f, 0.5f};
      break;
    case puzzle::BlockKind::Ghost: return;  // seen through its union cube's fading colour
  }
  o.GetTransform().SetLocalScale(scale);
  o.AddComponent<MeshRenderer>(mesh, material);
}

SceneObject& AddBlock(Engine& engine, Transform& parent, const puzzle::StageBlock& b,
                      const BoardMaterials& materials) {
  SceneObject& o = engine.CreateObject(NameOf(b.kind), &parent);
  o.GetTransform().SetPosition(ToVector(b.cell));
  o.AddComponent<Block>().blockType = b.kind;
  Dress(o, b, materials);
  if (b.kind == puzzle::BlockKind::Block || b.kind == puzzle::BlockKind::Union)
    o.AddComponent<BoxCollider>();
  return o;
}

// The goal door stands at the far edge of the first goal cell: a hinge at its left side turning
// the panel, a keyhole plate and a haze in front for stages that need a key.
void BuildDoor(Engine& engine, Transform& board, puzzle::Cell cell, const BoardMaterials& m) {
  SceneObject& door = engine.CreateObject("GoalDoor", &board);
  door.GetTransform().SetPosition(ToVector(cell) + Vec3{0, 0.2f, 0.45f});
  Door& d = door.AddComponent<Door>();
  SceneObject& hinge = engine.CreateObject("DoorPivot", &door.GetTransform());
  hinge.GetTransform().SetLocalPosition({-0.45f, 0, 0});
  SceneObject& panel = engine.CreateObject("DoorPanel", &hinge.GetTransform());
  panel.GetTransform().SetLocalPosition({0.45f, 0, 0});
  panel.GetTransform().SetLocalScale({0.9f, 1.3f, 0.08f});
  panel.AddComponent<MeshRenderer>(MeshKind::BevelCube, m.goal);
  SceneObject& plate = engine.CreateObject("DoorKeyAna", &door.GetTransform());
  plate.GetTransform().SetLocalPosition({0, 0.1f, -0.06f});
  plate.GetTransform().SetLocalScale({0.35f, 0.35f, 0.04f});
  plate.AddComponent<MeshRenderer>(MeshKind::Cylinder, m.keyhole);
  SceneObject& haze = engine.CreateObject("Moyamoya", &door.GetTransform());
  haze.GetTransform().SetLocalPosition({0, 0, -0.3f});
  haze.GetTransform().SetLocalScale({1.1f, 1.4f, 0.3f});
  haze.AddComponent<MeshRenderer>(MeshKind::Sphere,
                                  std::make_shared<Material>("Haze", Color{0.7f, 0.6f, 1, 0.45f}));
  SceneObject& sparkle = engine.CreateObject("ClearParticle", &door.GetTransform());
  ParticleEmitter::Settings burst;
  burst.burstCount = 40;
  burst.lifetime = 1.2f;
  burst.speed = 3;
  burst.gravity = -2;
  burst.color = {1, 0.95f, 0.4f, 1};
  d.Clearparticle = &sparkle.AddComponent<ParticleEmitter>(burst);
  d.DoorPivot = &hinge;
  d.DoorKeyAna = &plate;
  d.Moyamoya = &haze;
}

SceneObject& BuildBoard(Engine& engine, const puzzle::Stage& stage, const BoardMaterials& m) {
  SceneObject& board = engine.CreateObject("boxObsever");
  board.AddComponent<BlockObserver>();
  std::vector<SceneObject*> made;
  made.reserve(stage.blocks.size());
  for (const puzzle::StageBlock& b : stage.blocks) {
    Transform& parent = b.parent >= 0 ? made[static_cast<size_t>(b.parent)]->GetTransform()
                                      : board.GetTransform();
    made.push_back(&AddBlock(engine, parent, b, m));
  }
  if (stage.goalDoor) BuildDoor(engine, board.GetTransform(), *stage.goalDoor, m);
  return board;
}

// Looks down at the board from behind and above, framed for a portrait screen.
void BuildCamera(Engine& engine, const puzzle::Stage& stage) {
  Vec3 lo = ToVector(stage.root), hi = lo;
  for (const puzzle::StageBlock& b : stage.blocks) {
    Vec3 c = ToVector(b.cell);
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  Vec3 centre = (lo + hi) * 0.5f;
  float extent = std::max({hi.x - lo.x, hi.z - lo.z, 4.0f});
  SceneObject& o = engine.CreateObject("Main Camera");
  o.SetTag("MainCamera");
  Camera& camera = o.AddComponent<Camera>();
  camera.SetFieldOfView(40);
  o.GetTransform().SetPosition(centre + Vec3{0, extent * 1.6f, -extent * 1.2f});
  o.GetTransform().LookAt(centre);
}

SceneObject& BuildPiece(Engine& engine, const puzzle::Stage& stage, const GameAssets& assets,
                        BlockObserver& board) {
  SceneObject& piece = engine.CreateObject("Player 1");
  piece.SetTag("Player");
  piece.GetTransform().SetPosition(ToVector(stage.root));
  piece.AddComponent<MeshRenderer>(MeshKind::BevelCube, assets.materials.piece);
  piece.AddComponent<PlayerBlockList>().blockObserver = &board;
  PlayerMove4& move = piece.AddComponent<PlayerMove4>();
  move.MoveSpeed = static_cast<float>(stage.moveSpeed);
  move.GoalSwich = stage.needsKey;
  move.characterPrefab = assets.character;
  move.errorBlockPrefab = assets.marker;
  move.ClearUI = assets.clearScreen;
  // The controller finds the progress store among its own object's parents and children.
  engine.CreateObject("ProgressStore", &piece.GetTransform())
      .AddComponent<StageAndMissionClearManager>();
  SceneObject& sparkle = engine.CreateObject("JoinParticle", &piece.GetTransform());
  ParticleEmitter::Settings burst;
  burst.burstCount = 16;
  burst.lifetime = 0.5f;
  burst.speed = 2.5f;
  burst.color = {1, 0.9f, 0.5f, 1};
  move.particle = &sparkle.AddComponent<ParticleEmitter>(burst);
  return piece;
}

void BuildCounters(Engine& engine, const puzzle::Stage& stage, const GameAssets& assets) {
  SceneObject& canvas = MakeCanvas(engine, "Canvas", 0);
  Transform& parent = canvas.GetTransform();
  MakeCounter(engine, "YourMove", parent, {0.5f, 1}, {-220, -160}, assets.digits);
  count& par = MakeCounter(engine, "DesignMove", parent, {0.5f, 1}, {220, -160}, assets.digits);
  par.Object().AddComponent<DesignMove>().designmove = stage.par;
}

}  // namespace

void BuildStageScene(Engine& engine, const puzzle::Stage& stage, const GameAssets& assets) {
  // First, so that the music player and the transition screen exist for every later start step.
  AddFadeAndMusicCreator(engine, assets.music, assets.transition);
  BuildCamera(engine, stage);
  SceneObject& board = BuildBoard(engine, stage, assets.materials);
  BuildPiece(engine, stage, assets, *board.GetComponent<BlockObserver>());
  BuildCounters(engine, stage, assets);
}

}  // namespace qt
