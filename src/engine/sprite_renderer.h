// Draws a sprite in the world, in the x-y plane of its object, tinted by a colour.
#pragma once

#include <utility>

#include "engine/assets.h"
#include "engine/object.h"

namespace qt {

class SpriteRenderer final : public ComponentOf<SpriteRenderer> {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(SpritePtr sprite, Color color = {})
      : sprite_(std::move(sprite)), color_(color) {}

  const SpritePtr& GetSprite() const { return sprite_; }
  void SetSprite(SpritePtr sprite) { sprite_ = std::move(sprite); }
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  bool FlipX() const { return flipX_; }
  void SetFlipX(bool flip) { flipX_ = flip; }
  bool FlipY() const { return flipY_; }
  void SetFlipY(bool flip) { flipY_ = flip; }
  // Among transparent things, higher orders are drawn later (on top).
  int DrawOrder() const { return drawOrder_; }
  void SetDrawOrder(int order) { drawOrder_ = order; }

  // World size of the drawn sprite before the object's scale (pixels / pixelsPerUnit).
  Vec2 Size() const;

 private:
  SpritePtr sprite_;
  Color color_;
  bool flipX_ = false;
  bool flipY_ = false;
  int drawOrder_ = 0;
};

}  // namespace qt
