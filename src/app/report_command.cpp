#include "app/report_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/check_command.h"
#include "app/stage_analysis.h"

namespace qt {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kUsage =
    "usage: quarterturn report [PATH] [--json] [--max-states N] [--solution-cap N]\n"
    "                          [--stage-number N]\n"
    "PATH is a stage file or a folder of them (default: the shipped stages). Prints per stage\n"
    "the optimal moves, the states the solver visits, the reachable states, the dead ends\n"
    "among them, the distinct optimal solutions (capped), the traps one swipe off the line,\n"
    "the floor cells, the solution's rests over a hole, its rests where cubes overlap, the\n"
    "ideas it uses and the first stage rule it breaks. --stage-number judges a single file as\n"
    "that stage (otherwise an NN.stage name gives the number). Exits 0 when every rule holds,\n"
    "1 when any breaks, 2 when PATH cannot be read or a single file is rejected.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quarterturn report: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int NumberOf(const std::string& name) {
  if (name.size() == 8 && std::isdigit(static_cast<unsigned char>(name[0])) &&
      std::isdigit(static_cast<unsigned char>(name[1])) && name.compare(2, 6, ".stage") == 0)
    return (name[0] - '0') * 10 + (name[1] - '0');
  return 0;
}

std::string Count(int64_t n, bool known, bool capped = false) {
  if (!known) return "-";
  return std::to_string(n) + (capped ? "+" : "");
}

Json ToJson(const StageReport& r, const std::vector<std::string>& broken) {
  Json j;
  j["stage"] = r.name;
  j["number"] = r.number;
  if (!r.error.empty()) {
    j["error"] = r.error;
    j["rules_broken"] = broken;
    return j;
  }
  const bool solvable = r.solved.status == puzzle::Solvability::Solvable;
  const bool full = r.explored.complete;
  j["par"] = r.stage.par;
  j["check"] = r.checkVerdict;
  j["optimal"] = solvable ? Json(r.solved.moves) : Json(nullptr);
  j["solver_states"] = r.solved.states;
  j["reachable_states"] = r.explored.states;
  j["exploration_complete"] = full;
  j["dead_ends"] = full ? Json(r.explored.deadEnds) : Json(nullptr);
  j["optimal_solutions"] = full ? Json(r.explored.optimalSolutions) : Json(nullptr);
  j["optimal_solutions_capped"] = r.explored.solutionsCapped;
  j["traps_beside_line"] = full ? Json(r.explored.traps) : Json(nullptr);
  j["line"] = r.explored.line;
  j["line_is_stored_solution"] = r.lineIsStored;
  j["floor_cells"] = r.board.floorCells;
  j["columns"] = r.board.columns;
  j["rows"] = r.board.rows;
  j["layers"] = {r.board.lowestLayer, r.board.highestLayer};
  j["floating_blocks"] = r.board.floating;
  j["rests_over_hole"] = r.line.restsOverHole;
  j["overlapping_rests"] = r.line.overlaps;
  j["joins"] = r.line.joins;
  j["ghost_joins"] = r.line.ghostJoins;
  j["key_carried"] = r.line.keyCarried;
  j["needs_key"] = r.stage.needsKey;
  j["prohibited_cells"] = r.board.prohibited;
  j["optimal_without_prohibited"] =
      r.optimalWithoutProhibited >= 0 ? Json(r.optimalWithoutProhibited) : Json(nullptr);
  j["ideas"] = IdeasUsed(r);
  j["tutorial"] = r.stage.tutorial ? Json(*r.stage.tutorial) : Json(nullptr);
  j["comment"] = r.comment;
  j["rules_broken"] = broken;
  return j;
}

}  // namespace

