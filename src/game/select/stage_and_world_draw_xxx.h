// A stage scene's label of the current world and the stage within it ("2 - 3" for stage 13),
// from number pictures. Ten stages to a world, fixed here.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Image;
class StageAndMissionClearManager;

class StageAndWorldDrawXXX : public ComponentOf<StageAndWorldDrawXXX> {
 public:
  Ref<StageAndMissionClearManager> SAMCM;
  std::vector<SpritePtr> StageNumber;  // index 0..9: the stage's place in its world
  std::vector<SpritePtr> WorldNumber;  // index: 0-based world
  Ref<Image> Stageimage;
  Ref<Image> Worldimage;

 protected:
  void Start() override;
};

}  // namespace qt
