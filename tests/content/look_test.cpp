// The board's art as a player meets it: every kind of block must be told apart by its colour and,
// for players who cannot rely on colour, by its mark or shape as well.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/character_pose.h"
#include "content/game_assets.h"
#include "content/palette.h"
#include "content/sprite_painter.h"
#include "content/stage_scene.h"
#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "game/board/block.h"

namespace qt {
namespace {

struct Look {
  std::string kind;
  const MeshRenderer* renderer = nullptr;
  Vec3 scale;  // world size of what is drawn
};

// Straight-line distance in red, green and blue; alpha is left out, so a difference in opacity
// alone counts as none.
float ColorDistance(Color a, Color b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                   (a.b - b.b) * (a.b - b.b));
}

// Depth-first, and the first match wins; root itself is not tested. wantChildBlock tells a plain
// union cube from one that carries a Key or Ghost block. floor matters only for BlockType::Block,
// where a cube below y = 0 is floor and the others are walls. Null when nothing matches, which Of
// turns into a Look without a renderer.
SceneObject* FindBlock(SceneObject& root, BlockType type, bool wantChildBlock, bool floor) {
  for (SceneObject* child : root.Children()) {
    if (Block* b = child->FindOwn<Block>(); b && b->GetBlockType() == type) {
      bool hasChildBlock = false;
      for (SceneObject* c : child->Children()) hasChildBlock |= c->FindOwn<Block>() != nullptr;
      bool isFloor = child->GetTransform().Position().y < 0;
      if (hasChildBlock == wantChildBlock && (type != BlockType::Block || isFloor == floor))
        return child;
    }
    if (SceneObject* found = FindBlock(*child, type, wantChildBlock, floor)) return found;
  }
  return nullptr;
}

class BoardLook : public testing::Test {
 protected:
  void SetUp() override {
    puzzle::StageResult stage =
        puzzle::LoadStageFile(std::string(QT_FIXTURES_DIR) + "/stages/showcase.stage");
    ASSERT_TRUE(stage) << stage.error;
    assets = MakeGameAssets(engine);
    // The builder holds the local stage by reference, so the scene has to be loaded before SetUp
    // returns.
    engine.RegisterScene("Stage21", [&](Engine& e) { BuildStageScene(e, *stage.stage, assets); });
    engine.LoadSceneNow("Stage21");
    board = engine.Find("boxObsever");
    // A fatal failure in SetUp keeps the test body from running, so the tests use board without a
    // check.
    ASSERT_NE(board, nullptr);
  }

  Look Of(const std::string& kind, SceneObject* o) {
    Look look;
    look.kind = kind;
    if (!o) return look;
    look.renderer = o->FindBelow<MeshRenderer>();
    if (look.renderer) look.scale = look.renderer->GetTransform().WorldScale();
    return look;
  }

