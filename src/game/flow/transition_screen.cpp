#include "game/flow/transition_screen.h"

#include <utility>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "engine/ui/image.h"

namespace qt {

void TransitionScreen::StartFadeIn() { FadeInternal(1, FadeType::FadeIn); }

void TransitionScreen::StartFadeOut() { FadeInternal(0, FadeType::FadeOut); }

void TransitionScreen::FadeInternal(float tagetAlpha, FadeType fadeType) {
  isFade = true;
  Image* overlay = image.Get();
  if (overlay) overlay->SetEnabled(true);
  LogDebug(fadeType == FadeType::FadeIn ? "FadeIn" : "FadeOut");

  // Each fade keeps its own target and type, so overlapping fades each end with their own.
  Ref<TransitionScreen> self(this);
  Ref<Image> target = image;
  Sequence fade = tween::EmptySequence();
  if (overlay)
    fade.AppendTween(tween::Fade(&overlay->Object(), *overlay, tagetAlpha, fadeDuration));
  else
    fade.AppendPause(fadeDuration);  // without an overlay a scene change still keeps time
  fade.WithOwner(&Object());
  fade.WithCompletionCallback([self, target, tagetAlpha, fadeType] {
    TransitionScreen* screen = self.Get();
    if (!screen) return;
    if (Image* done = target.Get()) {
      const Color c = screen->FadeColor;
      done->SetColor({c.r, c.g, c.b, tagetAlpha});
      if (fadeType == FadeType::FadeOut) done->SetEnabled(false);
    }
    screen->isFade = false;
  });
}

Steps TransitionScreen::LoadSceneWait(std::string scenePath) {
  return FadeLoadFade(Ref<TransitionScreen>(this),
                      [name = std::move(scenePath)] { Engine::Current().LoadScene(name); });
}

Steps TransitionScreen::LoadSceneWait(int scenePath) {
  return FadeLoadFade(Ref<TransitionScreen>(this),
                      [scenePath] { Engine::Current().LoadScene(scenePath); });
}

// Holds the screen by handle: the sequence runs on the caller's component and may outlive it.
Steps TransitionScreen::FadeLoadFade(Ref<TransitionScreen> screen,
                                     std::function<void()> requestLoad) {
  auto fading = [screen] {
    TransitionScreen* s = screen.Get();
    return s && s->IsFade();
  };
  if (TransitionScreen* s = screen.Get()) s->FadeInternal(1, FadeType::FadeIn);
  co_await WaitWhile(fading);
  requestLoad();
  // The overlay is opaque now; the new scene starts under it and is uncovered.
  if (TransitionScreen* s = screen.Get()) s->FadeInternal(0, FadeType::FadeOut);
  co_await WaitWhile(fading);
}

}  // namespace qt
