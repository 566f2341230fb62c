// A push button. A click is a press and a release over the same button; it fires onClick only
// when the button is active, enabled and interactable at the release.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"

namespace qt {

class Button : public ComponentOf<Button>, public PointerHandler {
 public:
  bool interactable = true;
  Ref<Image> targetGraphic;  // the image that shows the button
  UiEvent<> onClick;

  bool IsInteractable() const { return interactable && IsLive(); }
  // Between a press on the button and its release (or a drag that takes the gesture over).
  bool IsPressed() const { return pressed_; }

  void OnPress(const UiPointer&) override;
  void OnRelease(const UiPointer&) override;
  void OnTap(const UiPointer&) override;

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace qt
