// The stage clear's image effect: shown over the goal, it grows, plays its frames and then
// creates a follow-up object.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Image;
class UiRect;

class KiteretuWipe : public ComponentOf<KiteretuWipe> {
 public:
  ObjectRef CompleteObject;               // created 2.1 s after the start; optional
  std::vector<SpritePtr> AnapokoSprites;  // the frames, at least 6
  Ref<Image> AnapokoImage;
  Ref<UiRect> myRectTfm;
  int AnimCount = 0;

 protected:
  void Start() override;
  void OnFrame() override;

 private:
  // Moves the rectangle so that its pivot lands on `screen` (pixels).
  void PlaceAt(Vec2 screen);
};

}  // namespace qt
