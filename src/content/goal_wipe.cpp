/*
 * Builds the wipe image under the clear screen and gives KiteretuWipe its six frames, its image
 * and a confetti template. That template carries a ConfettiFall, which starts its tweens in Start
 * and destroys its own object after a fixed time.
 */
#include "content/goal_wipe.h"

#include <cmath>

#include "content/sprite_painter.h"
#include "content/ui_kit.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/presentation/kiteretu_wipe.h"

namespace qt {
namespace {

// Sends every piece of confetti under its object falling and fading, then removes the shower.
class ConfettiFall : public ComponentOf<ConfettiFall> {
 protected:
  void Start() override {
    ObjectRef self = &Object();
    int i = 0;
    for (SceneObject* child : Object().Children()) {
      auto* rect = child->FindOwn<UiRect>();
      auto* image = child->FindOwn<Image>();
      if (!rect || !image) continue;
      // Index arithmetic stands in for random numbers, so each run looks the same: drift stays
      // within 160 either way, the fall runs from 1500 to 2100 and the time from 2.2 to 3.1
      // seconds.
      float drift = std::sin(static_cast<float>(i) * 2.1f) * 160;
      float fall = 1500 + static_cast<float>(i % 5) * 150;
      float seconds = 2.2f + static_cast<float>(i % 4) * 0.3f;
      Vec2 from = rect->AnchoredPosition();
      tween::AnchoredPosition(self, *rect, {from.x + drift, from.y - fall}, seconds)
          .WithEase(Ease::Linear);
      tween::Fade(self, *image, 0, seconds).WithDelay(0.4f).WithEase(Ease::InQuadratic);
      ++i;
    }
    // The longest fade waits 0.4 seconds and runs 3.1, ending at 3.5, so lengthening either means
    // raising this time too. The handle is checked again because the object may already be gone.
    tween::CallAfter(3.5f, [self] {
      if (SceneObject* o = self.Get()) o->GetEngine().Destroy(*o);
    }).WithOwner(self);
  }
};

ObjectRef MakeConfettiTemplate(Engine& engine) {
  SceneObject& root = engine.CreateTemplate("Confetti");
  MakeCanvas(engine, "ConfettiCanvas", 95, &root.GetTransform());
  Transform& c = root.GetTransform().Child(0)->Object().GetTransform();
  const Color colours[] = {{1, 0.45f, 0.45f, 1},
                           {1, 0.8f, 0.2f, 1},
                           {0.35f, 0.75f, 1, 1},
                           {0.45f, 0.85f, 0.5f, 1},
                           {0.8f, 0.55f, 1, 1}};
  for (int i = 0; i < 36; ++i) {
    // Since 37 leaves 1 when divided by 36, x simply steps from -500 at i = 0 to 500 at i = 35.
    // The heights cycle through nine levels from 80 to 440 above the top anchor.
    float x = (static_cast<float>((i * 37) % 36) / 35.0f - 0.5f) * 1000;
    float y = 80 + static_cast<float>((i * 53) % 9) * 45;
    Vec2 size = i % 3 == 0 ? Vec2{26, 26} : Vec2{18, 34};
    Image& piece = MakeImage(engine, "Confetto", c, {0.5f, 1}, {x, y}, size, colours[i % 5]);
    piece.sprite = RoundedSprite(size * 2, 10);
    piece.pointerTarget = false;
  }
  root.AddComponent<ConfettiFall>();
  return &root;
}

}  // namespace

void AddGoalWipe(Engine& engine, SceneObject& clearScreen) {
  SceneObject& canvas = MakeCanvas(engine, "WipeCanvas", 90, &clearScreen.GetTransform());
  SceneObject& wipe = engine.CreateObject("KiteretuWipe", &canvas.GetTransform());
  MakeRect(wipe, {0, 0}, {0, 0}, {420, 420});
  Image& image = wipe.AddComponent<Image>();
  image.pointerTarget = false;
  // Gives the image a picture before the effect sets any frame itself.
  image.sprite = WipeFrameSprite(0);
  auto& effect = wipe.AddComponent<KiteretuWipe>();
  for (int f = 0; f < 6; ++f) effect.AnapokoSprites.push_back(WipeFrameSprite(f));
  effect.AnapokoImage = &image;
  effect.CompleteObject = MakeConfettiTemplate(engine);
}

}  // namespace qt
