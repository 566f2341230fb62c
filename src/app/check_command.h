// `quarterturn check [DIR]`: parses and solves every NN.stage in DIR and prints one verdict row
// per stage. An entry with such a name that cannot be read (a folder, a dangling link, a file
// past 1 MiB) is a row rejected in the FILE:LINE:COL: shape; a DIR that cannot be read or holds
// no NN.stage at all exits 2.
#pragma once

#include <string>

#include "puzzle/solver.h"
#include "puzzle/stage.h"

namespace qt {

struct StageVerdict {
  std::string stage;    // the file's NN
  std::string par;      // "-" when the file is rejected
  std::string optimal;  // least counted moves, "-" when there is none
  std::string states;   // states the solver visited, "-" when it did not run
  std::string verdict;  // "ok" or the first reason the stage fails
};

// Judges one stage file's contents.
StageVerdict CheckStageText(const std::string& number, const std::string& text,
                            const std::string& path, const puzzle::SolveOptions& options = {});

int CheckCommand(int argc, char** argv);

}  // namespace qt
