/*
 * Picks a piece's starting colour from its stage's clear flags, and fades a hidden piece in when
 * ImageEffect is run, which waits on isAnim until the tween's completion clears it.
 */
#include "game/select/home_image.h"

#include "engine/tween.h"
#include "engine/ui/image.h"
#include "game/progress/stage.h"

namespace qt {
namespace {

constexpr Color kShown{1, 1, 1, 1};
constexpr Color kHidden{0, 0, 0, 0};
constexpr Color kSilhouette{0, 0, 0, 1};
constexpr float kRevealSeconds = 0.5f;

}  // namespace

void HomeImage::Start() {
  image = Object().FindOwn<Image>();
  Image* picture = image.Get();
  Stage* record = stage.Get();
  if (!record || !picture) return;
  record->ClearPuzzleImageDirectSet(picture);
  if (MissionClear0_or_StageClear1) {
    if (record->Get_StageClear()) {
      picture->SetColor(kShown);
      // Showing the piece at once counts as its reveal, so the flag is set unless it already is.
      if (!record->Get_ImageEffectOK()) record->ImageEffectOK();
      return;
    }
    picture->SetColor(kHidden);
  } else {
    picture->SetColor(record->Get_MissionClear() ? kShown : kSilhouette);
  }
}

Steps HomeImage::ImageEffect() {
  ImageEffect_Hontai();
  // Without an image isAnim stays false and the wait ends at once.
  co_await WaitWhile([this] { return IsAnim(); });
}

void HomeImage::ImageEffect_Hontai() {
  Image* picture = image.Get();
  if (!picture) return;
  isAnim = true;
  Sequence reveal = tween::EmptySequence();
  reveal.AppendTween(tween::Fade(&Object(), *picture, 1, kRevealSeconds));
  reveal.WithOwner(&Object());
  reveal.WithCompletionCallback([this] {
    // The fade starts from transparent black and raises alpha alone, so the piece is a black
    // silhouette until this sets white.
    if (Image* shown = image.Get()) shown->SetColor(kShown);
    isAnim = false;
  });
}

}  // namespace qt
