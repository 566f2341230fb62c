// Step sequences: coroutines that run on a host component. Started inside the caller (they run
// to their first wait at once), resumed once per frame while their wait condition has cleared,
// and stopped when the host is destroyed.
//
//   Steps FadeThenLoad() {
//     Fade();
//     co_await WaitWhile([this] { return IsFading(); });
//     ...
//   }
//   engine.Steps().Start(hostComponent, FadeThenLoad());
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/coroutine.h"
#include "engine/handle.h"

namespace qt {

struct Time;

// What a suspended sequence waits for; tested once per frame.
struct StepWait {
  enum class Kind { Frame, Seconds, RealSeconds, While };
  Kind kind = Kind::Frame;
  double until = 0;             // for Seconds and RealSeconds: the time to reach
  std::function<bool()> holds;  // for While: wait as long as this returns true
};

class Steps {
 public:
  struct promise_type {
    StepWait wait;
    Steps get_return_object() { return Steps(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Steps() = default;
  explicit Steps(Handle h) : handle_(h) {}
  Steps(Steps&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Steps& operator=(Steps&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;
  ~Steps() { Reset(); }

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  StepWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Steps::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits until the next frame.
detail::WaitAwaiter WaitFrame();
// Waits until `seconds` of game time have passed.
detail::WaitAwaiter WaitSeconds(float seconds);
// Waits until `seconds` of real time have passed.
detail::WaitAwaiter WaitRealSeconds(float seconds);
// Waits while `holds` returns true; tested first in the next frame.
detail::WaitAwaiter WaitWhile(std::function<bool()> holds);
detail::WaitAwaiter WaitUntil(std::function<bool()> done);

class StepRunner {
 public:
  explicit StepRunner(const Time& time) : time_(time) {}
  ~StepRunner();
  StepRunner(const StepRunner&) = delete;
  StepRunner& operator=(const StepRunner&) = delete;

  // Runs `steps` to its first wait inside this call; then once per frame on `host`.
  void Start(const Component& host, Steps steps);
  // Stops every sequence hosted by `host`.
  void StopAll(const Component& host);
  // Resumes every sequence whose wait has cleared; drops those whose host is gone.
  void Resume();
  size_t Running() const { return running_.size(); }

 private:
  struct Entry {
    Ref<Component> host;
    Steps::Handle handle;
  };
  bool Ready(const StepWait& wait) const;
  // Resumes once; returns true when the sequence has ended (and was destroyed).
  bool Step(Steps::Handle handle);

  const Time& time_;
  std::vector<Entry> running_;
  std::vector<Entry> started_;
  bool resuming_ = false;
};

}  // namespace qt
