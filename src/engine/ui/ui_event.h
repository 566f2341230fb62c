// A list of callbacks that a UI element calls when something happens to it (a click, a drag).
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace qt {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  void Add(Listener listener) { listeners_.push_back(std::move(listener)); }
  void Clear() { listeners_.clear(); }
  size_t Count() const { return listeners_.size(); }

  // Calls every listener in the order they were added. Runs over a copy, so a listener may add
  // or remove listeners (or destroy the element) without breaking the walk.
  void Fire(Args... args) const {
    std::vector<Listener> calls = listeners_;
    for (const Listener& call : calls) call(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace qt
