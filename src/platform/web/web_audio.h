// Sound through Web Audio. Each engine frame mixes its span of every voice (AudioMixer::Mix)
// and hands the samples to the page, which queues them in a short ring that a script
// processor node plays; a late frame plays silence rather than stretching time. The ring keeps
// about kKeepSeconds queued and drops the oldest sound beyond twice that, so a frame mixes at
// most that much (the end of its span) however long it was.
//
// Browsers keep audio off until a user gesture, and a touchstart is not one: the platform
// calls Resume from its touchend and mouseup handlers. Until then (and while the page is
// hidden) voices advance silently, so music and effects stay in step with the game.
#pragma once

#include <vector>

#include "engine/audio.h"

namespace qt {

class WebAudioMixer final : public AudioMixer {
 public:
  // Makes the audio context, still suspended, and its player: the browser takes a good while
  // over that, so the platform does it in an idle moment rather than in the first touch.
  void Prepare();
  // Must run inside a user gesture's event handler: creates or resumes the audio context.
  void Resume();
  // The page was hidden or shown.
  void SetHidden(bool hidden);
  bool Running() const;

  void Tick(float seconds) override;

  static constexpr double kKeepSeconds = 0.12;
  static constexpr double kMostSeconds = 2 * kKeepSeconds;

 private:
  int sampleRate_ = 0;  // 0 until the context exists
  bool hidden_ = false;
  double carry_ = 0;  // fraction of a sample frame left over from the last tick
  std::vector<float> buffer_;
};

}  // namespace qt
