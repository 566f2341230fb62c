#include "content/clear_screen.h"

#include "content/goal_wipe.h"
#include "content/sprite_painter.h"
#include "content/ui_kit.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/scene_change_template.h"
#include "game/presentation/button_clear.h"
#include "game/progress/clear_ui.h"
#include "game/progress/count.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

constexpr Color kPanel{1, 1, 1, 0.96f};
constexpr Color kInk{0.20f, 0.24f, 0.35f, 1};
constexpr Color kGo{0.30f, 0.70f, 0.45f, 1};
constexpr Color kCalm{0.35f, 0.55f, 0.90f, 1};

enum class Action { Next, Retry, Home };

// A button wired to its action through handles, so that each copy of the template calls its own
// components.
SceneObject& AddButton(Engine& engine, Transform& panel, const char* name, const char* label,
                       Vec2 offset, Action action, StageAndMissionClearManager& store) {
  Button& button = MakeButton(engine, name, panel, {0.5f, 0}, offset, {300, 140}, label,
                              action == Action::Next ? kGo : kCalm);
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
  // The store's data is shared by every instance; this one lets the buttons reach it.
  auto& store = root.AddComponent<StageAndMissionClearManager>();
  ClearUI& ui = root.AddComponent<ClearUI>();
  ui.SAMC = &store;

  Image& panel = MakeImage(engine, "Panel", canvas.GetTransform(), {0.5f, 0.5f}, {0, -1900},
                           {940, 1320}, kPanel);
  panel.sprite = RoundedSprite({940, 1320}, 120);
  Transform& p = panel.GetTransform();
  ui.rt = panel.Object().FindOwn<UiRect>();
  Text& title = MakeLabel(engine, "Title", p, "CLEAR!", 110, kInk);
  title.alignment = TextAlignment::TopCenter;

  ui.YourMove = &MakeCounter(engine, "ClearYourMove", p, {0.5f, 1}, {-200, -260}, assets.digits);
  ui.Design_Count =
      &MakeCounter(engine, "ClearDesignMove", p, {0.5f, 1}, {200, -260}, assets.digits);
  Image& star = MakeImage(engine, "Star", p, {0.5f, 1}, {0, -420}, {160, 160}, {1, 0.84f, 0.2f, 1});
  star.sprite = StarSprite();
  star.Object().SetActive(false);
  ui.Star = &star.Object();
  ui.PuzzleFrame = &MakeImage(engine, "PuzzleFrame", p, {0.5f, 0.5f}, {0, -40}, {520, 520}, {1, 1, 1, 0});
  ui.PuzzleImage = &MakeImage(engine, "PuzzleImage", ui.PuzzleFrame->GetTransform(), {0.5f, 0.5f},
                              {0, 0}, {480, 480}, {1, 1, 1, 0});

  ui.RetryButton = &AddButton(engine, p, "RetryButton", "Retry", {-310, 130}, Action::Retry, store);
  ui.GoHomeButton = &AddButton(engine, p, "GoHomeButton", "Home", {0, 130}, Action::Home, store);
  ui.NextButton = &AddButton(engine, p, "NextButton", "Next", {310, 130}, Action::Next, store);
  ui.NewRetryButton =
      &AddButton(engine, p, "NewRetryButton", "Retry", {-170, 130}, Action::Retry, store);
  ui.NewGoHomeButton =
      &AddButton(engine, p, "NewGoHomeButton", "Home", {170, 130}, Action::Home, store);
  return &root;
}

}  // namespace qt
