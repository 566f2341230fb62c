// Gives a stage button the picture of its progress: open, cleared (with a wobble every three
// seconds) or mission cleared (with a shine). Read once, when the scene starts.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Button;
class Stage;

class StageButtonImage : public ComponentOf<StageButtonImage> {
 public:
  Ref<Stage> stage;
  Ref<Button> button;
  std::vector<SpritePtr> Sprites;  // 0 open or locked, 1 cleared, 2 mission cleared

  void ImageChange();

 protected:
  void Start() override;
};

}  // namespace qt
