#include "game/player/error_block_control.h"

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"

namespace qt {

void ErrorBlockControl::Start() {
  spriteRenderer = Object().FindOwn<SpriteRenderer>();
  SpriteRenderer* sprite = spriteRenderer.Get();
  if (!sprite) return;
  ObjectRef self = &Object();
  Sequence blink = tween::NewSequence();
  blink.Append(tween::AlphaTo(self, *sprite, 0, 0.1f));
  blink.Append(tween::AlphaTo(self, *sprite, 1, 0.1f));
  blink.SetLoops(3);
  blink.OnComplete([self] {
    if (SceneObject* o = self.Get()) o->GetEngine().Destroy(*o);
  });
}

}  // namespace qt
