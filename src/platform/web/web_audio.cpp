#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <cmath>

#include "engine/log.h"

// The page side. Module.qtAudio holds the context and a stereo ring of interleaved floats;
// the processor plays from it and, after running dry, waits until a few frames' worth are
// queued again so that playback does not stutter at every late frame.
// clang-format off
// Makes the context (suspended until a gesture resumes it) and its player, once; 0 without
// Web Audio.
EM_JS(int, QtAudioCreate, (double keepSeconds), {
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextType) return 0;
  let a = Module.qtAudio;
  if (!a) {
    const ctx = new AudioContextType({ latencyHint: 'interactive' });
    const capacity = Math.ceil(ctx.sampleRate * 0.5);
    a = Module.qtAudio = {
      ctx: ctx, ring: new Float32Array(capacity * 2), capacity: capacity,
      read: 0, fill: 0, priming: true, prime: 2048, keep: Math.ceil(ctx.sampleRate * keepSeconds),
      played: 0,  // sample frames that came from the game, for tests
    };
    const node = ctx.createScriptProcessor(1024, 0, 2);
    node.onaudioprocess = (e) => {
      const left = e.outputBuffer.getChannelData(0);
      const right = e.outputBuffer.getChannelData(1);
      const n = left.length;
      if (a.priming && a.fill >= a.prime) a.priming = false;
      let i = 0;
      if (!a.priming) {
        for (; i < n && a.fill > 0; ++i) {
          left[i] = a.ring[a.read * 2];
          right[i] = a.ring[a.read * 2 + 1];
          a.read = (a.read + 1) % a.capacity;
          a.fill--;
        }
        if (i < n) a.priming = true;
      }
      a.played += i;
      for (; i < n; ++i) { left[i] = 0; right[i] = 0; }
    };
    node.connect(ctx.destination);
    a.node = node;
  }
  return a.ctx.sampleRate;
});

EM_JS(void, QtAudioStart, (), {
  const a = Module.qtAudio;
  if (a && a.ctx.state !== 'running') a.ctx.resume();
});

EM_JS(void, QtAudioPush, (const float* samples, int frames), {
  const a = Module.qtAudio;
  if (!a) return;
  const data = HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2);
  for (let i = 0; i < frames; ++i) {
    const w = (a.read + a.fill) % a.capacity;
    a.ring[w * 2] = data[i * 2];
    a.ring[w * 2 + 1] = data[i * 2 + 1];
    if (a.fill < a.capacity) a.fill++; else a.read = (a.read + 1) % a.capacity;
  }
  // More queued than the latency we accept (the context ran slow for a while): drop the
  // oldest, so that sound stays close to the picture.
  if (a.fill > a.keep * 2) {
    const drop = a.fill - a.keep;
    a.read = (a.read + drop) % a.capacity;
    a.fill -= drop;
  }
});

EM_JS(int, QtAudioRunning, (), {
  return Module.qtAudio && Module.qtAudio.ctx.state === 'running' ? 1 : 0;
});

EM_JS(void, QtAudioSetSuspended, (int suspended), {
  const a = Module.qtAudio;
  if (!a) return;
  if (suspended) a.ctx.suspend(); else a.ctx.resume();
  a.fill = 0;
  a.priming = true;
});
// clang-format on

namespace qt {

void WebAudioMixer::Prepare() {
  if (!hidden_) QtAudioCreate(kKeepSeconds);
}

void WebAudioMixer::Resume() {
  if (hidden_) return;
  bool first = sampleRate_ == 0;
  sampleRate_ = QtAudioCreate(kKeepSeconds);
  if (sampleRate_ > 0) {
    // A tick never mixes more than the ring holds, so this is all the buffer ever needs.
    buffer_.reserve(static_cast<size_t>(std::ceil(kMostSeconds * sampleRate_)) * 2);
    QtAudioStart();
  }
  if (first && sampleRate_ == 0)
    LogError("WebAudioMixer: this browser has no Web Audio; the game runs silently");
}

void WebAudioMixer::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (sampleRate_ > 0) QtAudioSetSuspended(hidden ? 1 : 0);
}

bool WebAudioMixer::Running() const { return sampleRate_ > 0 && !hidden_ && QtAudioRunning(); }

void WebAudioMixer::Tick(float seconds) {
  if (!Running()) {
    Advance(seconds);
    return;
  }
  int frames = FramesToMix(seconds, sampleRate_, kMostSeconds, carry_);
  if (frames <= 0) return;
  buffer_.assign(static_cast<size_t>(frames) * 2, 0.0f);
  Mix(buffer_.data(), frames, 2, sampleRate_);
  for (float& s : buffer_) s = std::fmax(-1.0f, std::fmin(1.0f, s));
  QtAudioPush(buffer_.data(), frames);
}

}  // namespace qt