int ReportCommand(int argc, char** argv) {
  std::string path;
  bool json = false;
  int forcedNumber = -1;
  ReportOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--json") {
      json = true;
      continue;
    }
    if (arg.rfind("--", 0) == 0) {
      if (i + 1 >= argc) return UsageError(arg + " needs a value");
      const char* value = argv[++i];
      char* end = nullptr;
      long long n = std::strtoll(value, &end, 10);
      if (end == value || *end != '\0' || n < 0 || n > 2'000'000'000)
        return UsageError("bad value for " + arg + ": " + value);
      if (arg == "--max-states" && n >= 1) {
        options.solve.maxStates = n;
        options.explore.maxStates = n;
      } else if (arg == "--solution-cap" && n >= 1) {
        options.explore.solutionCap = n;
      } else if (arg == "--stage-number") {
        forcedNumber = static_cast<int>(n);
      } else {
        return UsageError("bad option " + arg + " " + value);
      }
      continue;
    }
    if (!path.empty()) return UsageError("more than one PATH");
    path = arg;
  }
  if (path.empty()) path = ShippedStagesDir();

  std::error_code ec;
  std::vector<fs::path> files;
  const bool single = fs::is_regular_file(path, ec);
  if (single) {
    files.push_back(path);
  } else {
    fs::directory_iterator it(path, ec);
    if (ec) {
      std::fprintf(stderr, "quarterturn report: cannot read %s: %s\n", path.c_str(),
                   ec.message().c_str());
      return 2;
    }
    for (const fs::directory_entry& entry : it)
      if (entry.path().extension() == ".stage" && entry.is_regular_file(ec))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
  }

  std::vector<StageReport> reports;
  std::vector<std::vector<std::string>> broken;
  bool allOk = true;
  if (!json)
    std::printf("%-12s %4s %4s %8s %8s %8s %6s %5s %5s %5s %7s %-16s %s\n", "stage", "par", "opt",
                "states", "reach", "dead", "sols", "traps", "floor", "holes", "overlap", "ideas",
                "rules");
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "quarterturn report: cannot read %s\n", file.string().c_str());
      return 2;
    }
    int number = single && forcedNumber >= 0 ? forcedNumber : NumberOf(file.filename().string());
    StageReport r = AnalyseStageText(text.str(), file.string(), number, options);
    if (single && !r.error.empty()) {
      std::fprintf(stderr, "%s\n", r.error.c_str());
      return 2;
    }
    std::vector<std::string> b = BrokenStageRules(r);
    allOk = allOk && b.empty();
    if (!json) {
      std::string name = file.filename().string();
      if (!r.error.empty()) {
        std::printf("%-12s rejected: %s\n", name.c_str(), r.error.c_str());
      } else {
        const bool solvable = r.solved.status == puzzle::Solvability::Solvable;
        const bool full = r.explored.complete;
        std::printf("%-12s %4d %4s %8lld %8lld %8s %6s %5s %5d %5d %7d %-16s %s\n", name.c_str(),
                    r.stage.par, solvable ? std::to_string(r.solved.moves).c_str() : "-",
                    static_cast<long long>(r.solved.states),
                    static_cast<long long>(r.explored.states),
                    Count(r.explored.deadEnds, full).c_str(),
                    Count(r.explored.optimalSolutions, full, r.explored.solutionsCapped).c_str(),
                    Count(r.explored.traps, full).c_str(), r.board.floorCells,
                    r.line.restsOverHole, r.line.overlaps, IdeasUsed(r).c_str(),
                    b.empty() ? "ok" : b.front().c_str());
      }
      std::fflush(stdout);
    }
    reports.push_back(std::move(r));
    broken.push_back(std::move(b));
  }
  std::vector<std::string> setBroken = BrokenSetRules(reports);
  allOk = allOk && setBroken.empty();
  if (json) {
    Json out;
    out["stages"] = Json::array();
    for (size_t i = 0; i < reports.size(); ++i) out["stages"].push_back(ToJson(reports[i], broken[i]));
    out["set_rules_broken"] = setBroken;
    out["ok"] = allOk;
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    for (const std::string& s : setBroken) std::printf("set: %s\n", s.c_str());
    std::printf("%s\n", allOk ? "all rules hold" : "rules broken");
  }
  return allOk ? 0 : 1;
}

}  // namespace qt
