// The six sides of the piece (or of any group of cells), and arrays indexed by them.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "puzzle/cell.h"
#include "puzzle/swipe.h"

namespace qt::puzzle {

// The four level sides come first: the ones a swipe leads with.
enum class Side : uint8_t { Forward, Back, Right, Left, Top, Bottom };

inline constexpr std::array<Side, 6> kSides{Side::Forward, Side::Back, Side::Right,
                                            Side::Left,    Side::Top,  Side::Bottom};
inline constexpr std::array<Side, 4> kLevelSides{Side::Forward, Side::Back, Side::Right,
                                                 Side::Left};

constexpr Side SideOf(Swipe swipe) {
  switch (swipe) {
    case Swipe::F:
      return Side::Forward;
    case Swipe::B:
      return Side::Back;
    case Swipe::R:
      return Side::Right;
    case Swipe::L:
      break;
  }
  return Side::Left;
}

// The unit step out of the side.
constexpr Cell OutwardOf(Side side) {
  constexpr std::array<Cell, 6> kOutward{Cell{0, 0, 1},  Cell{0, 0, -1}, Cell{1, 0, 0},
                                         Cell{-1, 0, 0}, Cell{0, 1, 0},  Cell{0, -1, 0}};
  return kOutward[static_cast<size_t>(side)];
}

// How far out towards `side` a cell stands: of two cells, the one further out has the greater.
// A product rather than a switch: the side is often known only at run time.
constexpr int Reach(Side side, Cell c) {
  const Cell out = OutwardOf(side);
  return out.x * c.x + out.y * c.y + out.z * c.z;
}

// The same for a side known at compile time: one coordinate.
template <Side S>
constexpr int Reach(Cell c) {
  if constexpr (S == Side::Forward) return c.z;
  if constexpr (S == Side::Back) return -c.z;
  if constexpr (S == Side::Right) return c.x;
  if constexpr (S == Side::Left) return -c.x;
  if constexpr (S == Side::Top) return c.y;
  if constexpr (S == Side::Bottom) return -c.y;
}

// Calls `f(std::integral_constant<Side, S>{})` for the first N sides in kSides order (N = 4: the
// level sides), unrolled: loops over the sides sit in the rules' innermost loops.
template <size_t N = 6, typename F>
constexpr void ForEachSide(F&& f) {
  [&]<size_t... I>(std::index_sequence<I...>) {
    (f(std::integral_constant<Side, kSides[I]>{}), ...);
  }
  (std::make_index_sequence<N>{});
}

// An array with one entry per side: all six, or (N = 4) the level sides only.
template <typename T, size_t N = 6>
class SideArray {
  static_assert(N == 4 || N == 6);

 public:
  constexpr T& operator[](Side side) {
    assert(static_cast<size_t>(side) < N);
    return items_[static_cast<size_t>(side)];
  }
  constexpr const T& operator[](Side side) const {
    assert(static_cast<size_t>(side) < N);
    return items_[static_cast<size_t>(side)];
  }
  constexpr void Fill(const T& value) { items_.fill(value); }

  friend constexpr bool operator==(const SideArray&, const SideArray&) = default;

 private:
  std::array<T, N> items_{};
};

}  // namespace qt::puzzle
