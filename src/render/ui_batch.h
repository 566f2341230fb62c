// The UI of one frame as screen-space triangles: every graphic in UiSystem's draw order,
// images as quads of their sprite, text labels as distance-field glyph quads, shine bands
// over their images. Consecutive quads with the same texture and the same clip share one draw.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets.h"
#include "engine/input.h"
#include "render/text_layout.h"

namespace qt {
class Engine;
}

namespace qt::render {

enum class UiMode { Image = 0, Text = 1, Shine = 2 };

struct UiVertex {
  float x, y;  // screen pixels
  float u, v;
  uint8_t rgba[4];
  float mode, p0, p1, p2;  // UiMode and its parameters
  float lx, ly;            // position within the element, 0..1 (shine bands)
};

struct UiDraw {
  const TexturePtr* texture = nullptr;  // null: plain white
  int first = 0;                        // vertices
  int count = 0;
  bool clipped = false;  // drawn only inside `clip` (screen pixels), from a RectClip
  Rect clip;
};

struct UiBatch {
  std::vector<UiVertex> vertices;
  std::vector<UiDraw> draws;
  std::vector<GlyphQuad> glyphs;  // scratch for text layout

  void Clear() {
    vertices.clear();
    draws.clear();
    glyphs.clear();
  }
};

// Rebuilds `out` from the engine's canvases. Allocates nothing once the lists have grown.
void BuildUiBatch(const Engine& engine, UiBatch& out);

}  // namespace qt::render
