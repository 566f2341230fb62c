// Deterministic frame stepping for tests and tools: a fixed frame time and a scripted pointer.
#pragma once

#include "engine/engine.h"

namespace qt {

class FrameStepper {
 public:
  explicit FrameStepper(Engine& engine, float frameTime = 1.0f / 60.0f)
      : engine_(engine), frameTime_(frameTime) {}

  Engine& GetEngine() { return engine_; }
  float FrameTime() const { return frameTime_; }
  void SetFrameTime(float seconds) { frameTime_ = seconds; }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_.Frame(frameTime_);
  }
  // Steps until `done` holds or `maxFrames` have run; returns whether it holds.
  template <class Predicate>
  bool StepUntil(Predicate done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) Step();
    return done();
  }
  void StepSeconds(float seconds) {
    int frames = static_cast<int>(seconds / frameTime_ + 0.5f);
    Step(frames);
  }

  // Pointer scripting: each call queues one event for the next frame.
  void Press(Vec2 at) { Queue(PointerEventKind::Press, at); }
  void MoveTo(Vec2 at) { Queue(PointerEventKind::Move, at); }
  void Release(Vec2 at) { Queue(PointerEventKind::Release, at); }
  // Press, step, then move in `steps` equal parts (a frame each) and release a frame later.
  void Drag(Vec2 from, Vec2 to, int steps) {
    Press(from);
    Step();
    for (int i = 1; i <= steps; ++i) {
      MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      Step();
    }
    Release(to);
    Step();
  }
  void Tap(Vec2 at) {
    Press(at);
    Release(at);
    Step(2);
  }

 private:
  void Queue(PointerEventKind kind, Vec2 at) { engine_.GetInput().Queue({kind, at}); }

  Engine& engine_;
  float frameTime_;
};

}  // namespace qt
