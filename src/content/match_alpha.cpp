/*
 * Copies the source renderer's alpha to this object's material, doing nothing while either
 * renderer or material is missing.
 */
#include "content/match_alpha.h"

namespace qt {

void MatchAlpha::AfterFrame() {
  MeshRenderer* from = source.Get();
  MeshRenderer* own = Object().FindOwn<MeshRenderer>();
  if (!from || !own || !from->CommonMaterial() || !own->CommonMaterial()) return;
  float alpha = from->CommonMaterial()->GetColor().a;
  // Equal alphas end here, before OwnMaterial() is called.
  if (own->CommonMaterial()->GetColor().a == alpha) return;
  Color c = own->OwnMaterial()->GetColor();
  c.a = alpha;
  own->OwnMaterial()->SetColor(c);
}

}  // namespace qt
