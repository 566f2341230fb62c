#include "content/stage_scene.h"

#include <algorithm>
#include <string>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/player/player_move4.h"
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
  o.AddComponent<Block>().blockType = static_cast<BlockType>(b.kind);
  Dress(o, b, materials);
  if (b.kind == puzzle::BlockKind::Block || b.kind == puzzle::BlockKind::Union)
    o.AddComponent<BoxCollider>();
  return o;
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
  SceneObject& sparkle = engine.CreateObject("JoinParticle", &piece.GetTransform());
  ParticleEmitter::Settings burst;
  burst.burstCount = 16;
  burst.lifetime = 0.5f;
  burst.speed = 2.5f;
  burst.color = {1, 0.9f, 0.5f, 1};
  move.particle = &sparkle.AddComponent<ParticleEmitter>(burst);
  return piece;
}

// A three-digit counter at the top of the screen: x is the anchored centre in canvas units.
SceneObject& BuildCounter(Engine& engine, Transform& canvas, const char* name, float x,
                          const std::vector<SpritePtr>& digits) {
  SceneObject& o = engine.CreateObject(name, &canvas);
  auto& rect = o.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = {0.5f, 1};
  rect.anchoredPosition = {x, -160};
  rect.sizeDelta = {240, 120};
  count& c = o.AddComponent<count>();
  c.Number = digits;
  Ref<Image>* places[] = {&c.Number100, &c.Number10, &c.Number1};
  for (int i = 0; i < 3; ++i) {
    SceneObject& digit = engine.CreateObject("Digit", &o.GetTransform());
    auto& r = digit.AddComponent<RectTransform>();
    r.anchoredPosition = {static_cast<float>(i - 1) * 72, 0};
    r.sizeDelta = {70, 110};
    *places[i] = &digit.AddComponent<Image>();
  }
  return o;
}

void BuildCounters(Engine& engine, const puzzle::Stage& stage, const GameAssets& assets) {
  SceneObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  auto& scaler = canvas.AddComponent<CanvasScaler>();
  scaler.referenceResolution = {1080, 1920};
  scaler.matchWidthOrHeight = 0.5f;
  BuildCounter(engine, canvas.GetTransform(), "YourMove", -220, assets.digits);
  SceneObject& par = BuildCounter(engine, canvas.GetTransform(), "DesignMove", 220, assets.digits);
  par.AddComponent<DesignMove>().designmove = stage.par;
}

}  // namespace

void BuildStageScene(Engine& engine, const puzzle::Stage& stage, const GameAssets& assets) {
  BuildCamera(engine, stage);
  SceneObject& board = BuildBoard(engine, stage, assets.materials);
  BuildPiece(engine, stage, assets, *board.GetComponent<BlockObserver>());
  BuildCounters(engine, stage, assets);
}

}  // namespace qt
