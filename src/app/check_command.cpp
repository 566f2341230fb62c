#include "app/check_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/stages_dir.h"
#include "content/tutorial_names.h"
#include "puzzle/model.h"

namespace qt {
namespace {

namespace fs = std::filesystem;

bool IsStageFileName(const std::string& name) {
  return name.size() == 8 && name[0] >= '0' && name[0] <= '9' && name[1] >= '0' && name[1] <= '9' &&
         name.compare(2, 6, ".stage") == 0;
}

void PrintRow(const StageVerdict& v) {
  std::printf("%s %s %s %s %s\n", v.stage.c_str(), v.par.c_str(), v.optimal.c_str(),
              v.states.c_str(), v.verdict.c_str());
}

}  // namespace

StageVerdict CheckStageText(const std::string& number, const std::string& text,
                            const std::string& path, const puzzle::SolveOptions& options) {
  StageVerdict v{number, "-", "-", "-", "ok"};
  puzzle::StageResult parsed = puzzle::ParseStage(text, path);
  if (!parsed) {
    v.verdict = "rejected: " + parsed.error;
    return v;
  }
  const puzzle::Stage& stage = *parsed.stage;
  v.par = std::to_string(stage.par);
  // Reasons that make a stage unplayable whatever the search says come first: they explain it.
  if (!stage.HasGoal()) {
    v.verdict = "no-goal";
    return v;
  }
  if (stage.needsKey &&
      (stage.Count(puzzle::BlockKind::Key) == 0 || stage.Count(puzzle::BlockKind::keyhole) == 0)) {
    v.verdict = "key-missing";
    return v;
  }
  puzzle::Model model(stage);
  puzzle::SolveResult solved = puzzle::Solve(model, options);
  v.states = std::to_string(solved.states);
  if (solved.status == puzzle::Solvability::Solvable) v.optimal = std::to_string(solved.moves);

  if (stage.tutorial && !IsTutorialName(*stage.tutorial)) {
    v.verdict = "unknown-tutorial";
  } else if (solved.status == puzzle::Solvability::Unsolvable) {
    v.verdict = "unsolvable";
  } else if (solved.status == puzzle::Solvability::Undecided) {
    v.verdict = "undecided";
  } else if (stage.par < solved.moves) {
    v.verdict = "par-below-optimal";
  } else if (stage.solution && !model.Run(*stage.solution).cleared) {
    v.verdict = "solution-fails";
  }
  return v;
}

int CheckCommand(int argc, char** argv) {
  std::string folder;
  CommandLine line("check",
                   "Parses and solves every NN.stage in DIR and prints one verdict row per stage.");
  line.OptionalArgument("DIR", folder, "the stages to check (the ones the program ships with)");
  if (int status = 0; !line.Read(argc, argv, status)) return status;
  fs::path dir = folder.empty() ? fs::path(ShippedStagesDir()) : fs::path(folder);
  std::error_code ec;
  std::vector<std::string> names;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    std::fprintf(stderr, "quarterturn check: cannot read %s: %s\n", dir.string().c_str(),
                 ec.message().c_str());
    return 2;
  }
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    if (IsStageFileName(name) && entry.is_regular_file(ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());

  std::puts("stage par optimal states verdict");
  bool allOk = true;
  for (const std::string& name : names) {
    fs::path file = dir / name;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    StageVerdict v;
    if (!in) {
      v = {name.substr(0, 2), "-", "-", "-", "rejected: " + file.string() + ": cannot be read"};
    } else {
      v = CheckStageText(name.substr(0, 2), text.str(), file.string());
    }
    PrintRow(v);
    std::fflush(stdout);
    allOk = allOk && v.verdict == "ok";
  }
  return allOk ? 0 : 1;
}

}  // namespace qt
