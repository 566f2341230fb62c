#include "engine/ui/input_field.h"

#include "engine/engine.h"
#include "engine/ui_system.h"

namespace qt {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int CharacterCount(const std::string& s) {
  int n = 0;
  for (char c : s)
    if (!IsContinuationByte(c)) ++n;
  return n;
}

}  // namespace

bool InputField::IsFocused() const { return Object().GetEngine().Ui().Focused() == this; }

void InputField::Focus() {
  if (!IsInteractable()) return;
  UiSystem& ui = Object().GetEngine().Ui();
  InputField* previous = ui.Focused();
  if (previous == this) return;
  if (previous) previous->Unfocus();
  ui.SetFocus(this);
}

void InputField::Unfocus() {
  if (!IsFocused()) return;
  Object().GetEngine().Ui().SetFocus(nullptr);
  onEditEnd.Fire(text);
}

void InputField::Type(std::string_view typed) {
  bool changed = false;
  bool ended = false;
  for (size_t i = 0; i < typed.size() && !ended; ++i) {
    char c = typed[i];
    if (c == '\b') {
      while (!text.empty() && IsContinuationByte(text.back())) text.pop_back();
      if (!text.empty()) {
        text.pop_back();
        changed = true;
      }
    } else if (c == '\n' || c == '\r') {
      ended = true;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      // Other control characters have no place in a one-line field.
    } else if (!IsContinuationByte(c)) {
      // Takes the whole UTF-8 sequence, or none of it when the field is full.
      size_t end = i + 1;
      while (end < typed.size() && IsContinuationByte(typed[end])) ++end;
      if (maxCharacters <= 0 || CharacterCount(text) < maxCharacters) {
        text.append(typed.substr(i, end - i));
        changed = true;
      }
      i = end - 1;
    }
  }
  if (changed) onTextChanged.Fire(text);
  if (ended) Unfocus();
}

void InputField::OnPress(const UiPointer&) { Focus(); }

void InputField::OnDisable() { Unfocus(); }

void InputField::AfterFrame() {
  if (Text* shown = label.Get()) shown->text = text;
  if (Text* hint = placeholder.Get()) hint->SetEnabled(text.empty());
}

}  // namespace qt
