// The yes/no confirmation panel of a stage: opening it freezes the piece, No releases it, Yes
// only records the answer. Scene data shows and hides the panel and binds what Yes leads to.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Button;
class PlayerMove4;

class YesNoButton : public ComponentOf<YesNoButton> {
 public:
  Ref<Button> YesButton;
  Ref<Button> NoButton;
  Ref<PlayerMove4> playermove4;
  bool IsYes = false;
  bool IsNo = false;

  void Active();
  void YesOnClick();
  void NoOnClick();
};

}  // namespace qt
