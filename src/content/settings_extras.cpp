#include "content/settings_extras.h"

#include "content/sprite_painter.h"
#include "content/ui_kit.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/assist/settings_panel.h"

namespace qt {
namespace {

constexpr Color kInk{0.18f, 0.22f, 0.34f, 1};
// Deep enough for the white labels at better than 4.5 : 1.
constexpr Color kSettings{0.30f, 0.36f, 0.52f, 1};
constexpr Color kToggle{0.16f, 0.36f, 0.78f, 1};
constexpr Color kCode{0.09f, 0.45f, 0.24f, 1};

Text* LabelOf(Button& button) {
  SceneObject* label = nullptr;
  for (SceneObject* child : button.Object().Children())
    if (child->Name() == "Label") label = child;
  return label ? label->FindOwn<Text>() : nullptr;
}

template <class F>
Button& Action(Engine& engine, const char* name, Transform& parent, Vec2 offset, Vec2 size,
               const char* label, Color color, Ref<SettingsPanel> panel, F action) {
  Button& b = MakeButton(engine, name, parent, {0.5f, 0.5f}, offset, size, label, color);
  b.onClick.Add([panel, action] {
    if (panel) action(*panel);
  });
  return b;
}

// A label of `size` centred at `offset` from its parent's centre, its lines broken to that width.
void Place(Text& label, Vec2 offset, Vec2 size) {
  UiRect& r = *label.GetUiRect();
  r.anchorMin = r.anchorMax = {0.5f, 0.5f};
  r.sizeOffset = size;
  r.anchoredPosition = offset;
}

// The panel's rounded pictures are painted when it is first shown, not with the scene it
// starts hidden in: as it is shown, and at the end of every frame it is shown in, before the
// frame is drawn.
class PaintWhenShown : public ComponentOf<PaintWhenShown> {
 protected:
  void OnEnable() override {
    // The first comes with the scene, whose first frame hides the panel.
    if (enabledBefore_) PaintPendingSprites();
    enabledBefore_ = true;
  }
  void AfterFrame() override { PaintPendingSprites(); }

 private:
  bool enabledBefore_ = false;
};

}  // namespace

void AddSettingsPanel(Engine& engine) {
  SceneObject& canvas = MakeCanvas(engine, "SettingsCanvas", 50);
  Transform& c = MakeSafeArea(engine, canvas);
  auto& settings = canvas.AddComponent<SettingsPanel>();
  Ref<SettingsPanel> ref = &settings;

  Button& open = MakeButton(engine, "SettingsButton", c, {1, 0}, {-190, 100}, {340, 150},
                            "Settings", kSettings);
  open.onClick.Add([ref] {
    if (ref) ref->Open();
  });

  // A dim layer over the whole screen takes every touch while the panel is open. What it holds
  // is painted when it is first shown, or in idle moments before (see PaintPendingSprites).
  PutOffPainting later;
  SceneObject& layer = engine.CreateObject("SettingsPanel", &canvas.GetTransform());
  layer.AddComponent<PaintWhenShown>();
  MakeFill(layer);
  layer.AddComponent<Image>().SetColor({0.05f, 0.08f, 0.15f, 0.55f});
  settings.panel = &layer;
  // Tall enough for six finger-sized controls 150 units high, 30 or more apart (44 points and
  // 9 between them on the smallest phone), with a shown code on up to three lines and a message
  // on two; it stays inside the 1920 units of any screen's height.
  Image& card = MakeImage(engine, "SettingsCard", layer.GetTransform(), {0.5f, 0.5f}, {0, 0},
                          {960, 1800}, {1, 1, 1, 0.97f});
  card.sprite = RoundedSprite({960, 1800}, 100);
  Transform& p = card.GetTransform();
  Text& title = MakeLabel(engine, "SettingsTitle", p, "Settings", 80, kInk);
  title.Object().FindOwn<UiRect>()->anchoredPosition = {0, 790};
  title.pointerTarget = false;

  Button& music = Action(engine, "MusicToggle", p, {0, 640}, {620, 150}, "Music: on", kToggle, ref,
                         [](SettingsPanel& s) { s.ToggleMusic(); });
  Button& effects = Action(engine, "EffectsToggle", p, {0, 460}, {620, 150}, "Effects: on", kToggle,
                           ref, [](SettingsPanel& s) { s.ToggleEffects(); });
  settings.musicLabel = LabelOf(music);
  settings.effectsLabel = LabelOf(effects);

  Action(engine, "ProgressCodeCopy", p, {0, 280}, {760, 150}, "Copy progress code", kCode, ref,
         [](SettingsPanel& s) { s.ShowCode(); });
  // The code is one long word: it breaks where a line is full.
  Text& code = MakeLabel(engine, "ProgressCodeText", p, "", kSmallestText, kInk);
  Place(code, {0, 70}, {880, 210});
  code.pointerTarget = false;
  settings.codeText = &code;

  Image& box = MakeImage(engine, "ProgressCodeField", p, {0.5f, 0.5f}, {0, -150}, {880, 150},
                         {0.93f, 0.95f, 0.99f, 1});
  box.sprite = RoundedSprite({880, 150}, 36);
  InputField& field = box.Object().AddComponent<InputField>();
  field.maxCharacters = 200;
  Text& typed = MakeLabel(engine, "Typed", box.GetTransform(), "", kSmallestText, kInk);
  Text& placeholder = MakeLabel(engine, "Placeholder", box.GetTransform(), "Enter progress code",
                                kSmallestText, {0.40f, 0.43f, 0.51f, 1});
  Place(typed, {0, 0}, {840, 150});
  Place(placeholder, {0, 0}, {840, 150});
  typed.pointerTarget = false;
  placeholder.pointerTarget = false;
  field.label = &typed;
  field.placeholder = &placeholder;
  settings.codeField = &field;

  Action(engine, "ProgressCodeApply", p, {0, -340}, {620, 150}, "Use this code", kCode, ref,
         [](SettingsPanel& s) { s.ApplyCode(); });
  Text& message = MakeLabel(engine, "ProgressCodeMessage", p, "", kSmallestText, kInk);
  Place(message, {0, -530}, {880, 140});
  message.pointerTarget = false;
  settings.codeMessage = &message;

  Button& close = Action(engine, "SettingsClose", p, {0, -720}, {400, 150}, "Close", kSettings, ref,
                         [](SettingsPanel& s) { s.Close(); });
  close.Object().AddComponent<KeyShortcut>().Bind({Key::Escape});
}

}  // namespace qt
