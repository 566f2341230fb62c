/*
 * Divides pixel dimensions by pixelsPerUnit, returning a default Vec2 when that cannot work.
 */
#include "engine/sprite_renderer.h"

namespace qt {

Vec2 SpriteRenderer::Size() const {
  if (!sprite_ || sprite_->pixelsPerUnit <= 0) return {};
  return {sprite_->pixels.width / sprite_->pixelsPerUnit,
          sprite_->pixels.height / sprite_->pixelsPerUnit};
}

}  // namespace qt
