// The refusal marker: blinks three times on a missing floor cell, then removes itself.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class SpriteRenderer;

class ErrorBlockControl : public ComponentOf<ErrorBlockControl> {
 public:
  Ref<SpriteRenderer> spriteRenderer;

 protected:
  void Start() override;
};

}  // namespace qt
