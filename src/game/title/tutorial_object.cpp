#include "game/title/tutorial_object.h"

#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/music.h"

namespace qt {

void TutorialObject::Start() {
  if (SceneObject* arrow = Arrow.Get()) arrow->SetActive(false);
  Sequence sequence = tween::EmptySequence();
  if (Music* music = Music::Instance()) music->SEsound(7);
  ObjectRef self = &Object();
  Image* picture = image.Get();
  if (Alpha && picture) {
    picture->SetColor({1, 1, 1, 0});
    sequence.AppendTween(tween::Fade(self, *picture, 1, 2.5f));
  } else if (!Alpha) {
    // A UI element's place in its parent is its anchored position (the transform's own
    // position takes no part in UI layout); anything else moves its transform.
    if (UiRect* rect = Object().FindOwn<UiRect>())
      sequence.AppendTween(tween::AnchoredPosition(self, *rect, {0, 0}, 0.7f));
    else
      sequence.AppendTween(tween::LocalPosition(GetTransform(), {0, 0, 0}, 0.7f));
  }
  sequence.WithOwner(self);
  sequence.WithCompletionCallback([this, self] {
    if (!self) return;
    if (SceneObject* arrow = Arrow.Get()) arrow->SetActive(true);
  });
}

}  // namespace qt
