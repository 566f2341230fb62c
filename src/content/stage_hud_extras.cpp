/*
 * Builds the hint and undo controls of the stage screen and the note on the clear screen.
 * AddStageAssists makes the widgets and the board arrow first, then puts StageHint and StageUndo
 * on the canvas and hands them pointers to what they drive. A click only passes a request to one
 * of these components, which hold the actual logic. The arrow, the message card and the retry
 * pointer start hidden.
 */
#include "content/stage_hud_extras.h"

#include "content/sprite_painter.h"
#include "content/ui_kit.h"
#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/assist/hint_note.h"
#include "game/assist/stage_hint.h"
#include "game/assist/stage_undo.h"

namespace qt {
namespace {

constexpr Color kHint{0.98f, 0.68f, 0.16f, 1};
// The buttons' faces are deep enough for their white labels at better than 4.5 : 1.
constexpr Color kHintButton{0.70f, 0.30f, 0.02f, 1};
constexpr Color kUndo{0.30f, 0.36f, 0.52f, 1};
constexpr Color kArrow{1.0f, 0.55f, 0.10f, 1};
constexpr Color kWords{0.16f, 0.20f, 0.32f, 1};

// A flat arrow pointing along its own forward axis, lying just above what it stands on.
SceneObject& MakeArrow(Engine& engine) {
  SceneObject& arrow = engine.CreateObject("HintArrow");
  // One material serves the three bars, so a change of its colour would reach the whole arrow.
  auto material = std::make_shared<Material>("HintArrow", kArrow);
  auto bar = [&](const char* name, Vec3 at, float yaw, Vec3 scale) {
    SceneObject& o = engine.CreateObject(name, &arrow.GetTransform());
    o.GetTransform().SetLocalPosition(at);
    o.GetTransform().SetLocalEulerAngles({0, yaw, 0});
    o.GetTransform().SetLocalScale(scale);
    o.AddComponent<MeshRenderer>(MeshKind::BevelCube, material);
  };
  bar("Shaft", {0, 0, -0.12f}, 0, {0.2f, 0.1f, 0.62f});
  // The two head bars are yawed towards each other: each is centred 0.13 to the side at z 0.16,
  // and their front ends meet near x 0, z 0.32.
  bar("Head", {-0.13f, 0, 0.16f}, 45, {0.16f, 0.1f, 0.46f});
  bar("Head", {0.13f, 0, 0.16f}, -45, {0.16f, 0.1f, 0.46f});
  arrow.SetActive(false);
  return arrow;
}

}  // namespace

void AddStageAssists(Engine& engine, const puzzle::Stage& stage, const GameAssets&) {
  SceneObject& arrow = MakeArrow(engine);

  SceneObject& canvas = MakeCanvas(engine, "AssistCanvas", 5);
  // Bottom corners of the safe area, clear of the menu and retry buttons at the top.
  Transform& c = MakeSafeArea(engine, canvas);
  Button& hint =
      MakeButton(engine, "HintButton", c, {1, 0}, {-190, 150}, {280, 150}, "Hint", kHintButton);
  Button& undo = MakeButton(engine, "UndoButton", c, {0, 0}, {190, 150}, {280, 150}, "Undo", kUndo);
  undo.Object().AddComponent<KeyShortcut>().Bind({Key::Z});

  Image& card =
      MakeImage(engine, "HintMessage", c, {0.5f, 0}, {0, 370}, {960, 190}, {1, 1, 1, 0.92f});
  card.sprite = RoundedSprite({960, 190}, 50);
  // Neither the card nor its words take the pointer, so a tap on the message reaches what lies
  // beneath.
  card.pointerTarget = false;
  Text& words = MakeLabel(engine, "HintWords", card.GetTransform(), "", kSmallestText, kWords);
  words.pointerTarget = false;
  // The words are a child of the card, so hiding the card hides them too.
  card.Object().SetActive(false);
  Image& pointer = MakeImage(engine, "HintRetryPointer", c, {0.5f, 0.5f}, {0, 0}, {70, 70}, kHint);
  pointer.sprite = DotSprite();
  pointer.pointerTarget = false;
  pointer.Object().SetActive(false);

  // The component sits on the canvas, which stays active, and not on one of the objects that start
  // hidden.
  auto& hints = canvas.AddComponent<StageHint>();
  // A copy of the stage, so the hints do not depend on how long the caller's one lives.
  hints.stage = std::make_shared<const puzzle::Stage>(stage);
  hints.button = &hint;
  hints.arrow = &arrow;
  hints.message = &words;
  hints.messageCard = &card.Object();
  hints.retryPointer = &pointer.Object();
  Ref<StageHint> hintsRef = &hints;
  // The handler holds a Ref and tests it, so a click after the component is gone does nothing.
  hint.onClick.Add([hintsRef] {
    if (hintsRef) hintsRef->Request();
  });

  auto& undoing = canvas.AddComponent<StageUndo>();
  undoing.button = &undo;
  Ref<StageUndo> undoRef = &undoing;
  undo.onClick.Add([undoRef] {
    if (undoRef) undoRef->Request();
  });
}

void AddHintNote(Engine& engine, Transform& panel) {
  Text& note =
      MakeLabel(engine, "WithHints", panel, "with hints", kSmallestText, {0.50f, 0.40f, 0.15f, 1});
  note.alignment = TextAlignment::TopCenter;
  // Between the picture frame and the buttons, clear of the title and the star.
  note.Object().FindOwn<UiRect>()->anchoredPosition = {0, -1020};
  // HintNote goes on the label's own object, apart from the panel's other contents.
  note.Object().AddComponent<HintNote>();
}

}  // namespace qt
