#include "app/solve_command.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "puzzle/model.h"
#include "puzzle/solver.h"

namespace qt {
namespace {

using Json = nlohmann::ordered_json;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quarterturn solve: %s\n", message.c_str());
  std::fputs("usage: quarterturn solve STAGE_FILE [--max-states N]\n", stderr);
  return 2;
}

}  // namespace

int SolveCommand(int argc, char** argv) {
  if (argc < 2) return UsageError("missing STAGE_FILE");
  std::string path = argv[1];
  puzzle::SolveOptions options;
  for (int i = 2; i < argc; ++i) {
    std::string flag = argv[i];
    if (i + 1 >= argc) return UsageError(flag + " needs a value");
    const char* value = argv[++i];
    char* end = nullptr;
    long long n = std::strtoll(value, &end, 10);
    if (flag == "--max-states" && end != value && *end == '\0' && n >= 1 && n <= 2'000'000'000) {
      options.maxStates = n;
    } else {
      return UsageError("bad option " + flag + " " + value);
    }
  }

  puzzle::StageResult loaded = puzzle::LoadStageFile(path);
  if (!loaded) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    return 2;
  }
  puzzle::Model model(*loaded.stage);
  puzzle::SolveResult r = puzzle::Solve(model, options);

  Json j;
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
  return r.status == puzzle::Solvability::Undecided ? 3 : 0;
}

}  // namespace qt
