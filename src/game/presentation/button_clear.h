// Makes its button unusable once pressed, so that a double tap cannot act twice.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Button;

class ButtonClear : public ComponentOf<ButtonClear> {
 public:
  Ref<Button> button;

  void OnClick();

 protected:
  void Start() override;
};

}  // namespace qt
