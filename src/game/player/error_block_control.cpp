/*
 * Chains a fade to clear and a fade back, repeats the pair, and destroys the object on completion.
 */
#include "game/player/error_block_control.h"

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"

namespace qt {

void ErrorBlockControl::Start() {
  spriteRenderer = Object().FindOwn<SpriteRenderer>();
  SpriteRenderer* sprite = spriteRenderer.Get();
  if (!sprite) return;
  // Held as a handle because the object may be gone when the callback runs.
  ObjectRef self = &Object();
  Sequence blink = tween::EmptySequence();
  blink.AppendTween(tween::Fade(self, *sprite, 0, 0.1f));
  blink.AppendTween(tween::Fade(self, *sprite, 1, 0.1f));
  // One pass takes 0.1 + 0.1 seconds, so three take 0.6.
  blink.WithLoopCount(3);
  blink.WithCompletionCallback([self] {
    if (SceneObject* o = self.Get()) o->GetEngine().Destroy(*o);
  });
}

}  // namespace qt
