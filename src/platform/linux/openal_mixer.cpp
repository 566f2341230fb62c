#include "platform/linux/openal_mixer.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace qt {

namespace {
constexpr int kBuffers = 8;
// Sound queued ahead of the frame clock: enough to ride over a slow frame.
constexpr int kLeadFrames = OpenAlMixer::kSampleRate / 10;
}  // namespace

struct OpenAlMixer::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  ALuint source = 0;
  ALuint buffers[kBuffers] = {};
  std::vector<ALuint> free;
  bool primed = false;
};

std::unique_ptr<AudioMixer> OpenAlMixer::Open() {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (impl->device) impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !alcMakeContextCurrent(impl->context)) {
    if (impl->context) alcDestroyContext(impl->context);
    if (impl->device) alcCloseDevice(impl->device);
    LogDebug("<OpenAlMixer>no audio device; the game plays silently");
    return std::make_unique<NullMixer>();
  }
  alGenSources(1, &impl->source);
  alGenBuffers(kBuffers, impl->buffers);
  impl->free.assign(impl->buffers, impl->buffers + kBuffers);
  return std::unique_ptr<AudioMixer>(new OpenAlMixer(std::move(impl)));
}

OpenAlMixer::OpenAlMixer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  mix_.reserve(static_cast<size_t>(kSampleRate) * kChannels);
  pcm_.reserve(static_cast<size_t>(kSampleRate) * kChannels);
}

OpenAlMixer::~OpenAlMixer() {
  alSourceStop(impl_->source);
  alSourcei(impl_->source, AL_BUFFER, 0);
  alDeleteSources(1, &impl_->source);
  alDeleteBuffers(kBuffers, impl_->buffers);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(impl_->context);
  alcCloseDevice(impl_->device);
}

void OpenAlMixer::Tick(float seconds) {
  Impl& a = *impl_;
  ALint processed = 0;
  alGetSourcei(a.source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint done = 0;
    alSourceUnqueueBuffers(a.source, 1, &done);
    a.free.push_back(done);
  }
  // The first tick queues a lead of silence, so a late frame does not starve the device; the
  // voices themselves move exactly with the frame clock.
  if (!a.primed) {
    a.primed = true;
    pcm_.assign(static_cast<size_t>(kLeadFrames) * kChannels, 0);
    Queue(pcm_);
  }
  // After a stall the device has played its lead dry; queuing the whole stall would leave the
  // sound that much behind the picture from then on.
  int frames = FramesToMix(seconds, kSampleRate, kMostSeconds, carry_);
  if (frames <= 0) return;
  if (a.free.empty()) {
    // The device is behind: keep time by advancing the voices without queuing sound.
    Advance(static_cast<double>(frames) / kSampleRate);
    return;
  }
  mix_.assign(static_cast<size_t>(frames) * kChannels, 0.0f);
  Mix(mix_.data(), frames, kChannels, kSampleRate);
  pcm_.resize(mix_.size());
  for (size_t i = 0; i < mix_.size(); ++i)
    pcm_[i] = static_cast<int16_t>(std::lround(std::clamp(mix_[i], -1.0f, 1.0f) * 32767.0f));
  Queue(pcm_);
}

void OpenAlMixer::Queue(const std::vector<int16_t>& pcm) {
  Impl& a = *impl_;
  if (a.free.empty()) return;
  ALuint buffer = a.free.back();
  a.free.pop_back();
  alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), kSampleRate);
  alSourceQueueBuffers(a.source, 1, &buffer);
  ALint state = 0;
  alGetSourcei(a.source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(a.source);
  ++queued_;
}

}  // namespace qt
