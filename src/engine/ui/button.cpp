/*
 * Tracks the pressed state, and checks again at the tap before firing onClick.
 */
#include "engine/ui/button.h"

namespace qt {

void Button::OnPress(const UiPointer&) { pressed_ = IsInteractable(); }

void Button::OnRelease(const UiPointer&) { pressed_ = false; }

void Button::OnTap(const UiPointer&) {
  if (IsInteractable()) onClick.Fire();
}

}  // namespace qt
