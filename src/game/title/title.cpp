/*
 * Runs the title screen as two chained tween sequences. Start hides the prompt, disables the start
 * button and fades the cover; the completion callback of that sequence calls Blink, which starts
 * the endless prompt loop and enables the button.
 */
#include "game/title/title.h"

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace qt {
namespace {

constexpr float kCoverSeconds = 1;
constexpr float kBlinkInSeconds = 0.7f;
constexpr float kBlinkHoldSeconds = 0.5f;
constexpr float kBlinkOutSeconds = 0.7f;

}  // namespace

void Title::Start() {
  // Held for the rest of the run; the web build paces its display callbacks to it.
  Object().GetEngine().GetTime().targetFramesPerSecond = kFrameRate;

  Sequence cover = tween::EmptySequence();
  if (Image* black = BlackTaku.Get())
    cover.AppendTween(tween::Fade(&black->Object(), *black, 0, kCoverSeconds));
  // Alpha 0 lets the first blink rise from nothing.
  if (Image* prompt = button.Get()) prompt->SetColor({1, 1, 1, 0});
  if (Image* black = BlackTaku.Get()) black->Object().SetActive(true);
  if (Button* start = StartButton.Get()) start->SetEnabled(false);
  cover.WithOwner(&Object());
  cover.WithCompletionCallback([this] { Blink(); });
}

void Title::Blink() {
  if (Image* prompt = button.Get()) {
    prompt->Object().SetActive(true);
    const ObjectRef owner = &prompt->Object();
    Sequence blink = tween::EmptySequence();
    blink.AppendTween(tween::Fade(owner, *prompt, 1, kBlinkInSeconds));
    // Fading from 1 to 1 changes nothing, so it serves as a pause; one loop lasts 0.7 + 0.5 + 0.7
    // = 1.9 s.
    blink.AppendTween(tween::Fade(owner, *prompt, 1, kBlinkHoldSeconds));
    blink.AppendTween(tween::Fade(owner, *prompt, 0, kBlinkOutSeconds));
    blink.WithLoopCount(-1);
  }
  if (Button* start = StartButton.Get()) start->SetEnabled(true);
}

}  // namespace qt
