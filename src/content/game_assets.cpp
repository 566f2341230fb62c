/*
 * Builds the shared objects, materials and pictures of the game by two routes that end in the same
 * GameAssets. MakeGameAssets runs the stage steps to their end and then adds the music, transition
 * and ending templates. MakeFlowAssets makes just the music and transition templates and queues
 * the sounds; the caller can then pass its result to MakeStageAssetsStep again and again. The
 * counter stagePiecesMade in that struct is the only record of progress, so the same GameAssets
 * must go into each step.
 */
#include "content/game_assets.h"

#include <memory>
#include <string>
#include "content/character_pose.h"
#include "content/clear_screen.h"
#include "content/ending.h"
#include "content/flow_templates.h"
#include "content/game_sounds.h"
#include "content/palette.h"
#include "content/sprite_painter.h"

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/sprite_renderer.h"
#include "game/player/character.h"
#include "game/player/error_block_control.h"

namespace qt {
namespace {

MaterialPtr Make(const char* name, Color color, FaceMark mark) {
  auto m = std::make_shared<Material>(name, color);
  m->SetMainTexture(FaceMarkTexture(mark));
  return m;
}
MaterialPtr Plain(const char* name, Color color) { return std::make_shared<Material>(name, color); }

// Each call makes new Material objects, so recolouring one world's set leaves the others alone.
// PaletteOfWorld clamps the index: world 7 would get the colours of world 4.
BoardMaterials MakeMaterials(int world) {
  const WorldPalette& p = PaletteOfWorld(world);
  BoardMaterials m;
  m.floor = Make("Floor", p.floorA, FaceMark::Tile);
  // Shares the name "Floor" with the material above, so a lookup by name could not tell the two
  // shades apart; use the fields.
  m.floorAlt = Make("Floor", p.floorB, FaceMark::Tile);
  m.wall = Make("Wall", p.wall, FaceMark::Brick);
  m.unionCube = Make("Union", p.unionCube, FaceMark::Plus);
  m.ghost = Make("Ghost", p.ghost, FaceMark::Ghost);
  m.key = Make("Key", p.key, FaceMark::Key);
  m.keyhole = Make("Keyhole", p.keyhole, FaceMark::Keyhole);
  m.goal = Make("Goal", p.goal, FaceMark::Star);
  m.prohibition = Make("Prohibition", p.prohibition, FaceMark::Cross);
  m.piece = Make("Piece", p.piece, FaceMark::Piece);
  m.door = Make("Door", p.door, FaceMark::Door);
  m.hinge = Plain("Hinge", p.hinge);
  m.plate = Make("Plate", p.plate, FaceMark::Keyhole);
  m.haze = Plain("Haze", p.haze);
  return m;
}

// A small round figure of simple shapes: body, head, eyes, cheeks and a leaf on top. The
// shapes hang under "Model", which CharacterPose squashes and turns from the animator's
// parameters; the root stays the game's to move.
SceneObject& MakeCharacter(Engine& engine) {
  SceneObject& root = engine.CreateTemplate("Character");
  root.AddComponent<Character>();
  Animator& anim = root.AddComponent<Animator>();
  anim.AddBool("JumpStart");
  anim.AddBool("hurimuki");
  SceneObject& model = engine.CreateObject("Model", &root.GetTransform());
  model.AddComponent<CharacterPose>();
  // The part heights below count up from the feet, so the model's origin sits half a unit under
  // the root's.
  model.GetTransform().SetLocalPosition({0, -0.5f, 0});
  model.FindOwn<CharacterPose>()->size = 1.3f;
  struct Part {
    const char* name;
    MeshKind mesh;
    Vec3 position, scale;
    Color color;
    Vec3 euler;
  };
  const Color skin{1, 0.93f, 0.82f, 1}, suit{1, 0.42f, 0.42f, 1}, ink{0.16f, 0.14f, 0.2f, 1};
  const Color blush{1, 0.62f, 0.66f, 1}, leaf{0.36f, 0.8f, 0.36f, 1};
  // Positions from the feet; the face looks along +z, where the game turns the character.
  const Part parts[] = {
      {"FootL", MeshKind::Sphere, {-0.1f, 0.04f, 0.02f}, {0.13f, 0.08f, 0.17f}, ink, {}},
      {"FootR", MeshKind::Sphere, {0.1f, 0.04f, 0.02f}, {0.13f, 0.08f, 0.17f}, ink, {}},
      {"Body", MeshKind::Capsule, {0, 0.2f, 0}, {0.34f, 0.17f, 0.3f}, suit, {}},
      {"Head", MeshKind::Sphere, {0, 0.5f, 0}, {0.42f, 0.4f, 0.4f}, skin, {}},
      {"EyeL", MeshKind::Sphere, {-0.085f, 0.53f, 0.18f}, {0.06f, 0.09f, 0.05f}, ink, {}},
      {"EyeR", MeshKind::Sphere, {0.085f, 0.53f, 0.18f}, {0.06f, 0.09f, 0.05f}, ink, {}},
      {"CheekL", MeshKind::Sphere, {-0.14f, 0.46f, 0.15f}, {0.07f, 0.04f, 0.03f}, blush, {}},
      {"CheekR", MeshKind::Sphere, {0.14f, 0.46f, 0.15f}, {0.07f, 0.04f, 0.03f}, blush, {}},
      {"Stem", MeshKind::Cylinder, {0, 0.74f, 0}, {0.025f, 0.1f, 0.025f}, leaf, {}},
      {"Leaf", MeshKind::Sphere, {0.06f, 0.8f, 0}, {0.12f, 0.03f, 0.07f}, leaf, {0, 0, 25}},
  };
  // Every part is a direct child of the model, so its position, scale and turn are relative to the
  // model and follow whatever the pose does to it.
  for (const Part& p : parts) {
    SceneObject& o = engine.CreateObject(p.name, &model.GetTransform());
    o.GetTransform().SetLocalPosition(p.position);
    o.GetTransform().SetLocalScale(p.scale);
    o.GetTransform().SetLocalEulerAngles(p.euler);
    o.AddComponent<MeshRenderer>(p.mesh, Plain(p.name, p.color)).SetCastShadows(true);
  }
  return root;
}

SceneObject& MakeMarker(Engine& engine) {
  SceneObject& marker = engine.CreateTemplate("ErrorBlock");
  // Lies flat on the top face of the missing floor cube.
  marker.GetTransform().SetRotation(Quat::Euler(90, 0, 0));
  marker.AddComponent<SpriteRenderer>(CrossSprite(), Color{1, 1, 1, 1});  // painted in its colours
  marker.AddComponent<ErrorBlockControl>();
  return marker;
}

// The stage scenes' pieces in the order they are made: the clear screen shows the digits.
constexpr int kCharacterPiece = 0, kMarkerPiece = 1, kFirstWorldPiece = 2;
// With kWorlds at 5, pieces 2 to 6 are the worlds, 7 is the digits and 8 the clear screen, which
// makes 9 in all. A new piece needs its constant here and its branch in MakeStageAssetsStep.
constexpr int kDigitsPiece = kFirstWorldPiece + kWorlds, kClearScreenPiece = kDigitsPiece + 1;
constexpr int kStagePieces = kClearScreenPiece + 1;

}  // namespace

// Makes the one piece the counter points at, then moves the counter on. The call that makes the
// last piece already returns false, and later calls return false without making anything, so it
// may be called again after the end.
bool MakeStageAssetsStep(Engine& engine, GameAssets& assets) {
  const int piece = assets.stagePiecesMade;
  if (piece >= kStagePieces) return false;
  if (piece == kCharacterPiece) {
    assets.character = &MakeCharacter(engine);
  } else if (piece == kMarkerPiece) {
    assets.marker = &MakeMarker(engine);
  } else if (piece < kDigitsPiece) {
    // Appending in piece order is what makes the index equal the world: piece 2 adds world 0 at
    // index 0, piece 6 adds world 4 at index 4.
    assets.worlds.push_back(MakeMaterials(piece - kFirstWorldPiece));
    // Copies the material pointers, so both sets refer to the same materials and a change through
    // one shows in the other.
    if (piece == kFirstWorldPiece) assets.materials = assets.worlds[0];
  } else if (piece == kDigitsPiece) {
    for (int d = 0; d < 10; ++d) assets.digits.push_back(DigitSprite(d));
  } else {
    assets.clearScreen = MakeClearScreenTemplate(engine, assets);
  }
  ++assets.stagePiecesMade;
  return assets.stagePiecesMade < kStagePieces;
}

bool StageAssetsMade(const GameAssets& assets) { return assets.stagePiecesMade >= kStagePieces; }

GameAssets MakeGameAssets(Engine& engine) {
  GameAssets assets;
  // The condition does all the work: eight calls return true, and the ninth makes the clear screen
  // and ends the loop.
  while (MakeStageAssetsStep(engine, assets)) {
  }
  // Without a second argument the sound effects are made right here, unlike in MakeFlowAssets.
  assets.music = MakeMusicTemplate(engine, MakeGameSounds(kWorlds));
  assets.transition = MakeTransitionTemplate(engine);
  assets.ending = MakeEndingTemplate(engine);
  return assets;
}

GameAssets MakeFlowAssets(Engine& engine) {
  // The stage counter stays at 0 here, so the first MakeStageAssetsStep on the returned struct
  // starts with the character.
  GameAssets assets;
  GameSounds sounds = MakeGameSounds(kWorlds, SoundEffects::kWhenFirstPlayed);
  // The menu's music first, then the effects a player hears soonest, then the worlds' music.
  engine.Audio().PrepareAhead(sounds.music[0]);
  // No null check is needed: with kWhenFirstPlayed each identifier has a deferred clip, even one
  // without a sound.
  for (const AudioClipPtr& effect : sounds.effects) engine.Audio().PrepareAhead(effect);
  // Starts at 1 because the menu's track, index 0, is already at the head of the queue.
  for (size_t i = 1; i < sounds.music.size(); ++i) engine.Audio().PrepareAhead(sounds.music[i]);
  assets.music = MakeMusicTemplate(engine, sounds);
  assets.transition = MakeTransitionTemplate(engine);
  return assets;
}

}  // namespace qt
