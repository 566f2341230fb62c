// Sound on the desktop through OpenAL: each frame the engine's voices are mixed for the frame's
// span (AudioMixer::Mix) and queued on one streaming source. Without a device the game plays
// silently through the null mixer, and says so once in the log.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio.h"

namespace qt {

class OpenAlMixer final : public AudioMixer {
 public:
  // An OpenAL mixer on the default device, or a NullMixer (with one log line) when none opens.
  static std::unique_ptr<AudioMixer> Open();
  ~OpenAlMixer() override;
  OpenAlMixer(const OpenAlMixer&) = delete;
  OpenAlMixer& operator=(const OpenAlMixer&) = delete;

  void Tick(float seconds) override;

  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  // The most sound one tick queues: a longer tick (a stall) skips the start of its span.
  static constexpr double kMostSeconds = 0.2;
  // Buffers handed to the device so far.
  long long QueuedBuffers() const { return queued_; }

 private:
  struct Impl;
  explicit OpenAlMixer(std::unique_ptr<Impl> impl);
  void Queue(const std::vector<int16_t>& pcm);

  std::unique_ptr<Impl> impl_;
  double carry_ = 0;  // fraction of a sample frame owed by earlier ticks
  std::vector<float> mix_;
  std::vector<int16_t> pcm_;
  long long queued_ = 0;
};

}  // namespace qt
