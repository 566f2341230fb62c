#include "engine/steps.h"

#include "engine/object.h"
#include "engine/time.h"

namespace qt {

// Seconds of time are resolved when the wait begins, so the awaiter records the duration and
// the runner turns it into a deadline at suspension (see Step).
detail::WaitAwaiter WaitFrame() { return {StepWait{StepWait::Kind::Frame, 0, {}}}; }
detail::WaitAwaiter WaitSeconds(float seconds) {
  return {StepWait{StepWait::Kind::Seconds, seconds, {}}};
}
detail::WaitAwaiter WaitRealSeconds(float seconds) {
  return {StepWait{StepWait::Kind::RealSeconds, seconds, {}}};
}
detail::WaitAwaiter WaitWhile(std::function<bool()> holds) {
  return {StepWait{StepWait::Kind::While, 0, std::move(holds)}};
}
detail::WaitAwaiter WaitUntil(std::function<bool()> done) {
  return WaitWhile([done = std::move(done)] { return !done(); });
}

StepRunner::~StepRunner() {
  // Entries stopped by StopAll keep an empty handle until the next Resume drops them.
  for (auto* list : {&running_, &started_})
    for (auto& e : *list)
      if (e.handle) e.handle.destroy();
}

bool StepRunner::Step(Steps::Handle handle) {
  handle.resume();
  if (handle.done()) {
    handle.destroy();
    return true;
  }
  StepWait& wait = handle.promise().wait;
  if (wait.kind == StepWait::Kind::Seconds) wait.until += time_.gameTime;
  if (wait.kind == StepWait::Kind::RealSeconds) wait.until += time_.realTime;
  return false;
}

void StepRunner::Start(const Component& host, Steps steps) {
  Steps::Handle handle = steps.Release();
  if (!handle || Step(handle)) return;
  // A sequence started while others resume joins them from the next frame on.
  (resuming_ ? started_ : running_).push_back({Ref<Component>(&host), handle});
}

void StepRunner::StopAll(const Component& host) {
  Ref<Component> ref(&host);
  for (auto* list : {&running_, &started_})
    for (auto& e : *list)
      if (e.host == ref && e.handle) {
        e.handle.destroy();
        e.handle = {};
      }
}

bool StepRunner::Ready(const StepWait& wait) const {
  switch (wait.kind) {
    case StepWait::Kind::Frame:
      return true;
    case StepWait::Kind::Seconds:
      return time_.gameTime >= wait.until;
    case StepWait::Kind::RealSeconds:
      return time_.realTime >= wait.until;
    case StepWait::Kind::While:
      return !wait.holds();
  }
  return true;
}

void StepRunner::Resume() {
  resuming_ = true;
  size_t kept = 0;
  for (size_t i = 0; i < running_.size(); ++i) {
    Entry e = running_[i];
    bool ended = !e.handle;
    if (!ended && !e.host) {
      e.handle.destroy();
      ended = true;
    }
    if (!ended && Ready(e.handle.promise().wait)) ended = Step(e.handle);
    if (!ended) running_[kept++] = e;
  }
  running_.resize(kept);
  resuming_ = false;
  for (auto& e : started_) running_.push_back(e);
  started_.clear();
}

}  // namespace qt
