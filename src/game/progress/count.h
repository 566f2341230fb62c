// A three-digit number drawn with digit images; the move counter and the par display.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Image;

class count : public ComponentOf<count> {
 public:
  int nam = 0;
  std::vector<SpritePtr> Number;  // index d: the picture of digit d
  Ref<Image> Number100;
  Ref<Image> Number10;
  Ref<Image> Number1;

 protected:
  void OnFrame() override;
};

}  // namespace qt
