// Shortest solutions on the rules model: fewest counted moves until the clear starts, a refused
// swipe costing nothing but still running the goal test. Among equally short solutions the one
// that comes first with swipes tried in the order F, B, L, R (kSwipeOrder) wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "puzzle/model.h"

namespace qt::puzzle {

enum class Solvability { Solvable, Unsolvable, Undecided };

struct SolveOptions {
  int64_t maxStates = 10'000'000;  // give up (Undecided) once this many states are known
  double maxSeconds = 0;           // ... or once the search has run this long; 0: no limit
};

struct SolveResult {
  Solvability status = Solvability::Undecided;
  int moves = -1;        // counted moves of the solution (Solvable only)
  std::string solution;  // its swipe letters
  int64_t states = 0;    // distinct states visited
  size_t bytes = 0;      // memory held by the visited states: keys, links, table and shapes
};

SolveResult Solve(const Model& model, const SolveOptions& options = {});

}  // namespace qt::puzzle
