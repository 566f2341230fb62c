// Keys that press the button on the same object, as a tap on its centre would: only while the
// button is interactable and nothing covers its centre, so that a dialog's keys win over the
// screen beneath it and a button that is off screen or faded out does not answer. Each screen
// registers its own keys by adding this to its buttons (Enter or Space on its main button, Esc
// on a menu or close button, R on retry, Z on undo).
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"

namespace qt {

class Button;

class KeyShortcut : public ComponentOf<KeyShortcut> {
 public:
  std::vector<Key> keys;

  KeyShortcut& Bind(std::initializer_list<Key> list) {
    keys.assign(list);
    return *this;
  }
  // Whether one of `keys` was pressed this frame and the button would take a tap now.
  bool Triggered() const;
  // Whether a tap at the button's centre would press it now: the centre is on the screen and
  // nothing covers or clips it there.
  static bool TakesTap(const Button& button);

 protected:
  void OnFrame() override;
};

}  // namespace qt
