#include "content/clear_screen.h"

#include "content/goal_wipe.h"
#include "content/select_art.h"
#include "content/sprite_painter.h"
#include "content/stage_hud_extras.h"
#include "content/ui_kit.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/scene_change_template.h"
#include "game/presentation/button_clear.h"
#include "game/progress/clear_ui.h"
#include "game/progress/count.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

constexpr Color kPanel{0.98f, 0.98f, 1, 1};
constexpr Color kInk{0.20f, 0.24f, 0.35f, 1};
// Deep enough for the white labels to stand out at better than 4.5 : 1 (5.8 and 6.0 : 1).
constexpr Color kGo{0.09f, 0.45f, 0.24f, 1};
constexpr Color kCalm{0.16f, 0.36f, 0.78f, 1};

enum class Action { Next, Retry, Home };

// A button wired to its action through handles, so that each copy of the template calls its own
// components.
SceneObject& AddButton(Engine& engine, Transform& panel, const char* name, const char* label,
                       Vec2 offset, Action action, StageAndMissionClearManager& store) {
  Button& button = MakeButton(engine, name, panel, {0.5f, 0}, offset, {270, 150}, label,
                              action == Action::Next ? kGo : kCalm);
  // Enter takes the way on, R the way back into the stage; only the shown ones answer.
  if (action == Action::Next)
    button.Object().AddComponent<KeyShortcut>().Bind({Key::Enter, Key::Space});
  if (action == Action::Retry) button.Object().AddComponent<KeyShortcut>().Bind({Key::R});
  auto& change = button.Object().AddComponent<SceneChangeTemplate>();
  Ref<SceneChangeTemplate> changeRef = &change;
  // Each button acts once: a double tap must not start two scene changes.
  Ref<ButtonClear> once = &button.Object().AddComponent<ButtonClear>();
  button.onClick.Add([once] {
    if (once) once->OnClick();
  });
  Ref<StageAndMissionClearManager> storeRef = &store;
  switch (action) {
    case Action::Next:
      button.onClick.Add([storeRef] {
        if (storeRef) storeRef->GoScene(1);
      });
      break;
    case Action::Retry:
      button.onClick.Add([changeRef] {
        if (changeRef) changeRef->Reload();
      });
      break;
    case Action::Home:
      button.onClick.Add([changeRef] {
        if (changeRef) changeRef->GoHome();
      });
      break;
  }
  return button.Object();
}

}  // namespace

