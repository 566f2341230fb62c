/*
 * Turns the visible UI graphics into one vertex list and a list of draws over it. BuildUiBatch
 * clears the batch and has UiSystem hand it the graphics in order; AddImage and AddText turn each
 * into Quads, and Push writes a Quad's vertices and either extends the last draw or opens a new
 * one. Rectangles are worked out unrotated, and the turn from RotationOf is applied to the corners
 * in Push. Draws keep the address of a TexturePtr, so images and font must outlive the batch's
 * use.
 */
#include "render/ui_batch.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/engine.h"
#include "engine/font.h"
#include "engine/ui/image.h"
#include "engine/ui/shine.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui_system.h"

namespace qt::render {
namespace {

// Out-of-range channels are clamped before the cast; adding 0.5 rounds to nearest, so 0.5 gives
// 128.
uint8_t Byte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A 2D affine map of screen points: rotations of UI elements about their pivots.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + b y + tx, y' = c x + d y + ty

  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  void Apply(float& x, float& y) const {
    // Held in nx because the y line still needs the old x.
    float nx = a * x + b * y + tx;
    y = c * x + d * y + ty;
    x = nx;
  }
  // This map followed by `outer`.
  Affine Then(const Affine& o) const {
    return {o.a * a + o.b * c, o.a * b + o.b * d,          o.c * a + o.d * c,
            o.c * b + o.d * d, o.a * tx + o.b * ty + o.tx, o.c * tx + o.d * ty + o.ty};
  }
  // The translation is what keeps `centre` fixed: a quarter turn about (10, 0) has tx = 10, ty =
  // -10, which maps (10, 0) to itself.
  static Affine RotationAbout(Vec2 centre, float radians) {
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs,
            -sn,
            sn,
            cs,
            centre.x - cs * centre.x + sn * centre.y,
            centre.y - sn * centre.x - cs * centre.y};
  }
};

// The turns about the screen's axis of the element and its UI ancestors, each about its own
// pivot, innermost first. Only the rotation about z shows: UI elements lie in the screen.
Affine RotationOf(const UiRect& rect) {
  Affine out;
  for (const SceneObject* o = &rect.Object(); o; o = o->Parent()) {
    // The walk ends at the first ancestor without a UiRect, so turns above it are ignored.
    const UiRect* r = o->FindOwn<UiRect>();
    if (!r) break;
    Quat q = o->GetTransform().LocalRotation();
    // Skipping unturned levels keeps the map exactly the identity, which Push tests for.
    if (q.z == 0) continue;
    // For a turn about z, q.z and q.w are the sine and cosine of half the angle: equal positive
    // values give 90 degrees.
    float radians = 2 * std::atan2(q.z, q.w);
    out = out.Then(Affine::RotationAbout(r->Frame().origin, radians));
  }
  return out;
}

struct Quad {
  Affine turn;
  Rect screen;
  Rect uv{0, 0, 1, 1};
  Color color;
  UiMode mode = UiMode::Image;
  float p0 = 0, p1 = 0, p2 = 0;
};

// Textures are compared by the address of their TexturePtr, so two sprites holding the same
// texture still get separate draws. Only the last draw may grow; joining an earlier one would
// change what is painted over what.
void Push(UiBatch& out, const TexturePtr* texture, const Rect* clip, const Quad& q) {
  bool same = !out.draws.empty() && out.draws.back().texture == texture &&
              out.draws.back().clipped == (clip != nullptr) &&
              (!clip || out.draws.back().clip == *clip);
  if (!same)
    out.draws.push_back({texture, static_cast<int>(out.vertices.size()), 0, clip != nullptr,
                         clip ? *clip : Rect{}});
  const float x0 = q.screen.x, y0 = q.screen.y;
  const float x1 = x0 + q.screen.width, y1 = y0 + q.screen.height;
  const float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.x + q.uv.width, v1 = q.uv.y + q.uv.height;
  UiVertex corner[4];
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  // Not turned with the corners, so a shine band follows the element's own axes.
  const float ls[4] = {0, 1, 1, 0}, ms[4] = {0, 0, 1, 1};
  const bool turned = !q.turn.IsIdentity();
  for (int i = 0; i < 4; ++i) {
    float x = xs[i], y = ys[i];
    if (turned) q.turn.Apply(x, y);
    corner[i] = {x,
                 y,
                 us[i],
                 vs[i],
                 {Byte(q.color.r), Byte(q.color.g), Byte(q.color.b), Byte(q.color.a)},
                 static_cast<float>(q.mode),
                 q.p0,
                 q.p1,
                 q.p2,
                 ls[i],
                 ms[i]};
  }
  // Two triangles sharing the diagonal from corner 0 to corner 2, with those corners repeated
  // because there is no index list.
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) out.vertices.push_back(corner[i]);
  out.draws.back().count += 6;
}

