/*
 * Sizes the canvas's backing store, then converts points, rectangles and insets with the per-axis
 * factors of the size actually chosen, so rounding and the caps are already accounted for.
 */
#include "platform/web/canvas_fit.h"

#include <algorithm>
#include <cmath>

namespace qt {

CanvasFit CanvasFit::For(float cssWidth, float cssHeight, float devicePixelRatio) {
  CanvasFit fit;
  // At least one CSS pixel per side, so a collapsed canvas never makes PixelsPerCss divide by
  // zero.
  fit.cssWidth = std::max(cssWidth, 1.0f);
  fit.cssHeight = std::max(cssHeight, 1.0f);
  // A ratio below 1 (a zoomed-out page) is kept: fewer pixels than CSS pixels is still right.
  float ratio = devicePixelRatio > 0 ? std::min(devicePixelRatio, kMaxPixelRatio) : 1.0f;
  float w = fit.cssWidth * ratio;
  float h = fit.cssHeight * ratio;
  float longSide = std::max(w, h), shortSide = std::min(w, h);
  // One factor for both sides keeps the aspect ratio: 1000 x 500 at ratio 2 gives 2000 x 1000,
  // scaled by 0.96 to 1920 x 960.
  float scale = std::min({1.0f, kMaxLongSide / longSide, kMaxShortSide / shortSide});
  fit.width = std::max(1, static_cast<int>(std::lround(w * scale)));
  fit.height = std::max(1, static_cast<int>(std::lround(h * scale)));
  return fit;
}

Vec2 CanvasFit::CssToScreen(Vec2 css) const {
  Vec2 k = PixelsPerCss();
  return {css.x * k.x, static_cast<float>(height) - css.y * k.y};
}

Rect CanvasFit::ScreenToCss(Rect screen) const {
  Vec2 k = PixelsPerCss();
  return {screen.x / k.x, (static_cast<float>(height) - screen.y - screen.height) / k.y,
          screen.width / k.x, screen.height / k.y};
}

Rect CanvasFit::SafeArea(float top, float right, float bottom, float left) const {
  Vec2 k = PixelsPerCss();
  auto w = static_cast<float>(width), h = static_cast<float>(height);
  float x0 = std::clamp(std::max(left, 0.0f) * k.x, 0.0f, w);
  // With x0 as the lower bound, overlapping insets leave zero width at the left inset's edge.
  float x1 = std::clamp(w - std::max(right, 0.0f) * k.x, x0, w);
  float y0 = std::clamp(std::max(bottom, 0.0f) * k.y, 0.0f, h);
  float y1 = std::clamp(h - std::max(top, 0.0f) * k.y, y0, h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace qt