ObjectRef MakeClearScreenTemplate(Engine& engine, const GameAssets& assets) {
  SceneObject& root = engine.CreateTemplate("ClearUI");
  root.AddComponent<UiRect>();
  AddGoalWipe(engine, root);
  SceneObject& canvas = MakeCanvas(engine, "ClearCanvas", 100, &root.GetTransform());
  // An unseen sheet over the whole screen: the stage's own controls stay visible around the
  // result, but neither a tap nor their keys (R, Esc) reach them once the stage is cleared.
  SceneObject& guard = engine.CreateObject("TapGuard", &canvas.GetTransform());
  MakeFill(guard);
  guard.AddComponent<Image>().SetColor({0, 0, 0, 0});
  // The store's data is shared by every instance; this one lets the buttons reach it.
  auto& store = root.AddComponent<StageAndMissionClearManager>();
  ClearUI& ui = root.AddComponent<ClearUI>();
  ui.SAMC = &store;

  // An opaque panel: the board must not show through the result. It stands in the middle of
  // the portrait area, clear of a notch; tall enough for the two notes between the picture and
  // the buttons at the smallest text size, it stays inside the 1920 units of any screen's
  // height.
  const Vec2 panelSize{940, 1560};
  Image& panel = MakeImage(engine, "Panel", MakeSafeArea(engine, canvas), {0.5f, 0.5f}, {0, -2000},
                           panelSize, {1, 1, 1, 1});
  panel.sprite = PanelSprite(panelSize, 120, kPanel);
  Transform& p = panel.GetTransform();
  ui.rt = panel.Object().FindOwn<UiRect>();
  Text& title = MakeLabel(engine, "Title", p, "STAGE CLEAR!", 100, kInk);
  UiRect& titleRect = *title.GetUiRect();
  titleRect.anchorMin = {0, 1};
  titleRect.anchorMax = {1, 1};
  titleRect.sizeOffset = {0, 140};
  titleRect.anchoredPosition = {0, -110};
  AddHintNote(engine, p);

  // Moves and par side by side, each with its caption, and the star between them (over a
  // faint empty star, so that a clear without it still looks composed).
  const float counterRow = -330;
  const struct {
    const char* caption;
    float x;
  } captions[] = {{"MOVES", -250}, {"PAR", 250}};
  for (const auto& c : captions) {
    Text& caption =
        MakeLabel(engine, "Caption", p, c.caption, kSmallestText, {0.32f, 0.37f, 0.52f, 1});
    UiRect& r = *caption.GetUiRect();
    r.anchorMin = r.anchorMax = {0.5f, 1};
    r.sizeOffset = {300, 80};
    r.anchoredPosition = {c.x, counterRow + 110};
  }
  ui.YourMove =
      &MakeCounter(engine, "ClearYourMove", p, {0.5f, 1}, {-250, counterRow}, assets.digits);
  ui.Design_Count =
      &MakeCounter(engine, "ClearDesignMove", p, {0.5f, 1}, {250, counterRow}, assets.digits);
  Image& slot = MakeImage(engine, "StarSlot", p, {0.5f, 1}, {0, counterRow + 20}, {170, 170},
                          {0.80f, 0.84f, 0.92f, 0.6f});
  slot.sprite = StarSprite();
  slot.pointerTarget = false;
  Image& star = MakeImage(engine, "Star", p, {0.5f, 1}, {0, counterRow + 20}, {170, 170},
                          {1, 0.84f, 0.2f, 1});
  star.sprite = StarSprite();
  star.pointerTarget = false;
  star.Object().SetActive(false);
  ui.Star = &star.Object();

  // The picture's frame, its inside painted, so that a stage without a picture still shows a
  // finished frame; the picture fills the inside.
  ui.PuzzleFrame =
      &MakeImage(engine, "PuzzleFrame", p, {0.5f, 0.5f}, {0, 60}, {540, 540}, {1, 1, 1, 0});
  ui.PuzzleFrame->sprite = PictureFrameSprite();
  ui.PuzzleFrame->pointerTarget = false;
  ui.PuzzleImage = &MakeImage(engine, "PuzzleImage", ui.PuzzleFrame->GetTransform(), {0.5f, 0.5f},
                              {0, 0}, {440, 440}, {1, 1, 1, 0});
  ui.PuzzleImage->pointerTarget = false;

  const float buttonRow = 130;
  ui.RetryButton =
      &AddButton(engine, p, "RetryButton", "Retry", {-300, buttonRow}, Action::Retry, store);
  ui.GoHomeButton =
      &AddButton(engine, p, "GoHomeButton", "Home", {0, buttonRow}, Action::Home, store);
  ui.NextButton =
      &AddButton(engine, p, "NextButton", "Next", {300, buttonRow}, Action::Next, store);
  ui.NewRetryButton =
      &AddButton(engine, p, "NewRetryButton", "Retry", {-160, buttonRow}, Action::Retry, store);
  SceneObject& newHome =
      AddButton(engine, p, "NewGoHomeButton", "Home", {160, buttonRow}, Action::Home, store);
  ui.NewGoHomeButton = &newHome;
  // With no way on, home is the main button.
  newHome.AddComponent<KeyShortcut>().Bind({Key::Enter, Key::Space});
  // Offered with the first clear of a world's last stage: home is where its picture is.
  Text& lead = MakeLabel(engine, "NewWorldText", newHome.GetTransform(),
                         "World complete! See its picture at home.", kSmallestText, kInk);
  UiRect& leadRect = *lead.GetUiRect();
  leadRect.anchorMin = leadRect.anchorMax = {0.5f, 1};
  // Two lines, over the two buttons and under the hint note.
  leadRect.sizeOffset = {860, 150};
  leadRect.anchoredPosition = {-160, 100};
  return &root;
}

}  // namespace qt
