// Keeps the alpha of this object's material equal to another renderer's, so that a look drawn
// over a block (the ghost cube's pale shell) fades exactly as the block's own material does.
#pragma once

#include "engine/handle.h"
#include "engine/mesh_renderer.h"
#include "engine/object.h"

namespace qt {

class MatchAlpha : public ComponentOf<MatchAlpha> {
 public:
  Ref<MeshRenderer> source;

 protected:
  // After the frame's tweens, so the two never differ on screen.
  void AfterFrame() override;
};

}  // namespace qt
