/*
 * Counts in one static map; reading a stage without an entry gives 0 and adds none.
 */
#include "game/assist/hint_tally.h"

namespace qt {

std::map<int, int> HintTally::counts_;

int HintTally::Used(int stage) {
  auto it = counts_.find(stage);
  return it == counts_.end() ? 0 : it->second;
}

void HintTally::Add(int stage) { ++counts_[stage]; }

void HintTally::Reset() { counts_.clear(); }

}  // namespace qt
