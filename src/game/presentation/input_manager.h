// The maintenance panel's text field: jumps straight to a typed stage, or echoes the text to the
// debug log.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class InputField;

class InputManager : public ComponentOf<InputManager> {
 public:
  Ref<InputField> inputField;

  // Clears and focuses the field.
  void InitInputField();
  void InputLogger();
  // Loads "Stage" + the typed text at once, without fade or sound. Only a stage number in
  // decimal that names a registered stage scene is loaded; any other text writes one error
  // line and loads nothing.
  void Jump();

 protected:
  void Start() override;
};

}  // namespace qt
