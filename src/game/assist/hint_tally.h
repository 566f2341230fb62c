// Hints used per stage, kept in memory for the whole run (never saved): the stage HUD counts
// them and the clear screen says when the stage was cleared with their help.
#pragma once

#include <map>

namespace qt {

class HintTally {
 public:
  static int Used(int stage);
  static void Add(int stage);
  // Back to the state at program start, for tests and tools that run many engines.
  static void Reset();

 private:
  static std::map<int, int> counts_;
};

}  // namespace qt
