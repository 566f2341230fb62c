#include "game/presentation/tex_scroll.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/mesh_renderer.h"

namespace qt {
namespace {

// In double: after hours of play a float product would lose the offset's fine steps.
float Fraction(double v) { return static_cast<float>(v - std::floor(v)); }

}  // namespace

void TexScroll::OnFrame() {
  MeshRenderer* renderer = Object().FindOwn<MeshRenderer>();
  if (!renderer || !renderer->CommonMaterial()) return;
  double t = Object().GetEngine().GetTime().gameTime;
  renderer->CommonMaterial()->SetTextureOffset(
      "_MainTex", {Fraction(t * double{Speed_X}), Fraction(t * double{Speed_Y})});
}

}  // namespace qt
