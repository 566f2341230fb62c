/*
 * Turns a key press into a click: each frame it checks the bound keys first, then whether the
 * button on the same object would be hit at its centre, and fires onClick directly.
 */
#include "engine/ui/key_shortcut.h"

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui_system.h"

namespace qt {

bool KeyShortcut::Triggered() const {
  const Input& input = Object().GetEngine().GetInput();
  if (!input.AnyKeyPressed()) return false;
  bool pressed = false;
  for (Key k : keys) pressed = pressed || input.KeyPressed(k);
  if (!pressed) return false;
  const Button* button = Object().FindOwn<Button>();
  return button && TakesTap(*button);
}

bool KeyShortcut::TakesTap(const Button& button) {
  Engine& engine = button.Object().GetEngine();
  std::optional<Rect> rect = UiSystem::ScreenRectOf(button.Object());
  if (!rect) return false;
  Vec2 centre{rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f};
  Vec2 screen = engine.GetInput().ScreenSize();
  if (!Rect{0, 0, screen.x, screen.y}.Contains(centre)) return false;  // scrolled or slid away
  // Finding a different button at the centre, or none, means the key does nothing.
  return engine.Ui().ButtonAt(engine, centre) == &button;
}

void KeyShortcut::OnFrame() {
  if (!Triggered()) return;
  // No press or release is sent, so the button's IsPressed stays as it was.
  if (Button* button = Object().FindOwn<Button>()) button->onClick.Fire();
}

}  // namespace qt
