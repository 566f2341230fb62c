// The ending object: created on the stage select screen once the fiftieth stage is cleared
// (until its picture has been shown), a short celebration over the screen: the screen dims,
// a banner springs up, stars burst from behind it, and after a few seconds it all fades and
// the object goes. It takes no touches, so the screen can be used under it.
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Engine;
class Image;

class EndingCelebration : public ComponentOf<EndingCelebration> {
 public:
  Ref<Image> dim;
  ObjectRef banner;
  std::vector<Ref<Image>> stars;
  float hold = 4.0f;  // seconds the banner stays before it all fades

 protected:
  void Start() override;
};

ObjectRef MakeEndingTemplate(Engine& engine);

}  // namespace qt
