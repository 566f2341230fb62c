// One element of a tutorial page: fades in or slides to its parent's origin, then shows its
// pointer arrow.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Image;

class TutorialObject : public ComponentOf<TutorialObject> {
 public:
  ObjectRef Arrow;
  bool Alpha = false;  // true: fades in over 2.5 s; false: slides in over 0.7 s
  Ref<Image> image;

 protected:
  void Start() override;
};

}  // namespace qt
