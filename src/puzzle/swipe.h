// The four swipes a player makes, their letters, and the quarter turn each one rolls the piece by.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <type_traits>

#include "puzzle/cell.h"

namespace qt::puzzle {

enum class Swipe : uint8_t { F, B, L, R };

// The order in which the solver tries swipes; ties between equally short solutions go to the
// one that comes first in it.
inline constexpr std::array<Swipe, 4> kSwipeOrder{Swipe::F, Swipe::B, Swipe::L, Swipe::R};

char LetterOf(Swipe swipe);
// False for anything but F, B, L and R.
bool SwipeOfLetter(char letter, Swipe& out);

// The cell one step away in the swipe's direction, from the origin.
constexpr Cell DirectionOf(Swipe swipe) {
  switch (swipe) {
    case Swipe::F:
      return {0, 0, 1};
    case Swipe::B:
      return {0, 0, -1};
    case Swipe::R:
      return {1, 0, 0};
    case Swipe::L:
      break;
  }
  return {-1, 0, 0};
}

// The quarter turn of a roll, in the world frame: forward tips up towards forward (+90 about x),
// right tips up towards right (-90 about z). The swipe is a template argument where a loop turns
// many cells by the same swipe.
template <Swipe S>
constexpr Cell QuarterTurn(Cell v) {
  if constexpr (S == Swipe::F) return {v.x, -v.z, v.y};
  if constexpr (S == Swipe::B) return {v.x, v.z, -v.y};
  if constexpr (S == Swipe::R) return {v.y, -v.x, v.z};
  if constexpr (S == Swipe::L) return {-v.y, v.x, v.z};
}

// Calls `f` with the swipe as a compile-time constant (std::integral_constant<Swipe, S>).
template <typename F>
constexpr decltype(auto) WithSwipe(Swipe swipe, F&& f) {
  switch (swipe) {
    case Swipe::F:
      return f(std::integral_constant<Swipe, Swipe::F>{});
    case Swipe::B:
      return f(std::integral_constant<Swipe, Swipe::B>{});
    case Swipe::R:
      return f(std::integral_constant<Swipe, Swipe::R>{});
    case Swipe::L:
      break;
  }
  assert(swipe == Swipe::L);
  return f(std::integral_constant<Swipe, Swipe::L>{});
}

constexpr Cell QuarterTurn(Swipe swipe, Cell v) {
  return WithSwipe(swipe, [v](auto s) { return QuarterTurn<decltype(s)::value>(v); });
}

}  // namespace qt::puzzle
