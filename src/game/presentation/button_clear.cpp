#include "game/presentation/button_clear.h"

#include "engine/ui/button.h"

namespace qt {

void ButtonClear::Start() { button = Object().FindOwn<Button>(); }

void ButtonClear::OnClick() {
  // Taken here too: a press in the frame the button appears comes before its scene-start step.
  if (!button) button = Object().FindOwn<Button>();
  if (Button* b = button.Get()) b->interactable = false;
}

}  // namespace qt
