/*
 * Builds the scenery round a stage's board from simple meshes and painted sprites, placed by the
 * extent of the stage's blocks and coloured from the world's palette. BoxOf measures that extent,
 * and the stage camera frames the board with it too. BuildStageDecorations hangs the parts under
 * one "Decorations" object and gives the moving ones a component, so the motion is left to those
 * components once the scene is built. The haze materials are kept from stage to stage, while the
 * other materials are made anew with each build. The vane's component goes back to the caller,
 * which hands it to the piece's controller.
 */
#include "content/stage_decor.h"

#include <algorithm>
#include <array>
#include <memory>

#include "content/palette.h"
#include "content/sprite_painter.h"
#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/sprite_renderer.h"
#include "game/presentation/bill_board.h"
#include "game/presentation/bill_board_obsever.h"
#include "game/presentation/field_control.h"
#include "game/presentation/move_arrow81.h"
#include "game/presentation/roulette.h"
#include "game/presentation/tex_scroll.h"

namespace qt {
namespace {

Vec3 ToVector(puzzle::Cell c) {
  return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
}

MaterialPtr Plain(const char* name, Color c) { return std::make_shared<Material>(name, c); }

// Position and scale are local to `parent`, so a part moves and turns with it. Shadows are off, so
// the scenery casts none on the board.
SceneObject& Part(Engine& engine, const char* name, Transform& parent, MeshKind mesh,
                  const MaterialPtr& material, Vec3 position, Vec3 scale) {
  SceneObject& o = engine.CreateObject(name, &parent);
  o.GetTransform().SetLocalPosition(position);
  o.GetTransform().SetLocalScale(scale);
  auto& r = o.AddComponent<MeshRenderer>(mesh, material);
  r.SetCastShadows(false);
  return o;
}

// One haze material per world, shared by every stage of it: its scrolling offset is the
// material's, so all of a world's strips drift together.
const MaterialPtr& HazeOf(int world) {
  static std::array<MaterialPtr, 8> haze;
  // The static array outlives the stage: a slot is filled at its first request and reused
  // afterwards. The clamp keeps the index inside the array, so world 9 would land in slot 7.
  MaterialPtr& m = haze[static_cast<size_t>(std::clamp(world, 0, 7))];
  if (!m) {
    const WorldPalette& p = PaletteOfWorld(world);
    m = Plain("Haze", {p.skyTop.r, p.skyTop.g, p.skyTop.b, 0.45f});
    m->SetMainTexture(WaveTexture());
  }
  return m;
}

// A floating island: a grassy top over an earth cone, with a tree or two on it.
void AddIsland(Engine& engine, Transform& pivot, Vec3 at, float size, const WorldPalette& p,
               int trees) {
  SceneObject& island = engine.CreateObject("Island", &pivot);
  island.GetTransform().SetLocalPosition(at);
  Transform& t = island.GetTransform();
  // The size goes on the parts and not on the island's own transform; otherwise the trees, its
  // children, would be scaled a second time.
  Part(engine, "Grass", t, MeshKind::Cylinder, Plain("Grass", p.floorA), {0, 0, 0},
       {size, 0.3f, size});
  SceneObject& earth = Part(engine, "Earth", t, MeshKind::Cone, Plain("Earth", p.wall),
                            {0, -0.9f * size, 0}, {size, 1.6f * size, size});
  // Half a turn about x makes the cone's point hang down.
  earth.GetTransform().SetLocalEulerAngles({180, 0, 0});
  SpritePtr tree = TreeSprite(p.unionCube.g > 0.5f ? Color{0.35f, 0.72f, 0.38f, 1} : p.floorB);
  for (int i = 0; i < trees; ++i) {
    SceneObject& o = engine.CreateObject("Tree", &t);
    // Spreads the trees evenly about the island's middle: three trees on size 2 stand at x -0.9, 0
    // and 0.9, and two on size 1.6 at -0.36 and 0.36.
    o.GetTransform().SetLocalPosition(
        {(static_cast<float>(i) - 0.5f * static_cast<float>(trees - 1)) * size * 0.45f, 0.15f, 0});
    float s = size * (0.9f + 0.2f * static_cast<float>(i % 2));
    o.GetTransform().SetLocalScale({s, s, s});
    o.AddComponent<SpriteRenderer>(tree, Color{1, 1, 1, 1});
    o.AddComponent<BillBoard>();
  }
}

}  // namespace

BoardBox BoxOf(const puzzle::Stage& stage) {
  // Starting from the piece's cell keeps the box valid for a stage without blocks. The corners are
  // cell centres, not outer faces: cells 0 to 4 give a width of 4, and a caller that needs the
  // full five adds 1, as the camera does.
  Vec3 lo = ToVector(stage.root), hi = lo;
  for (const puzzle::StageBlock& b : stage.blocks) {
    Vec3 c = ToVector(b.cell);
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  return {lo, hi};
}

BillBoardObsever& BuildStageDecorations(Engine& engine, const puzzle::Stage& stage, int world) {
  const WorldPalette& p = PaletteOfWorld(world);
  BoardBox box = BoxOf(stage);
  Vec3 centre = (box.lo + box.hi) * 0.5f;
  SceneObject& decor = engine.CreateObject("Decorations");
  Transform& d = decor.GetTransform();

  // Islands round the board, each on a pivot at the board's centre, the outer ones slower.
  auto& field = decor.AddComponent<FieldControl>();
  field.speed = 6;
  const struct {
    Vec3 at;
    float size;
    int trees;
  } islands[] = {{{-5.5f, -3.2f, 3.5f}, 1.6f, 2},
                 {{6.0f, -4.0f, 6.5f}, 2.0f, 3},
                 {{-7.0f, -5.0f, 10.0f}, 2.4f, 2}};
  for (size_t i = 0; i < std::size(islands); ++i) {
    SceneObject& pivot = engine.CreateObject("IslandPivot", &d);
    // The island hangs off-centre on its pivot, so turning the pivot carries it round the board in
    // a circle. The first one, at x -5.5 and z 3.5, keeps about 6.5 units from the centre.
    pivot.GetTransform().SetPosition({centre.x, box.lo.y, centre.z});
    AddIsland(engine, pivot.GetTransform(),
              islands[i].at + Vec3{0, static_cast<float>(world % 2) * 0.5f, 0}, islands[i].size, p,
              islands[i].trees);
    field.rotateObject.push_back(&pivot);
    // Both lists grow by one entry per island, so the same index means the same pivot in each; the
    // middle island alone is marked as reversed.
    field.Reverse.push_back(i == 1);
  }

  // A haze drifting far below the board.
  SceneObject& haze = Part(engine, "Haze", d, MeshKind::Plane, HazeOf(world),
                           {centre.x, box.lo.y - 6, centre.z + 6}, {60, 1, 60});
  auto& scroll = haze.AddComponent<TexScroll>();
  scroll.Speed_X = 0.010f;
  scroll.Speed_Y = 0.004f;

  // The weather vane beside the board's far left corner: a post, and on top a pointer that the
  // controller turns 5 degrees with each accepted move.
  SceneObject& vane = engine.CreateObject("WeatherVane", &d);
  vane.GetTransform().SetPosition({box.lo.x - 1.2f, box.lo.y - 0.5f, box.hi.z + 0.8f});
  Part(engine, "Post", vane.GetTransform(), MeshKind::Cylinder, Plain("Post", p.hinge),
       {0, 0.8f, 0}, {0.08f, 1.6f, 0.08f});
  // The pointer has an object of its own above the post, so that turning it leaves the post still.
  // Its parts lie along the head's z axis, with the tip at the positive end.
  SceneObject& head = engine.CreateObject("VaneHead", &vane.GetTransform());
  head.GetTransform().SetLocalPosition({0, 1.65f, 0});
  Part(engine, "Shaft", head.GetTransform(), MeshKind::Cube, Plain("Shaft", p.plate), {0, 0, 0},
       {0.06f, 0.06f, 0.9f});
  SceneObject& tip = Part(engine, "Tip", head.GetTransform(), MeshKind::Cone,
                          Plain("Tip", p.prohibition), {0, 0, 0.5f}, {0.2f, 0.25f, 0.2f});
  tip.GetTransform().SetLocalEulerAngles({90, 0, 0});
  Part(engine, "Tail", head.GetTransform(), MeshKind::Cube, Plain("Tail", p.unionCube),
       {0, 0.05f, -0.45f}, {0.04f, 0.25f, 0.22f});
  auto& observer = head.AddComponent<BillBoardObsever>();

  // A pinwheel on a post at the far right corner, spinning about its own axis.
  SceneObject& post =
      Part(engine, "PinwheelPost", d, MeshKind::Cylinder, Plain("Post", p.hinge),
           {box.hi.x + 1.2f, box.lo.y + 0.3f, box.hi.z + 0.8f}, {0.08f, 1.6f, 0.08f});
  (void)post;
  SceneObject& wheel = engine.CreateObject("Pinwheel", &d);
  // The post is centred at 0.3 and scaled to 1.6, so the hub at 1.15 sits near its top, and 0.1
  // nearer the camera so that the blades pass in front of it.
  wheel.GetTransform().SetPosition({box.hi.x + 1.2f, box.lo.y + 1.15f, box.hi.z + 0.7f});
  const Color blades[] = {p.piece, p.unionCube, p.key, p.goal};
  for (int i = 0; i < 4; ++i) {
    SceneObject& blade = Part(engine, "Blade", wheel.GetTransform(), MeshKind::Cube,
                              Plain("Blade", blades[i]), {0, 0, 0}, {0.14f, 0.5f, 0.03f});
    blade.GetTransform().SetLocalEulerAngles({0, 0, 90.0f * static_cast<float>(i)});
    // The rotation must be set first, because the offset is turned by it. Blade 1, at 90 degrees,
    // moves from (0, 0.25, 0) to (-0.25, 0, 0), so each blade's inner end stays at the hub.
    blade.GetTransform().SetLocalPosition(blade.GetTransform().LocalRotation() * Vec3{0, 0.25f, 0});
  }
  wheel.AddComponent<roulette>().speed = 3;

  // An arrow floating over the piece's start, pointing at the goal.
  auto goal =
      std::find_if(stage.blocks.begin(), stage.blocks.end(),
                   [](const puzzle::StageBlock& b) { return b.kind == puzzle::BlockKind::Goal; });
  // With several goals the arrow takes the first in block order; with none it is not built.
  if (goal != stage.blocks.end()) {
    SceneObject& arrow = engine.CreateObject("GoalArrow", &d);
    arrow.GetTransform().SetPosition(ToVector(stage.root) + Vec3{0, 2.6f, 0});
    SceneObject& cone = Part(engine, "ArrowHead", arrow.GetTransform(), MeshKind::Cone,
                             Plain("Arrow", p.goal), {0, 0, 0.2f}, {0.32f, 0.4f, 0.32f});
    cone.GetTransform().SetLocalEulerAngles({90, 0, 0});
    Part(engine, "ArrowShaft", arrow.GetTransform(), MeshKind::Cylinder, Plain("Arrow", p.goal),
         {0, 0, -0.18f}, {0.12f, 0.4f, 0.12f})
        .GetTransform()
        .SetLocalEulerAngles({90, 0, 0});
    arrow.AddComponent<MoveArrow81>().Taget = ToVector(goal->cell);
  }
  return observer;
}

}  // namespace qt
