/*
 * Stores sounds, makes their samples on demand, and moves and sums the voices that play them. A
 * clip's readers first run any waiting maker, and a sample not made yet is generated in steps by
 * Prepare, so playback can start before the sound is complete. Each voice keeps its position in
 * its own clip's frames, and either Advance (silent) or Mix (audible) moves it through a span of
 * time. Voices that play through are noted in ended_ and removed after the loop, because erasing
 * from voices_ during it would upset the iteration.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qt {
namespace {

// Ids count up for the whole run, across mixers, so that a stale id never names a new voice.
VoiceId nextVoiceId = 1;

}  // namespace

// --- AudioClip -------------------------------------------------------------------------------

std::shared_ptr<AudioClip> AudioClip::Empty(std::string name, int channels, int sampleRate) {
  // The constructor is private, so std::make_shared could not reach it; a member function can use
  // new.
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = std::clamp(channels, 1, 2);
  // A rate of at least 1 keeps divisions by it finite.
  clip->sampleRate_ = std::max(sampleRate, 1);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, int channels, int sampleRate,
                                                std::vector<float> interleaved) {
  std::shared_ptr<AudioClip> clip = Empty(std::move(name), channels, sampleRate);
  // Divides by the clamped channel count and drops an incomplete last frame: 5 samples in stereo
  // give 2 frames. The size must be read before the vector is moved below.
  clip->frames_ = static_cast<int64_t>(interleaved.size()) / clip->channels_;
  clip->readyFrames_ = clip->frames_;
  clip->float_ = std::move(interleaved);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, int channels, int sampleRate,
                                                std::vector<int16_t> interleaved) {
  std::shared_ptr<AudioClip> clip = Empty(std::move(name), channels, sampleRate);
  clip->frames_ = static_cast<int64_t>(interleaved.size()) / clip->channels_;
  clip->readyFrames_ = clip->frames_;
  clip->pcm16_ = std::move(interleaved);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromGenerator(std::string name, int channels, int sampleRate,
                                                    int64_t frames, AudioGenerator generator) {
  std::shared_ptr<AudioClip> clip = Empty(std::move(name), channels, sampleRate);
  // Without a generator the length is 0, so Prepare returns before it could call an empty
  // function.
  clip->frames_ = generator ? std::max<int64_t>(frames, 0) : 0;
  clip->generator_ = std::move(generator);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromMaker(std::string name, AudioClipMaker maker) {
  // Mono at 44100 is a placeholder that MakeNow overwrites if the maker returns a clip.
  std::shared_ptr<AudioClip> clip = Empty(std::move(name), 1, 44100);
  clip->maker_ = std::move(maker);
  return clip;
}

void AudioClip::MakeNow() const {
  // The maker is taken out before it runs, so Make does nothing if the maker reads this same clip,
  // which then looks empty instead of recursing. The explicit null is needed because a moved-from
  // std::function has an unspecified state.
  AudioClipMaker maker = std::move(maker_);
  maker_ = nullptr;
  std::shared_ptr<const AudioClip> made = maker();
  if (!made) return;  // stays an empty clip
  // Only finished samples are copied below, not the generator, so all of them must exist first.
  // This also fills in the format if the made clip is itself deferred.
  made->Prepare();
  channels_ = made->channels_;
  sampleRate_ = made->sampleRate_;
  frames_ = made->frames_;
  readyFrames_ = made->readyFrames_;
  float_ = made->float_;
  pcm16_ = made->pcm16_;
}

void AudioClip::Prepare(int64_t frames) const {
  Make();
  // About a tenth of a second at the usual rates: small enough that no frame waits long for
  // its step, large enough that the generator's per-call work does not count.
  constexpr int64_t kStep = 2048;
  // Capping at the clip's length first keeps the default argument, the largest int64_t, from
  // overflowing in the rounding below.
  int64_t target = std::min(frames, frames_);
  if (target <= readyFrames_) return;
  // Rounds up to a whole step but not past the end: in a clip of 5000 frames, asking for 2049
  // makes 4096 and asking for 4097 makes 5000.
  target = std::min(frames_, (target + kStep - 1) / kStep * kStep);
  pcm16_.resize(static_cast<size_t>(frames_ * channels_));
  std::vector<float> scratch(static_cast<size_t>(kStep * channels_));
  while (readyFrames_ < target) {
    int64_t count = std::min(kStep, target - readyFrames_);
    // Cleared for each step, so that frames the generator leaves unwritten are silent and do not
    // repeat the previous step.
    std::fill(scratch.begin(), scratch.end(), 0.0f);
    generator_(scratch.data(), count);
    int16_t* out = pcm16_.data() + readyFrames_ * channels_;
    // The scale that Sample divides by, so a stored sample reads back within half a step.
    for (int64_t i = 0; i < count * channels_; ++i) {
      // An input of 1.0 scales to 32768, one more than int16_t holds, so it is stored as 32767.
      float v = std::clamp(scratch[static_cast<size_t>(i)] * 32768.0f, -32768.0f, 32767.0f);
      out[i] = static_cast<int16_t>(std::floor(v + 0.5f));
    }
    readyFrames_ += count;
  }
  // A finished clip lets its generator's state go.
  if (readyFrames_ == frames_) generator_ = nullptr;
}

// --- AudioMixer ------------------------------------------------------------------------------

void AudioMixer::PrepareAhead(AudioClipPtr clip) {
  // New clips go in at the front and PrepareStep takes from the back, which keeps the order given.
  if (clip) ahead_.insert(ahead_.begin(), std::move(clip));
}

bool AudioMixer::PrepareStep(double seconds) {
  // The voice with the fewest seconds made ahead of where it plays, if short of `seconds`.
  const AudioClip* behind = nullptr;
  double shortest = seconds;
  for (const Voice& v : voices_) {
    const AudioClip& clip = *v.clip;
    if (v.paused || clip.ReadyFrames() >= clip.Frames()) continue;
    // Measured in seconds so that clips of different rates compare: 44100 frames ready and a
    // position of 22050 at 44100 Hz give 0.5. It is negative for a voice moved beyond the made
    // samples, which puts that voice first.
    double ahead = (double(clip.ReadyFrames()) - v.position) / clip.SampleRate();
    if (ahead < shortest) {
      shortest = ahead;
      behind = &clip;
    }
  }
  if (behind) {
    // One frame more than is ready rounds up to one whole step in Prepare.
    behind->Prepare(behind->ReadyFrames() + 1);
    return true;
  }
  // Clips that need no work are dropped within the same call, so false means the queue is empty. A
  // generated clip gets just its first step here; the loop above makes the rest once a voice plays
  // it.
  while (!ahead_.empty()) {
    AudioClipPtr clip = std::move(ahead_.back());
    ahead_.pop_back();
    if (clip->Deferred()) {
      clip->Frames();  // made whole
      return true;
    }
    if (clip->ReadyFrames() == 0 && clip->Frames() > 0) {
      clip->Prepare(1);
      return true;
    }
  }
  return false;
}

VoiceId AudioMixer::Start(AudioClipPtr clip, double seconds, bool loop, float volume) {
  // Frames runs a deferred clip's maker, so the rate used below is the real one.
  if (!clip || clip->Frames() == 0) return kNoVoice;
  Voice v;
  v.id = nextVoiceId++;
  v.position = std::max(0.0, seconds) * clip->SampleRate();
  v.clip = std::move(clip);
  v.loop = loop;
  v.volume = volume;
  // A stored voice's position stays below its clip's length. A start beyond the end fails without
  // looping and wraps with it: 7 seconds into a 3-second loop starts at 1 second.
  if (v.position >= double(v.clip->Frames())) {
    if (!loop) return kNoVoice;
    v.position = std::fmod(v.position, double(v.clip->Frames()));
  }
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

// The pointer holds only until a voice is added or removed, since voices_ may then move its
// elements.
Voice* AudioMixer::Find(VoiceId id) {
  if (id == kNoVoice) return nullptr;
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const Voice* AudioMixer::Find(VoiceId id) const { return const_cast<AudioMixer*>(this)->Find(id); }

void AudioMixer::Stop(VoiceId id) {
  // An unknown id, kNoVoice included, matches no voice and is ignored, so callers need not check
  // first.
  auto it =
      std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  if (it != voices_.end()) voices_.erase(it);
}

void AudioMixer::SetPaused(VoiceId id, bool paused) {
  if (Voice* v = Find(id)) v->paused = paused;
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
  if (Voice* v = Find(id)) v->loop = loop;
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
  if (Voice* v = Find(id)) v->volume = volume;
}

void AudioMixer::SetPosition(VoiceId id, double seconds) {
  Voice* v = Find(id);
  if (!v) return;
  double frames = double(v->clip->Frames());
  v->position = std::clamp(seconds * v->clip->SampleRate(), 0.0, frames);
  // Reaching the end restarts a loop at 0, without the wrapping that Start does, and ends any
  // other voice. After Stop, v no longer points to this voice.
  if (v->position >= frames) {
    if (v->loop) {
      v->position = 0;
    } else {
      Stop(id);
    }
  }
}

bool AudioMixer::IsPaused(VoiceId id) const {
  const Voice* v = Find(id);
  return v && v->paused;
}

double AudioMixer::Position(VoiceId id) const {
  const Voice* v = Find(id);
  return v ? v->position / v->clip->SampleRate() : 0.0;
}

void AudioMixer::Advance(double seconds) {
  if (seconds <= 0) return;
  for (Voice& v : voices_) {
    if (v.paused) continue;
    double frames = double(v.clip->Frames());
    v.position += seconds * v.clip->SampleRate();
    if (v.position < frames) continue;
    if (v.loop) {
      // The remainder keeps the overshoot, so a loop stays in time even when one call spans
      // several rounds.
      v.position = std::fmod(v.position, frames);
    } else {
      ended_.push_back(v.id);
    }
  }
  RemoveEnded();
}

int AudioMixer::FramesToMix(double seconds, int sampleRate, double aheadSeconds, double& carry) {
  if (seconds <= 0 || sampleRate <= 0) return 0;
  double exact = seconds * sampleRate + carry;
  double whole = std::floor(exact);
  // The fraction goes to the next tick: 0.016 s at 44100 Hz is 705.6 frames, so 705 now, then
  // 706.2 gives 706.
  carry = exact - whole;
  double most = std::floor(std::max(aheadSeconds, 0.0) * sampleRate);
  if (whole > most) {
    // After a 2-second stall at 48000 Hz with 0.25 s ahead, 84000 frames (1.75 s) are skipped and
    // 12000 are mixed.
    Advance((whole - most) / sampleRate);
    whole = most;
  }
  return static_cast<int>(whole);
}

void AudioMixer::Mix(float* out, int frames, int channels, int sampleRate) {
  if (frames <= 0 || channels <= 0 || sampleRate <= 0) return;
  mixedFrames_ += frames;
  for (Voice& v : voices_) {
    if (v.paused) continue;
    const AudioClip& clip = *v.clip;
    const int64_t length = clip.Frames();
    // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz output moves by 0.5.
    const double step = double(clip.SampleRate()) / sampleRate;
    const bool downmix = clip.Channels() == 2 && channels == 1;
    bool ended = false;
    for (int f = 0; f < frames; ++f) {
      auto i0 = static_cast<int64_t>(v.position);
      // The last frame blends into the first when looping, for a continuous seam, and into itself
      // otherwise.
      int64_t i1 = i0 + 1 < length ? i0 + 1 : (v.loop ? 0 : i0);
      auto t = static_cast<float>(v.position - double(i0));
      auto at = [&](int channel) {
        float a = clip.Sample(i0, channel);
        // On a whole frame the neighbour is not read, which also avoids generating its step early.
        return t == 0 ? a : a + (clip.Sample(i1, channel) - a) * t;
      };
      float* frameOut = out + static_cast<size_t>(f) * channels;
      if (downmix) {
        frameOut[0] += 0.5f * (at(0) + at(1)) * v.volume;
      } else {
        // With more than two output channels, a stereo clip fills the first two only.
        for (int c = 0; c < channels; ++c)
          if (clip.Channels() == 1 || c < 2) frameOut[c] += at(c) * v.volume;
      }
      v.position += step;
      if (v.position >= double(length)) {
        if (!v.loop) {
          ended = true;
          break;
        }
        v.position = std::fmod(v.position, double(length));
      }
    }
    if (ended) ended_.push_back(v.id);
  }
  RemoveEnded();
}

void AudioMixer::RemoveEnded() {
  if (ended_.empty()) return;
  for (VoiceId id : ended_) Stop(id);
  ended_.clear();
}

}  // namespace qt
