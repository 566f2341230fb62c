// The title screen's controller: fades the black cover off, then blinks the start prompt for
// as long as the screen is shown; the start button takes presses only once the cover is gone.
// Also fixes the frame rate the whole game runs at.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Button;
class Image;

class Title : public ComponentOf<Title> {
 public:
  Ref<Image> BlackTaku;  // full-screen cover
  Ref<Image> button;     // the prompt that blinks
  Ref<Button> StartButton;

  static constexpr int kFrameRate = 60;

 protected:
  void Start() override;

 private:
  void Blink();
};

}  // namespace qt
