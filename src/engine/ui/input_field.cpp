#include "engine/ui/input_field.h"

#include <cmath>
#include <string_view>

#include "engine/engine.h"
#include "engine/font.h"
#include "engine/ui/ui_rect.h"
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

// The end of `text` that fits on one line of `shown`, after an ellipsis when the start is cut:
// a one-line field shows where the typing is, as a browser's field scrolls.
std::string FittingTail(const Text& shown, const std::string& text) {
  const UiRect* rect = shown.GetUiRect();
  const float scale = rect ? std::abs(rect->Frame().scale.x) : 0;
  if (scale <= 0) return text;
  const float room = rect->ScreenRect().width / scale;
  const Font& font = Font::Default();
  const float size = static_cast<float>(shown.fontSize);
  if (font.MeasureLine(text, size) <= room) return text;
  static constexpr std::string_view kEllipsis = "\xe2\x80\xa6";
  size_t from = 0;
  while (from < text.size()) {
    NextCodepoint(text, from);
    std::string tail = std::string(kEllipsis) + text.substr(from);
    if (font.MeasureLine(tail, size) <= room) return tail;
  }
  return std::string(kEllipsis);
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
  // Laid out again only when the text changes: the shown text stays as it was otherwise.
  if (Text* shown = label.Get(); shown && text != shownFor_) {
    shownFor_ = text;
    shown->text = FittingTail(*shown, text);
  }
  if (Text* hint = placeholder.Get()) hint->SetEnabled(text.empty());
}

}  // namespace qt
