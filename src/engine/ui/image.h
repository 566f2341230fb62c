// A UI image: a sprite tinted by a colour, stretched over the element's rectangle. Without a
// sprite it draws a plain rectangle of its colour.
#pragma once

#include "engine/assets.h"
#include "engine/ui/graphic.h"

namespace qt {

class Image : public ComponentOf<Image, Graphic> {
 public:
  SpritePtr sprite;
  bool keepAspect = false;
};

}  // namespace qt
