// A shortest-way search that starts from any settled piece (where the player stands now, not
// only the stage's start) and runs in slices, so that a frame loop can spread it over frames.
// It finds what Solve finds from the same piece: the fewest counted moves until the clear
// starts, a refused swipe costing nothing, ties going to the swipes tried first in kSwipeOrder.
// Built on the model's public steps only; states are keyed exactly on what the rules read (the
// root cell and the joined cubes' blocks and offsets), never by a hash alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "puzzle/model.h"

namespace qt::puzzle {

enum class SearchStatus { Running, Solvable, Unsolvable, Undecided };

struct StepwiseOptions {
  int64_t maxStates = 1'000'000;  // give up (Undecided) once this many states are known
};

class StepwiseSearch {
 public:
  // `model` must outlive the search. `from` is a settled piece: one that Start, or a settled
  // Step, left.
  StepwiseSearch(const Model& model, const Piece& from, StepwiseOptions options = {});
  ~StepwiseSearch();
  StepwiseSearch(const StepwiseSearch&) = delete;
  StepwiseSearch& operator=(const StepwiseSearch&) = delete;

  // Expands at most `maxExpansions` states, stopping early when `stop` (asked every few
  // expansions, may be empty) says so; returns the status after the slice.
  SearchStatus Run(int64_t maxExpansions, const std::function<bool()>& stop = {});
  // Runs the search to its end.
  SearchStatus Finish();

  SearchStatus Status() const;
  // Once Solvable: the counted moves of a shortest way, and its first swipe.
  int Moves() const;
  Swipe FirstSwipe() const;
  int64_t States() const;  // distinct states known so far

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The piece after replaying `swipes` (letters F, B, L, R, as the player made them, refused
// ones included) from the stage's start, settled as every idle frame leaves it, and the
// counted moves among them. Nothing when a letter is not a swipe or a swipe past the clear is
// asked for (the game takes no swipes then).
struct ReplayedPiece {
  Piece piece;
  int moves = 0;
  bool cleared = false;
};
std::optional<ReplayedPiece> ReplaySwipes(const Model& model, std::string_view swipes);

}  // namespace qt::puzzle
