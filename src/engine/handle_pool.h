// A table of slots reached through handles: a slot index plus the generation the slot had when
// it was taken. Freeing a slot gives it a new generation, so a handle kept past the free reads
// as empty instead of reaching whatever takes the slot next. The engine's objects and
// components, the tweens and the drawing devices' resources all keep their entries in one.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qt {

// Names a slot of a HandlePool. No slot ever has generation 0, so a default id names nothing.
struct SlotId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit constexpr operator bool() const { return generation != 0; }
  friend constexpr bool operator==(SlotId, SlotId) = default;
};

namespace detail {
// Generations come from one counter for the whole process, so that a handle kept from one
// table never matches a slot of another (tests and tools make many engines and devices in one
// run, and each has its own tables).
uint32_t NextGeneration();
}  // namespace detail

// `Id` is SlotId or another struct of the same two fields, so that the handles of different
// tables do not mix.
template <class T, class Id = SlotId>
class HandlePool {
 public:
  // Takes a free slot (the one freed last) or a new one. A new slot's value is T{}; a reused
  // slot keeps the value that was in it when it was freed, so that storage can be reused.
  Id Take() {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
      slots_.back().generation = detail::NextGeneration();
    }
    ++live_;
    Id id;
    id.index = index;
    id.generation = slots_[index].generation;
    return id;
  }
  Id Add(T value) {
    Id id = Take();
    slots_[id.index].value = std::move(value);
    return id;
  }

  // Frees the slot of a live id; from now on every id of it reads as empty. The value stays in
  // the slot (see Take). An empty id is ignored; a stale one (freed twice, or kept past a free)
  // is the caller's fault, asserted in debug builds and ignored otherwise.
  void Release(Id id) {
    if (id.generation == 0) return;
    assert(IsLive(id) && "a handle released twice, or after its slot was freed");
    if (!IsLive(id)) return;
    // A generation no id has had yet: no id matches a free slot.
    slots_[id.index].generation = detail::NextGeneration();
    free_.push_back(id.index);
    --live_;
  }

  // Generations are never 0 and never given twice, so an id matches its slot only while that
  // slot holds what it was taken for.
  bool IsLive(Id id) const {
    return id.index < slots_.size() && slots_[id.index].generation == id.generation;
  }
  // The value of a live id; null for an empty or stale one.
  T* Get(Id id) { return IsLive(id) ? &slots_[id.index].value : nullptr; }
  const T* Get(Id id) const { return IsLive(id) ? &slots_[id.index].value : nullptr; }
  // The value of an id the caller knows to be live (asserted in debug builds).
  T& At(Id id) {
    assert(IsLive(id) && "a stale handle used as a live one");
    return slots_[id.index].value;
  }

  // Slots taken and not freed.
  int Live() const { return live_; }
  void Reserve(size_t slots) {
    slots_.reserve(slots);
    free_.reserve(slots);
  }

 private:
  struct Slot {
    T value{};
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  int live_ = 0;
};

}  // namespace qt
