// One piece of a completion picture on the stage select screen, tied to one stage: a
// stage-clear piece is hidden until its stage is cleared, a mission piece is a black
// silhouette until the stage's mission is. Registers its image with the stage record, so that
// the clear result screen shows the same picture, and marks the record's picture as shown.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/steps.h"

namespace qt {

class Image;
class Stage;

class HomeImage : public ComponentOf<HomeImage> {
 public:
  Ref<Image> image;
  Ref<Stage> stage;
  bool MissionClear0_or_StageClear1 = false;  // true: a stage-clear piece

  bool IsAnim() const { return isAnim; }
  // The reveal, to be run by the engine's step runner: fades the piece in, then ends.
  Steps ImageEffect();
  // The reveal's tween: alpha to 1 over half a second, then the picture's own colours.
  void ImageEffect_Hontai();

 protected:
  void Start() override;

 private:
  bool isAnim = false;
};

}  // namespace qt
