/*
 * Builds the end celebration as a hidden-at-first template and, once a copy starts, plays it as a
 * set of timed tweens. The template function creates the canvas, dim sheet, stars and banner and
 * stores them in the component, whose start routine reads those handles and skips one that is
 * empty. Everything is scheduled up front from the same moment, so the hold time must be set
 * before the start.
 */
#include "content/ending.h"

#include <cmath>

#include "content/sprite_painter.h"
#include "content/ui_kit.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace qt {
namespace {

// An even count keeps the two waves alternating where the ring closes: star 13 is odd and sits
// beside star 0.
constexpr int kStars = 14;
constexpr float kFade = 0.6f;

}  // namespace

void EndingCelebration::Start() {
  const ObjectRef self = &Object();
  if (Image* d = dim.Get()) {
    d->SetColor({0.05f, 0.05f, 0.15f, 0});
    tween::Fade(self, *d, 0.55f, kFade);
    // Queued together with the fade in above, so hold should stay longer than kFade or the two
    // would overlap on the same colour.
    tween::Fade(self, *d, 0, kFade).WithDelay(hold);
  }
  if (SceneObject* b = banner.Get()) {
    Transform& t = b->GetTransform();
    t.SetLocalScale({0.1f, 0.1f, 1});
    tween::Scale(t, {1, 1, 1}, 0.6f).WithEase(Ease::OutOvershoot);
    tween::Scale(t, {0.01f, 0.01f, 1}, kFade).WithDelay(hold).WithEase(Ease::InQuadratic);
  }
  for (size_t i = 0; i < stars.size(); ++i) {
    Image* star = stars[i].Get();
    if (!star) continue;
    UiRect* r = star->GetUiRect();
    if (!r) continue;
    // Out from behind the banner in a ring, two waves, each star fading as it flies.
    const float angle = static_cast<float>(i) * 2 * kPi / static_cast<float>(stars.size());
    // Star 1 of 14 leaves at about 26 degrees for 620 units after 0.35 s, star 2 at about 51
    // degrees for 460 units after 0.15 s.
    const float reach = i % 2 ? 620.0f : 460.0f;
    const float wave = i % 2 ? 0.35f : 0.15f;
    r->anchoredPosition = {0, 0};
    star->SetColor({1, 0.85f, 0.3f, 1});
    tween::AnchoredPosition(self, *r, {std::cos(angle) * reach, std::sin(angle) * reach}, 1.6f)
        .WithDelay(wave);
    tween::Fade(self, *star, 0, 1.2f).WithDelay(wave + 0.6f);
  }
  // With the default hold this runs at 4.6 s, when the dim and banner have finished; the last star
  // is gone by 2.15 s. The handle is checked again because the object may have been destroyed
  // meanwhile.
  tween::CallAfter(hold + kFade, [self] {
    if (SceneObject* o = self.Get()) o->GetEngine().Destroy(*o);
  }).WithOwner(self);
}

ObjectRef MakeEndingTemplate(Engine& engine) {
  SceneObject& root = engine.CreateTemplate("Ending");
  SceneObject& canvas = MakeCanvas(engine, "EndingCanvas", 150, &root.GetTransform());
  Transform& c = canvas.GetTransform();
  auto& show = root.AddComponent<EndingCelebration>();
  Image& dim = MakeBackground(engine, c);
  dim.pointerTarget = false;
  show.dim = &dim;
  for (int i = 0; i < kStars; ++i) {
    Image& star = MakeImage(engine, "EndingStar", c, {0.5f, 0.5f}, {0, 0},
                            {i % 2 ? 90.0f : 130.0f, i % 2 ? 90.0f : 130.0f}, {1, 0.85f, 0.3f, 0});
    star.sprite = StarSprite();
    star.pointerTarget = false;
    show.stars.push_back(&star);
  }
  Image& banner =
      MakeImage(engine, "EndingBanner", c, {0.5f, 0.5f}, {0, 0}, {900, 460}, {1, 1, 1, 1});
  banner.sprite = RoundedSprite({900, 460}, 110, {1.0f, 0.80f, 0.25f, 1});
  banner.pointerTarget = false;
  show.banner = &banner.Object();
  Text& title = MakeLabel(engine, "EndingTitle", banner.GetTransform(), "ALL 50 CLEARED!", 92,
                          {0.45f, 0.2f, 0.05f, 1});
  title.Object().FindOwn<UiRect>()->anchoredPosition = {0, 70};
  Text& thanks = MakeLabel(engine, "EndingThanks", banner.GetTransform(),
                           "Every picture is yours.\nThank you for playing!", kSmallestText,
                           {0.45f, 0.25f, 0.1f, 1});
  thanks.Object().FindOwn<UiRect>()->anchoredPosition = {0, -90};
  return &root;
}

}  // namespace qt
