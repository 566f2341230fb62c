/*
 * Whitens the arrow's image and starts an endless sideways tween around its current x, mirrored
 * when TrueRight is false.
 */
#include "game/select/arrow.h"

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace qt {

void Arrow::Anim() {
  if (Image* image = Object().FindOwn<Image>()) image->SetColor({1, 1, 1, 1});
  UiRect* rect = Object().FindOwn<UiRect>();
  // The nudge is decoration: with the system's reduced motion the arrow stands still.
  if (!rect || Object().GetEngine().GetInput().ReducedMotion()) return;
  // Read before the tweens move the arrow, since every target below is measured from it.
  Vec2 rest = rect->AnchoredPosition();
  // With a rest x of 100, the left arrow goes to 96 first, then to 104.
  float s = TrueRight ? 1.0f : -1.0f;
  ObjectRef self = &Object();
  Sequence nudge = tween::EmptySequence();
  nudge.AppendTween(tween::AnchoredPosition(self, *rect, {rest.x + 4 * s, rest.y}, 0.25f));
  nudge.AppendTween(tween::AnchoredPosition(self, *rect, {rest.x - 4 * s, rest.y}, 0.25f));
  nudge.AppendTween(tween::AnchoredPosition(self, *rect, {rest.x - 4 * s, rest.y}, 0.25f));
  nudge.WithLoopCount(-1);
}

}  // namespace qt