// The sprite's part of its texture in 0..1, or the whole texture.
Rect SpriteUv(const Sprite& s) {
  if (!s.texture || s.texture->width <= 0 || s.texture->height <= 0) return {0, 0, 1, 1};
  float w = static_cast<float>(s.texture->width), h = static_cast<float>(s.texture->height);
  Rect px = s.pixels.width > 0 ? s.pixels : Rect{0, 0, w, h};
  return {px.x / w, px.y / h, px.width / w, px.height / h};
}

void AddImage(UiBatch& out, const Image& image, Rect screen, const Affine& turn, const Rect* clip) {
  const TexturePtr* texture = nullptr;
  Quad q;
  q.turn = turn;
  q.color = image.GetColor();
  if (image.sprite && image.sprite->texture) {
    // A picture whose pixels are still to be painted draws nothing rather than a blank quad.
    if (image.sprite->texture->rgba.empty()) return;
    texture = &image.sprite->texture;
    q.uv = SpriteUv(*image.sprite);
    // A sprite without a pixel rectangle is stretched instead. A 200 x 100 sprite in a 100 x 100
    // box has aspect 2 against 1, so it becomes 100 x 50, moved up by 25 to stay centred.
    if (image.keepAspect && image.sprite->pixels.height > 0 && screen.height > 0) {
      float spriteAspect = image.sprite->pixels.width / image.sprite->pixels.height;
      float rectAspect = screen.width / screen.height;
      if (spriteAspect > rectAspect) {
        float h = screen.width / spriteAspect;
        screen = {screen.x, screen.y + (screen.height - h) * 0.5f, screen.width, h};
      } else {
        float w = screen.height * spriteAspect;
        screen = {screen.x + (screen.width - w) * 0.5f, screen.y, w, screen.height};
      }
    }
  }
  q.screen = screen;
  // Zero alpha drops only the picture; its shine can still be drawn below.
  if (q.color.a > 0) Push(out, texture, clip, q);

  const Shine* shine = image.Object().FindOwn<Shine>();
  if (shine && shine->IsLive()) {
    float phase = shine->Phase();
    // A negative phase means no band at this moment.
    if (phase >= 0) {
      Quad band = q;
      band.mode = UiMode::Shine;
      band.color = shine->color;
      // The band enters past the left edge and leaves past the right one.
      band.p0 = -shine->width + phase * (1 + 2 * shine->width);
      // Half the band's width; with width 0.2, p0 runs from -0.2 to 1.2 and p1 is 0.1.
      band.p1 = shine->width * 0.5f;
      // Height over width converts the slope from pixels to the element's 0..1 coordinates: 45
      // degrees on a 100 x 50 image gives 0.5. The floor of 1 avoids dividing by zero.
      band.p2 = std::tan(shine->angle * kDegToRad) * (screen.height / std::max(screen.width, 1.0f));
      Push(out, texture, clip, band);
    }
  }
}

void AddText(UiBatch& out, const Text& text, const UiRect& rect, const Rect* clip) {
  if (text.text.empty() || text.GetColor().a <= 0) return;
  const Affine turn = RotationOf(rect);
  const Font& font = Font::Default();
  UiFrame frame = rect.Frame();
  TextLayoutDesc desc;
  // A mirrored element has a negative scale, and LayoutText makes nothing for a size of zero or
  // less.
  desc.pixelSize = static_cast<float>(text.fontSize) * std::abs(frame.scale.y);
  desc.box = rect.ScreenRect();
  desc.alignment = text.alignment;
  // LayoutText appends, so the previous label's glyphs must go first.
  out.glyphs.clear();
  LayoutText(font, text.text, desc, out.glyphs);
  float edge = static_cast<float>(Font::kEdgeValue) / 255.0f;
  for (const GlyphQuad& g : out.glyphs) {
    Quad q;
    q.turn = turn;
    q.screen = g.screen;
    q.uv = g.uv;
    q.color = text.GetColor();
    q.mode = UiMode::Text;
    q.p0 = edge;
    // Every glyph passes the same atlas and clip, so a label's quads share a draw.
    Push(out, &font.Atlas(), clip, q);
  }
}

}  // namespace

void BuildUiBatch(const Engine& engine, UiBatch& out) {
  out.Clear();
  auto visit = [&out](Graphic& g, const Rect* clip) {
    UiRect* rect = g.GetUiRect();
    // Nothing of it would show through a clip with no room left.
    if (!rect || (clip && (clip->width <= 0 || clip->height <= 0))) return;
    // Graphics that are neither Image nor Text add nothing.
    if (auto* image = dynamic_cast<Image*>(&g))
      AddImage(out, *image, rect->ScreenRect(), RotationOf(*rect), clip);
    else if (auto* text = dynamic_cast<Text*>(&g))
      AddText(out, *text, *rect, clip);
  };
  UiSystem::VisitInDrawOrder(engine, std::ref(visit));
}

}  // namespace qt::render
