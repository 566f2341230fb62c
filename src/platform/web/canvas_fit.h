// The canvas's backing store and the mapping between the page's CSS pixels (origin top-left,
// y down) and the engine's screen pixels (origin bottom-left, y up).
//
// The backing store follows the device pixel ratio so that the game is sharp, but never more
// than kMaxPixelRatio pixels per CSS pixel nor more than kMaxLongSide x kMaxShortSide pixels:
// a phone at ratio 3 or 4 would otherwise shade nine to sixteen times the pixels of its CSS
// size, which a phone GPU cannot keep at 60 frames per second.
#pragma once

#include "engine/input.h"
#include "engine/math.h"

namespace qt {

struct CanvasFit {
  static constexpr float kMaxPixelRatio = 2;
  static constexpr int kMaxLongSide = 1920;
  static constexpr int kMaxShortSide = 1080;

  int width = 1;  // backing-store pixels
  int height = 1;
  float cssWidth = 1;  // the canvas's size on the page
  float cssHeight = 1;

  // The backing store for a canvas of `cssWidth` x `cssHeight` CSS pixels on a screen with
  // `devicePixelRatio` device pixels per CSS pixel; the aspect ratio is kept.
  static CanvasFit For(float cssWidth, float cssHeight, float devicePixelRatio);

  Vec2 PixelsPerCss() const { return {width / cssWidth, height / cssHeight}; }
  // A point relative to the canvas's top-left corner, in CSS pixels, to screen pixels.
  Vec2 CssToScreen(Vec2 css) const;
  // A screen rectangle to CSS pixels relative to the canvas, x and y its top-left corner.
  Rect ScreenToCss(Rect screen) const;
  // The safe area in screen pixels from the insets of the page's env(safe-area-inset-*), in
  // CSS pixels; empty sides are clamped so the area never turns inside out.
  Rect SafeArea(float top, float right, float bottom, float left) const;
};

}  // namespace qt
