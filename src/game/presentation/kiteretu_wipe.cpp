/*
 * Centres the effect on the point PlayerMove4 stored in GoalAndPlayerCharposition, then runs a
 * timed sequence. The sequence only advances AnimCount; OnFrame turns that number into a sprite.
 * The delayed callbacks check the owner before touching members, since it may be gone by then.
 */
#include "game/presentation/kiteretu_wipe.h"

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/player/player_move4.h"

namespace qt {

void KiteretuWipe::Start() {
  Engine& engine = Object().GetEngine();
  Sequence sequence = tween::EmptySequence();
  // PlaceAt needs this handle and does nothing without it.
  myRectTfm = Object().FindOwn<UiRect>();
  Vec3 point;
  if (SceneObject* player = engine.Find("Player 1"))
    if (auto* move = player->FindOwn<PlayerMove4>()) point = move->GoalAndPlayerCharposition;
  if (const Camera* camera = Camera::Main()) {
    Vec3 s = camera->WorldToScreen(point + Vec3{0, 0.5f, 0});
    PlaceAt({s.x, s.y});
  }
  ObjectRef self = &Object();
  sequence.AppendTween(tween::Scale(GetTransform(), 1.3f, 1.1f));
  // Counting starts at 1.1 + 0.5 = 1.6 s and takes 0.4 s, so it ends shortly before the follow-up
  // object appears.
  sequence.AppendTween(tween::CallAfter(0.5f, [this, self] {
    if (!self) return;
    tween::RoundedValue(
        self, [this] { return AnimCount; }, [this](int v) { AnimCount = v; }, 5, 0.4f);
  }));
  sequence.WithOwner(self);
  sequence.WithCompletionCallback([this, self] {
    tween::CallAfter(
        0.5f,
        [this, self] {
          if (!self) return;
          if (SceneObject* complete = CompleteObject.Get())
            Object().GetEngine().CreateCopy(*complete);
        },
        true)
        .WithOwner(self);
  });
}

void KiteretuWipe::OnFrame() {
  Image* image = AnapokoImage.Get();
  if (!image || AnimCount < 0 || static_cast<size_t>(AnimCount) >= AnapokoSprites.size()) return;
  image->sprite = AnapokoSprites[static_cast<size_t>(AnimCount)];
}

void KiteretuWipe::PlaceAt(Vec2 screen) {
  UiRect* rect = myRectTfm.Get();
  if (!rect) return;
  // The anchored position moves the pivot one parent unit per unit; the parent's frame says
  // how many pixels that is.
  UiFrame parent = rect->ParentFrame();
  // With a parent scale of 2, a gap of 100 pixels becomes 50 units.
  Vec2 now = rect->Frame().origin;
  rect->anchoredPosition +=
      Vec2{(screen.x - now.x) / parent.scale.x, (screen.y - now.y) / parent.scale.y};
}

}  // namespace qt
