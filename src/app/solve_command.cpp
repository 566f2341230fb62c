/*
 * Loads a stage, searches its rules model and prints the answer as one line of JSON. The model is
 * built from the loaded stage, Solve works on it within the state limit, and the status decides
 * both the JSON and the exit code. Bad arguments or a stage that fails to load end the command
 * before the search.
 */
#include "app/solve_command.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/command_line.h"
#include "puzzle/model.h"
#include "puzzle/solver.h"

namespace qt {
using Json = nlohmann::ordered_json;

int SolveCommand(int argc, char** argv) {
  std::string path;
  puzzle::SolveOptions options;
  long long maxStates = options.maxStates;
  CommandLine line("solve", "Searches STAGE_FILE's rules model for a shortest solution.");
  line.Argument("STAGE_FILE", path, "the stage to solve")
      .Whole("--max-states", "N", maxStates, 1, 2'000'000'000,
             "states visited before it gives up, exit 3 (10000000)");
  if (int status = 0; !line.Read(argc, argv, status)) return status;
  options.maxStates = maxStates;

  puzzle::StageResult loaded = puzzle::LoadStageFile(path);
  if (!loaded) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    return 2;
  }
  puzzle::Model model(*loaded.stage);
  puzzle::SolveResult r = puzzle::Solve(model, options);

  Json j;
  // The keys are the same in each case; null in `solvable` means that the search stopped without
  // an answer.
  switch (r.status) {
    case puzzle::Solvability::Solvable:
      j["solvable"] = true;
      j["moves"] = r.moves;
      j["solution"] = r.solution;
      break;
    case puzzle::Solvability::Unsolvable:
      j["solvable"] = false;
      j["moves"] = nullptr;
      j["solution"] = nullptr;
      break;
    case puzzle::Solvability::Undecided:
      j["solvable"] = nullptr;
      j["moves"] = nullptr;
      j["solution"] = nullptr;
      break;
  }
  j["states"] = r.states;
  std::cout << j.dump() << "\n";
  // A proven lack of a solution is an answer too and exits with 0.
  return r.status == puzzle::Solvability::Undecided ? 3 : 0;
}

}  // namespace qt
