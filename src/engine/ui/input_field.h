// A one-line text input. A press on the field focuses it; a press anywhere else takes the focus
// away. While focused it takes the characters the platform types (UiSystem::TypeText).
#pragma once

#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace qt {

class InputField : public ComponentOf<InputField>, public PointerHandler {
 public:
  std::string text;
  Ref<Text> label;        // shows `text`
  Ref<Text> placeholder;  // shown while `text` is empty
  bool interactable = true;
  int maxCharacters = 0;  // characters (not bytes); 0 for no limit
  UiEvent<const std::string&> onTextChanged;
  UiEvent<const std::string&> onEditEnd;  // when the field loses the focus

  bool IsInteractable() const { return interactable && IsLive(); }
  bool IsFocused() const;
  // Takes the focus (away from any other field), so that typed characters come here.
  void Focus();
  void Unfocus();

  // Applies typed UTF-8 text: '\b' removes the last character, '\n' or '\r' ends the edit,
  // other control characters are dropped.
  void Type(std::string_view typed);

  void OnPress(const UiPointer&) override;

 protected:
  void OnDisable() override;
  // Keeps the shown text and the placeholder in step with `text`, however `text` was set.
  void AfterFrame() override;

 private:
  std::string shownFor_;  // the text the label was last fitted to
};

}  // namespace qt
