#include "content/match_alpha.h"

namespace qt {

void MatchAlpha::AfterFrame() {
  MeshRenderer* from = source.Get();
  MeshRenderer* own = Object().GetComponent<MeshRenderer>();
  if (!from || !own || !from->SharedMaterial() || !own->SharedMaterial()) return;
  float alpha = from->SharedMaterial()->GetColor().a;
  if (own->SharedMaterial()->GetColor().a == alpha) return;
  Color c = own->GetMaterial()->GetColor();
  c.a = alpha;
  own->GetMaterial()->SetColor(c);
}

}  // namespace qt
