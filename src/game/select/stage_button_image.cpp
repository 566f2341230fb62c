/*
 * Dresses a stage button by its record: picture 0 while uncleared, 1 with a repeating wobble once
 * the stage is cleared, 2 with the shine once the mission is. Start looks up the components before
 * calling ImageChange, which does nothing without a Stage.
 */
#include "game/select/stage_button_image.h"

#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/shine.h"
#include "game/progress/stage.h"

namespace qt {
namespace {

constexpr float kHoldSeconds = 2;
constexpr float kWobbleSeconds = 1;
constexpr float kWobbleDegrees = 45;
constexpr int kVibrato = 10;
constexpr float kElasticity = 1;

}  // namespace

void StageButtonImage::Start() {
  stage = Object().FindOwn<Stage>();
  button = Object().FindOwn<Button>();
  // Turned off first, since ImageChange only ever turns it on.
  if (Shine* shine = Object().FindOwn<Shine>()) shine->SetEnabled(false);
  ImageChange();
}

void StageButtonImage::ImageChange() {
  const Stage* record = stage.Get();
  if (!record) return;
  Sequence wobble = tween::EmptySequence();
  size_t index = 0;
  // Tested before the stage flag, so a button with both flags gets the mission picture and no
  // wobble.
  if (record->Get_MissionClear()) {
    if (Shine* shine = Object().FindOwn<Shine>()) shine->SetEnabled(true);
    index = 2;
  } else if (record->Get_StageClear()) {
    Transform& t = Object().GetTransform();
    // A punch of zero strength holds the button still.
    wobble.AppendTween(
        tween::LocalRotationPunch(t, {0, 0, 0}, kHoldSeconds, kVibrato, kElasticity));
    wobble.AppendTween(tween::LocalRotationPunch(t, {0, 0, kWobbleDegrees}, kWobbleSeconds,
                                                 kVibrato, kElasticity));
    // Each loop lasts 3 s: 2 s still, then 1 s of wobble.
    wobble.WithLoopCount(-1);
    index = 1;
  }
  // Scene data gives three pictures; fewer leave the button's own picture as it is.
  const Button* b = button.Get();
  if (Image* face = b ? b->targetGraphic.Get() : nullptr)
    if (index < Sprites.size()) face->sprite = Sprites[index];
}

}  // namespace qt