  Engine engine;
  GameAssets assets;
  SceneObject* board = nullptr;
};

TEST_F(BoardLook, EveryKindDiffersInColourAndInMarkOrShape) {
  std::vector<Look> looks = {
      Of("floor", FindBlock(*board, BlockType::Block, false, true)),
      Of("wall", FindBlock(*board, BlockType::Block, false, false)),
      Of("union", FindBlock(*board, BlockType::Union, false, false)),
      Of("goal", FindBlock(*board, BlockType::Goal, false, false)),
      Of("prohibition", FindBlock(*board, BlockType::Prohibition, false, false)),
      Of("keyhole", FindBlock(*board, BlockType::keyhole, false, false)),
      Of("piece", engine.Find("Player 1")),
      Of("door", engine.Find("DoorPanel")),
      Of("hinge", engine.Find("Hinge")),
      Of("plate", engine.Find("DoorKeyAna")),
      Of("haze", engine.Find("Moyamoya")),
  };
  // The key and ghost cubes: a union cube carrying a Key or Ghost block. The key restyles its
  // cube; the ghost covers it with a shell.
  std::vector<Block*> blocks;
  board->CollectBelow(blocks);
  for (Block* b : blocks) {
    if (b->GetBlockType() == BlockType::Key) looks.push_back(Of("key", b->Object().Parent()));
    if (b->GetBlockType() == BlockType::Ghost) looks.push_back(Of("ghost", &b->Object()));
  }
  // Eleven kinds looked up above plus one key and one ghost, so the showcase stage has to hold one
  // of each.
  ASSERT_EQ(looks.size(), 13u);
  for (const Look& l : looks) {
    ASSERT_NE(l.renderer, nullptr) << l.kind << " draws nothing";
    ASSERT_TRUE(l.renderer->CommonMaterial()) << l.kind;
  }
  for (size_t i = 0; i < looks.size(); ++i)
    for (size_t j = i + 1; j < looks.size(); ++j) {
      const Look& a = looks[i];
      const Look& b = looks[j];
      SCOPED_TRACE(a.kind + " / " + b.kind);
      const Material& ma = *a.renderer->CommonMaterial();
      const Material& mb = *b.renderer->CommonMaterial();
      EXPECT_GT(ColorDistance(ma.GetColor(), mb.GetColor()), 0.12f) << "colours too close";
      bool sameMark = ma.MainTexture() == mb.MainTexture();
      // The same mesh drawn at a clearly different size counts as another shape: scales 0.1 apart
      // on one axis are over the 0.05 limit.
      bool sameShape =
          a.renderer->Mesh() == b.renderer->Mesh() && Distance(a.scale, b.scale) < 0.05f;
      EXPECT_FALSE(sameMark && sameShape) << "told apart by colour alone";
    }
}

TEST_F(BoardLook, GhostShellFadesWithItsCube) {
  std::vector<Block*> blocks;
  board->CollectBelow(blocks);
  SceneObject* ghost = nullptr;
  for (Block* b : blocks)
    if (b->GetBlockType() == BlockType::Ghost) ghost = &b->Object();
  ASSERT_NE(ghost, nullptr);
  MeshRenderer* cube = ghost->Parent()->FindOwn<MeshRenderer>();
  MeshRenderer* shell = ghost->FindBelow<MeshRenderer>();
  ASSERT_NE(shell, nullptr);
  Color c = cube->OwnMaterial()->GetColor();
  c.a = 0.3f;
  cube->OwnMaterial()->SetColor(c);
  // The shell takes over its cube's alpha during a frame, so one has to run between the change and
  // the check.
  engine.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(shell->CommonMaterial()->GetColor().a, 0.3f);
  // The shell must fade on a material of its own: writing to the shared one would fade each ghost
  // that uses it.
  EXPECT_NE(shell->CommonMaterial(), assets.worlds[2].ghost)
      << "the shared ghost material is untouched";
}

TEST(Palette, StagesFallIntoWorldsOfTen) {
  // The world is (number - 1) / 10 rounded down: 10 gives 0 and 11 gives 1. 99 would give 9 and is
  // held at 4, and a name without a number falls to 0.
  const struct {
    const char* path;
    int world;
  } cases[] = {
      {"stages/01.stage", 0}, {"/x/10.stage", 0},    {"11.stage", 1},       {"stages/50.stage", 4},
      {"stages/99.stage", 4}, {"showcase.stage", 0}, {"stages/07.toml", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(WorldOfStagePath(c.path), c.world) << c.path;
  // Each world has its own sky.
  for (int w = 1; w < kWorlds; ++w)
    EXPECT_GT(ColorDistance(PaletteOfWorld(w).skyTop, PaletteOfWorld(w - 1).skyTop), 0.1f);
}

TEST(CharacterPose, CrouchesStretchesLandsAndTurnsRound) {
  using Pose = CharacterPose::Pose;
  // With the first argument true, a second argument of 0 gives a low, wide pose, 0.12 a tall one
  // and 1 a height near 1 again; with it false, 0.02 is low and 1 is at rest.
  Pose crouch = CharacterPose::PoseFor(true, 0.0f, false, 5, 0);
  Pose stretch = CharacterPose::PoseFor(true, 0.12f, false, 5, 0);
  Pose air = CharacterPose::PoseFor(true, 1.0f, false, 5, 0);
  Pose landed = CharacterPose::PoseFor(false, 0.02f, false, 5, 0);
  Pose rest = CharacterPose::PoseFor(false, 1.0f, false, 5, 0);
  EXPECT_LT(crouch.scale.y, 0.8f);
  EXPECT_GT(crouch.scale.x, 1.1f);
  EXPECT_GT(stretch.scale.y, 1.05f);
  EXPECT_NEAR(air.scale.y, 1, 0.03f);
  EXPECT_LT(landed.scale.y, 0.9f);
  EXPECT_NEAR(rest.scale.y, 1, 0.03f);
  EXPECT_FLOAT_EQ(rest.turn, 0);
  // A tolerance of 60 around 90 accepts 30 to 150, so at 0.1 the turn must be under way but not
  // done; at 2 it stands at 180.
  EXPECT_NEAR(CharacterPose::PoseFor(false, 1, true, 0.1f, 0).turn, 90, 60);
  EXPECT_FLOAT_EQ(CharacterPose::PoseFor(false, 1, true, 2.0f, 0).turn, 180);
}

TEST(Sprites, DigitsAreDistinctOpaqueGlyphsOnClearGround) {
  std::vector<std::vector<uint8_t>> seen;
  for (int d = 0; d < 10; ++d) {
    SpritePtr s = DigitSprite(d);
    ASSERT_TRUE(s && s->texture);
    const Texture& t = *s->texture;
    // Four bytes a pixel with alpha last, so index 3 is the alpha of the first pixel.
    EXPECT_EQ(t.rgba[3], 0) << "corners are clear";
    int opaque = 0;
    for (size_t i = 3; i < t.rgba.size(); i += 4) opaque += t.rgba[i] == 255;
    // More than a twentieth of the pixels must be fully opaque: for 64 x 64 that is over 204 of
    // 4096.
    EXPECT_GT(opaque, t.width * t.height / 20) << d;
    for (const auto& other : seen) EXPECT_NE(other, t.rgba) << d;
    seen.push_back(t.rgba);
  }
  EXPECT_EQ(DigitSprite(3), DigitSprite(3)) << "painted once";
  const Texture& cross = *CrossSprite()->texture;
  EXPECT_EQ(cross.rgba[3], 0);
  // Byte offset of the middle pixel, counted row by row: 64 x 64 would give (32 * 64 + 32) * 4 =
  // 8320, with its alpha at 8323.
  size_t centre = (static_cast<size_t>(cross.height / 2) * static_cast<size_t>(cross.width) +
                   static_cast<size_t>(cross.width / 2)) *
                  4;
  EXPECT_EQ(cross.rgba[centre + 3], 255);
}

}  // namespace
}  // namespace qt
