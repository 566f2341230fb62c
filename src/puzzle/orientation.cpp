#include "puzzle/orientation.h"

#include <cassert>
#include <cstddef>

namespace qt::puzzle {
namespace {

struct OrientationTables {
  std::array<Orientation, kOrientationCount> all{};
  std::array<std::array<OrientationId, 4>, kOrientationCount> rolled{};

  constexpr OrientationTables() {
    // Every whole-turn rotation is reached from the identity by rolls; a breadth-first walk
    // numbers them with the identity first.
    int count = 1;
    auto indexOf = [&](const Orientation& o) {
      for (int i = 0; i < count; ++i)
        if (all[static_cast<size_t>(i)] == o) return i;
      return -1;
    };
    for (int i = 0; i < count; ++i) {
      for (Swipe s : kSwipeOrder) {
        const Orientation& o = all[static_cast<size_t>(i)];
        Orientation next{QuarterTurn(s, o.right), QuarterTurn(s, o.up), QuarterTurn(s, o.forward)};
        int j = indexOf(next);
        if (j < 0) {
          j = count++;
          all[static_cast<size_t>(j)] = next;
        }
        rolled[static_cast<size_t>(i)][static_cast<size_t>(s)] = static_cast<OrientationId>(j);
      }
    }
    assert(count == kOrientationCount);
  }
};

// Built by the compiler: Rolled sits in the solver's innermost loop, where a guarded static
// costs a check per call.
constexpr OrientationTables kTables;

const OrientationTables& Tables() { return kTables; }

}  // namespace

const std::array<Orientation, kOrientationCount>& Orientations() { return Tables().all; }

OrientationId Rolled(OrientationId from, Swipe swipe) {
  assert(from < kOrientationCount);
  return Tables().rolled[from][static_cast<size_t>(swipe)];
}

}  // namespace qt::puzzle
