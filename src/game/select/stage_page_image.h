// Shows the number of the page the stage select's strip rests on, every frame.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class DynamiteScrollRect;
class Image;

class StagePageImage : public ComponentOf<StagePageImage> {
 public:
  Ref<DynamiteScrollRect> DSR;
  std::vector<SpritePtr> Number;  // index: 0-based page number
  Ref<Image> image;

 protected:
  void OnFrame() override;
};

}  // namespace qt
