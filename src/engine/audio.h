// Audio clips, sources and the mixer interface.
#pragma once

namespace qt {

// What plays sound. The engine's own is silent; platforms provide real ones.
class AudioMixer {
 public:
  virtual ~AudioMixer() = default;
};

class NullMixer final : public AudioMixer {};

}  // namespace qt
