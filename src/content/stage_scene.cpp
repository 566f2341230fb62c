#include "content/stage_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/flow_templates.h"
#include "content/match_alpha.h"
#include "content/palette.h"
#include "content/select_art.h"
#include "content/sprite_painter.h"
#include "content/stage_decor.h"
#include "content/stage_hud_extras.h"
#include "content/tutorial_overlay.h"
#include "content/ui_kit.h"
#include "engine/camera.h"
#include "engine/camera_gradient.h"
#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/flow/re_start_button.h"
#include "game/flow/scene_change_template.h"
#include "game/flow/yes_no_button.h"
#include "game/player/door.h"
#include "game/player/player_move4.h"
#include "game/presentation/bill_board_obsever.h"
#include "game/presentation/button_clear.h"
#include "game/presentation/main_c.h"
#include "game/progress/count.h"
#include "game/progress/design_move.h"
#include "game/progress/stage_and_mission_clear_manager.h"
#include "game/select/stage_and_world_draw_xxx.h"

namespace qt {
namespace {

// Deep enough for white labels at better than 4.5 : 1.
constexpr Color kControl{0.16f, 0.36f, 0.78f, 1};

Vec3 ToVector(puzzle::Cell c) {
  return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
}

const char* NameOf(puzzle::BlockKind kind) {
  switch (kind) {
    case puzzle::BlockKind::Block:
      return "Block";
    case puzzle::BlockKind::Union:
      return "Union";
    case puzzle::BlockKind::Goal:
      return "Goal";
    case puzzle::BlockKind::Prohibition:
      return "Prohibition";
    case puzzle::BlockKind::Key:
      return "Key";
    case puzzle::BlockKind::keyhole:
      return "Keyhole";
    case puzzle::BlockKind::Ghost:
      return "Ghost";
  }
  return "Block";
}

// A child that carries a block's look where it must not sit at the block's own centre or
// scale (the block's transform is its cell). It has no Block and no hit box.
SceneObject& AddLook(SceneObject& block, const char* name, MeshKind mesh, MaterialPtr material,
                     Vec3 position, Vec3 scale) {
  SceneObject& look = block.GetEngine().CreateObject(name, &block.GetTransform());
  look.GetTransform().SetLocalPosition(position);
  look.GetTransform().SetLocalScale(scale);
  look.AddComponent<MeshRenderer>(mesh, std::move(material));
  return look;
}

// The look of one block. Every kind differs in shape or mark as well as colour: tiles, bricks,
// a plus on loose cubes, a face on ghosts, a key, a keyhole pedestal, a low red slab with a
// cross, a green slab with a star under the goal door. A key block restyles the union cube that
// carries it (`carrier`); a ghost block covers it with a shell that follows the cube's alpha,
// which the ghost fade animates.
void Dress(SceneObject& o, const puzzle::StageBlock& b, const BoardMaterials& m,
           SceneObject* carrier) {
  auto restyle = [carrier](const MaterialPtr& material) {
    if (!carrier) return;
    if (auto* renderer = carrier->FindOwn<MeshRenderer>()) renderer->SetCommonMaterial(material);
  };
  switch (b.kind) {
    case puzzle::BlockKind::Block: {
      bool odd = ((b.cell.x + b.cell.z) & 1) != 0;
      o.AddComponent<MeshRenderer>(MeshKind::BevelCube,
                                   b.cell.y < 0 ? (odd ? m.floorAlt : m.floor) : m.wall);
      break;
    }
    case puzzle::BlockKind::Union:
      o.AddComponent<MeshRenderer>(MeshKind::BevelCube, m.unionCube);
      break;
    case puzzle::BlockKind::Goal:
      AddLook(o, "GoalPad", MeshKind::BevelCube, m.goal, {0, -0.45f, 0}, {0.92f, 0.1f, 0.92f});
      break;
    case puzzle::BlockKind::Prohibition:
      AddLook(o, "NoEntry", MeshKind::BevelCube, m.prohibition, {0, -0.4f, 0}, {0.9f, 0.2f, 0.9f});
      break;
    case puzzle::BlockKind::Key:
      restyle(m.key);
      break;
    case puzzle::BlockKind::keyhole:
      AddLook(o, "KeyholePost", MeshKind::BevelCube, m.keyhole, {0, -0.12f, 0},
              {0.72f, 0.76f, 0.72f});
      break;
    case puzzle::BlockKind::Ghost:
      // A pale shell over the carrying cube, fading with the cube's own material.
      if (carrier)
        if (auto* cube = carrier->FindOwn<MeshRenderer>()) {
          SceneObject& shell =
              AddLook(o, "GhostShell", MeshKind::BevelCube, m.ghost, {}, {1.03f, 1.03f, 1.03f});
          shell.AddComponent<MatchAlpha>().source = cube;
        }
      break;
  }
}

SceneObject& AddBlock(Engine& engine, Transform& parent, const puzzle::StageBlock& b,
                      const BoardMaterials& materials, SceneObject* carrier) {
  SceneObject& o = engine.CreateObject(NameOf(b.kind), &parent);
  o.GetTransform().SetPosition(ToVector(b.cell));
  o.AddComponent<Block>().blockType = b.kind;
  Dress(o, b, materials, carrier);
  if (b.kind == puzzle::BlockKind::Block || b.kind == puzzle::BlockKind::Union)
    o.AddComponent<HitBox>();
  return o;
}

// The goal door stands at the far edge of the first goal cell: a hinge at its left side turning
// the panel, a keyhole plate and a haze in front for stages that need a key.
void BuildDoor(Engine& engine, Transform& board, puzzle::Cell cell, const BoardMaterials& m) {
  SceneObject& door = engine.CreateObject("GoalDoor", &board);
  door.GetTransform().SetPosition(ToVector(cell) + Vec3{0, 0.2f, 0.45f});
  Door& d = door.AddComponent<Door>();
  // A green frame around the doorway: the goal reads as a gate from any side.
  for (float x : {-0.5f, 0.5f})
    AddLook(door, "DoorPost", MeshKind::BevelCube, m.goal, {x, 0.0f, 0}, {0.14f, 1.45f, 0.16f});
  AddLook(door, "DoorLintel", MeshKind::BevelCube, m.goal, {0, 0.72f, 0}, {1.14f, 0.16f, 0.18f});
  SceneObject& hinge = engine.CreateObject("DoorPivot", &door.GetTransform());
  hinge.GetTransform().SetLocalPosition({-0.42f, 0, 0});
  AddLook(hinge, "Hinge", MeshKind::Cylinder, m.hinge, {0, 0, 0}, {0.08f, 1.3f, 0.08f});
  SceneObject& panel = engine.CreateObject("DoorPanel", &hinge.GetTransform());
  panel.GetTransform().SetLocalPosition({0.42f, 0, 0});
  panel.GetTransform().SetLocalScale({0.84f, 1.3f, 0.08f});
  panel.AddComponent<MeshRenderer>(MeshKind::BevelCube, m.door);
  SceneObject& plate = engine.CreateObject("DoorKeyAna", &door.GetTransform());
  plate.GetTransform().SetLocalPosition({0, 0.1f, -0.07f});
  // A disc facing the camera: the cylinder's cap turned from up to back.
  plate.GetTransform().SetLocalEulerAngles({-90, 0, 0});
  plate.GetTransform().SetLocalScale({0.42f, 0.05f, 0.42f});
  plate.AddComponent<MeshRenderer>(MeshKind::Cylinder, m.plate);
  SceneObject& haze = engine.CreateObject("Moyamoya", &door.GetTransform());
  haze.GetTransform().SetLocalPosition({0, 0, -0.3f});
  haze.GetTransform().SetLocalScale({1.1f, 1.4f, 0.3f});
  haze.AddComponent<MeshRenderer>(MeshKind::Sphere, m.haze);
  // Two smaller puffs make the haze read as a cloud, not a ball.
  AddLook(haze, "Puff", MeshKind::Sphere, m.haze, {-0.3f, 0.3f, -0.2f}, {0.6f, 0.5f, 1.2f});
  AddLook(haze, "Puff", MeshKind::Sphere, m.haze, {0.32f, -0.25f, -0.3f}, {0.55f, 0.5f, 1.2f});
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
    Transform& parent =
        b.parent >= 0 ? made[static_cast<size_t>(b.parent)]->GetTransform() : board.GetTransform();
    SceneObject* carrier = b.parent >= 0 ? made[static_cast<size_t>(b.parent)] : nullptr;
    made.push_back(&AddBlock(engine, parent, b, m, carrier));
  }
  if (stage.goalDoor) BuildDoor(engine, board.GetTransform(), *stage.goalDoor, m);
  return board;
}

// Looks down at the board from behind and above, framed for the screen: near enough that the
// board fills the width of a portrait screen, with room above it for the counters. A board too
// big for that is framed from the piece towards the goal instead, and the camera follows the
// piece (main_C) at the offset it starts with. The sky behind is the world's gradient.
void BuildCamera(Engine& engine, const puzzle::Stage& stage, const WorldPalette& palette) {
  BoardBox box = BoxOf(stage);
  Vec3 lo = box.lo, hi = box.hi;
  Vec3 centre = (lo + hi) * 0.5f;
  SceneObject& o = engine.CreateObject("Main Camera");
  o.SetTag(kViewCameraTag);
  Camera& camera = o.AddComponent<Camera>();
  const float fov = 38, pitch = 56;
  camera.SetFieldOfView(fov);
  Vec2 screen = engine.GetInput().ScreenSize();
  float aspect = screen.y > 0 ? std::clamp(screen.x / screen.y, 0.4f, 1.0f) : 0.5625f;
  float tanV = std::tan(fov * 0.5f * kDegToRad);
  float halfWidth = (hi.x - lo.x + 1) * 0.5f + 1.0f;  // room for a refusal mark beside the board
  float halfDepth = (hi.z - lo.z + 1) * 0.5f + 0.9f;
  float distance = std::max({halfWidth / (tanV * aspect),
                             halfDepth * std::sin(pitch * kDegToRad) / (tanV * 0.78f), 7.0f});
  // The board sits a little below the screen's centre, under the counters.
  Vec3 target = centre + Vec3{0, 0.4f, halfDepth * 0.12f};
  // Far enough that every board within the stage file's limits (9 columns, 16 rows) is seen
  // whole at the start on a portrait phone: a player reads the puzzle before the first roll.
  const float kFarthest = 40;
  if (distance > kFarthest) {
    // Too big to show whole: the near rows round the piece and the way to the goal, which the
    // follow keeps in view as the piece rolls.
    Vec3 root = ToVector(stage.root);
    Vec3 goal = root;
    for (const puzzle::StageBlock& b : stage.blocks)
      if (b.kind == puzzle::BlockKind::Goal) {
        goal = ToVector(b.cell);
        break;
      }
    Vec3 towards = root + (goal - root) * 0.4f;
    target = Vec3{towards.x, centre.y + 0.4f, towards.z + 1.0f};
    distance = kFarthest;
  }
  Quat turn = Quat::Euler(pitch, 0, 0);
  o.GetTransform().SetRotation(turn);
  o.GetTransform().SetPosition(target - (turn * Vec3::Forward()) * distance);
  auto& sky = o.AddComponent<CameraGradient>();
  sky.direction = CameraGradient::Direction::Vertical;
  sky.SetColors({palette.skyBottom, palette.skyMiddle, palette.skyTop});
  camera.SetBackgroundColor(palette.skyMiddle);
  o.AddComponent<main_C>();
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

Transform& BuildCounters(Engine& engine, const puzzle::Stage& stage, const GameAssets& assets) {
  SceneObject& canvas = MakeCanvas(engine, "Canvas", 0);
  Transform& parent = MakeSafeArea(engine, canvas);
  // Rounded cards behind the counters, each with its caption under the digits; they let the
  // pointer through.
  const struct {
    const char* name;
    const char* caption;
    float x;
  } cards[] = {{"YourMoveCard", "MOVES", -190}, {"DesignMoveCard", "PAR", 190}};
  for (const auto& card : cards) {
    Image& panel = MakeImage(engine, card.name, parent, {0.5f, 1}, {card.x, -200}, {300, 260},
                             {1, 1, 1, 0.88f});
    panel.sprite = RoundedSprite({300, 260}, 60);
    panel.pointerTarget = false;
    Text& caption = MakeLabel(engine, "Caption", panel.GetTransform(), card.caption, kSmallestText,
                              {0.32f, 0.37f, 0.52f, 1});
    caption.alignment = TextAlignment::BottomCenter;
    caption.Object().FindOwn<UiRect>()->anchoredPosition = {0, 14};
  }
  MakeCounter(engine, "YourMove", parent, {0.5f, 1}, {-190, -160}, assets.digits);
  count& par = MakeCounter(engine, "DesignMove", parent, {0.5f, 1}, {190, -160}, assets.digits);
  par.Object().AddComponent<DesignMove>().designmove = stage.par;
  return parent;
}

// A round button with a painted symbol, for the stage's corner controls: 150 pixels, 44 points on
// the smallest phone.
Button& CornerButton(Engine& engine, const char* name, Transform& parent, Vec2 anchor, Vec2 offset,
                     const char* label) {
  Button& button = MakeButton(engine, name, parent, anchor, offset, {150, 150}, label, kControl);
  return button;
}

// The way out of a stage without clearing it: "MenuButton" in the top left corner opens the
// question "Back to the stage select?" (the piece is held while it is up); "RetryStageButton" in
// the top right corner starts the stage again at once. Both stay clear of the counters' cards.
// Esc opens the question and answers it No, Enter answers Yes, R retries.
void BuildStageControls(Engine& engine, Transform& hud) {
  Button& menu = CornerButton(engine, "MenuButton", hud, {0, 1}, {95, -95}, "II");
  Button& retry = CornerButton(engine, "RetryStageButton", hud, {1, 1}, {-95, -95}, "R");
  menu.Object().AddComponent<KeyShortcut>().Bind({Key::Escape});
  retry.Object().AddComponent<KeyShortcut>().Bind({Key::R});
  Ref<ReStartButton> restart = &retry.Object().AddComponent<ReStartButton>();
  retry.Object().AddComponent<ButtonClear>();
  Ref<ButtonClear> retryOnce = retry.Object().FindOwn<ButtonClear>();
  retry.onClick.Add([restart, retryOnce] {
    if (retryOnce) retryOnce->OnClick();
    if (restart) restart->OnClick();
  });

  SceneObject& dialogCanvas = MakeCanvas(engine, "ConfirmCanvas", 40);
  SceneObject& dialog = engine.CreateObject("ConfirmDialog", &dialogCanvas.GetTransform());
  MakeFill(dialog);
  YesNoButton& answer = dialog.AddComponent<YesNoButton>();
  SceneObject& panel = engine.CreateObject("ConfirmPanel", &dialog.GetTransform());
  MakeFill(panel);
  panel.AddComponent<Image>().SetColor(
      {0.05f, 0.08f, 0.2f, 0.5f});  // also keeps taps off the stage
  Image& card = MakeImage(engine, "ConfirmCard", panel.GetTransform(), {0.5f, 0.5f}, {0, 60},
                          {860, 560}, {1, 1, 1, 0.97f});
  card.sprite = RoundedSprite({860, 560}, 100);
  Text& question = MakeLabel(engine, "Question", card.GetTransform(), "Back to the stage select?",
                             kSmallestText, {0.18f, 0.22f, 0.34f, 1});
  question.Object().FindOwn<UiRect>()->anchoredPosition = {0, 90};
  Button& yes = MakeButton(engine, "YesButton", card.GetTransform(), {0.5f, 0}, {-190, 130},
                           {320, 150}, "Yes", {0.09f, 0.45f, 0.24f, 1});
  Button& no = MakeButton(engine, "NoButton", card.GetTransform(), {0.5f, 0}, {190, 130},
                          {320, 150}, "No", kControl);
  yes.Object().AddComponent<KeyShortcut>().Bind({Key::Enter, Key::Space});
  no.Object().AddComponent<KeyShortcut>().Bind({Key::Escape});
  answer.YesButton = &yes;
  answer.NoButton = &no;
  Ref<SceneChangeTemplate> home = &yes.Object().AddComponent<SceneChangeTemplate>();
  yes.Object().AddComponent<ButtonClear>();
  Ref<ButtonClear> yesOnce = yes.Object().FindOwn<ButtonClear>();
  panel.SetActive(false);

  Ref<YesNoButton> answerRef = &answer;
  ObjectRef panelRef = &panel;
  menu.onClick.Add([answerRef, panelRef] {
    if (SceneObject* p = panelRef.Get()) p->SetActive(true);
    if (answerRef) answerRef->Active();
  });
  no.onClick.Add([answerRef, panelRef] {
    if (answerRef) answerRef->NoOnClick();
    if (SceneObject* p = panelRef.Get()) p->SetActive(false);
  });
  yes.onClick.Add([answerRef, home, yesOnce] {
    if (yesOnce) yesOnce->OnClick();
    if (answerRef) answerRef->YesOnClick();
    if (home) home->GoHome();
  });
}

// "2 - 3" under the counters' cards for stage 13: the world and the stage within it, as number
// pictures, on a canvas of its own.
void BuildStageWorldLabel(Engine& engine) {
  SceneObject& canvas = MakeCanvas(engine, "LabelCanvas", 0);
  // In the safe area like the cards above it, so that a notch moves both alike.
  Image& pill = MakeImage(engine, "StageWorldLabel", MakeSafeArea(engine, canvas), {0.5f, 1},
                          {0, -400}, {300, 100}, {1, 1, 1, 0.88f});
  pill.sprite = RoundedSprite({300, 100}, 50);
  pill.pointerTarget = false;
  Transform& p = pill.GetTransform();
  auto& draw = pill.Object().AddComponent<StageAndWorldDrawXXX>();
  draw.SAMCM = &pill.Object().AddComponent<StageAndMissionClearManager>();
  for (int w = 0; w < kWorlds; ++w) draw.WorldNumber.push_back(NumberSprite(w + 1));
  for (int s = 0; s < kStagesPerWorld; ++s) draw.StageNumber.push_back(NumberSprite(s + 1));
  Image& world =
      MakeImage(engine, "WorldNumber", p, {0.5f, 0.5f}, {-80, 0}, {56, 80}, {1, 1, 1, 1});
  world.keepAspect = true;
  world.pointerTarget = false;
  draw.Worldimage = &world;
  Text& dash = MakeLabel(engine, "Dash", p, "-", 84, {0.13f, 0.18f, 0.36f, 1});
  dash.Object().FindOwn<UiRect>()->anchoredPosition = {0, 4};
  // Wide enough for "10".
  Image& stageImage =
      MakeImage(engine, "StageNumber", p, {0.5f, 0.5f}, {80, 0}, {100, 80}, {1, 1, 1, 1});
  stageImage.keepAspect = true;
  stageImage.pointerTarget = false;
  draw.Stageimage = &stageImage;
}

}  // namespace

void BuildStageScene(Engine& engine, const puzzle::Stage& stage, const GameAssets& assets) {
  // First, so that the music player and the transition screen exist for every later start step.
  AddFadeAndMusicCreator(engine, assets.music, assets.transition);
  int world = WorldOfStagePath(stage.path);
  const BoardMaterials& materials = static_cast<size_t>(world) < assets.worlds.size()
                                        ? assets.worlds[static_cast<size_t>(world)]
                                        : assets.materials;
  BuildCamera(engine, stage, PaletteOfWorld(world));
  SceneObject& board = BuildBoard(engine, stage, materials);
  SceneObject& piece = BuildPiece(engine, stage, assets, *board.FindOwn<BlockObserver>());
  piece.FindOwn<PlayerMove4>()->billBoardObsever = &BuildStageDecorations(engine, stage, world);
  Transform& hud = BuildCounters(engine, stage, assets);
  BuildStageControls(engine, hud);
  BuildStageWorldLabel(engine);
  if (stage.tutorial) BuildTutorialOverlay(engine, *stage.tutorial);
  AddStageAssists(engine, stage, assets);
  AddBackKey(engine, "StageSelect");
}

}  // namespace qt
