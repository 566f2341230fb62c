// The full-screen overlay that fades between scenes, and the fading scene change built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/steps.h"
#include "game/common/singleton_component.h"

namespace qt {

class Image;

class TransitionScreen
    : public ComponentOf<TransitionScreen, SingletonComponent<TransitionScreen>> {
 public:
  enum class FadeType : int32_t { FadeIn = 0, FadeOut = 1 };

  Ref<Image> image;             // the overlay; enabled while a fade runs or it is covered
  Color FadeColor{0, 0, 0, 1};  // red, green and blue the overlay ends on; alpha unused
  float fadeDuration = 0.5f;    // seconds per fade
  bool isFade = false;

  bool IsFade() const { return isFade; }
  void StartFadeIn();
  void StartFadeOut();

  // Fade to opaque, load the scene, fade back to clear. Nothing runs until the caller starts
  // the returned sequence on one of its own components.
  Steps LoadSceneWait(std::string scenePath);
  // The same, loading by scene-list index.
  Steps LoadSceneWait(int scenePath);

 private:
  void FadeInternal(float tagetAlpha, FadeType fadeType);
  static Steps FadeLoadFade(Ref<TransitionScreen> screen, std::function<void()> requestLoad);
};

}  // namespace qt
