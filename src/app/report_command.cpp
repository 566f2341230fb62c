/*
 * Judges one stage file or a folder of them and prints the findings as a table or as JSON. Each
 * file is read, analysed into a StageReport and tested against the stage rules; its report and
 * broken rules are kept side by side, and the rules for the whole set are tested once all are in.
 * Table rows appear while the work goes on, whereas JSON is printed in one piece at the end. The
 * exit status is 0 or 1 by the rules, and 2 when the input cannot be judged.
 */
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
#include "app/command_line.h"
#include "app/stage_analysis.h"
#include "app/stages_dir.h"

namespace qt {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// 07.stage gives 7. Names of any other shape give 0, which stands for no number. The casts matter
// because std::isdigit is undefined for negative char values.
int NumberOf(const std::string& name) {
  if (name.size() == 8 && std::isdigit(static_cast<unsigned char>(name[0])) &&
      std::isdigit(static_cast<unsigned char>(name[1])) && name.compare(2, 6, ".stage") == 0)
    return (name[0] - '0') * 10 + (name[1] - '0');
  return 0;
}

// An unknown count prints as a dash, and one that stopped at its cap carries a plus: 1000 becomes
// 1000+.
std::string Count(int64_t n, bool known, bool capped = false) {
  if (!known) return "-";
  return std::to_string(n) + (capped ? "+" : "");
}

// A rejected stage has no analysis to show, so its object ends after name, number, error and
// broken rules. Readers of the JSON must look for "error" before the other keys.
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
  // Dead ends, optimal solutions and traps are final only when the exploration finished; otherwise
  // they become null, so a partial count is not taken for the answer. The number of states reached
  // is given either way.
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
  // Minus one here and zero for the two bounds below mean that the flag was not given. The
  // accepted ranges start at 1, so no typed value can be mistaken for that.
  int forcedNumber = -1;
  long long maxStates = 0;
  long long solutionCap = 0;
  ReportOptions options;
  CommandLine line("report",
                   "Judges stages: per stage the optimal moves, the states the solver visits, the "
                   "reachable states and the dead ends among them, the distinct optimal solutions "
                   "(capped), the traps one swipe off the line, the floor cells, the solution's "
                   "rests over a hole and where cubes overlap, the ideas it uses and the first "
                   "stage rule it breaks. Exits 0 when every rule holds, 1 when any breaks, 2 when "
                   "PATH cannot be read or a single file is rejected.");
  line.OptionalArgument("PATH", path,
                        "a stage file or a folder of them (default: the shipped stages)")
      .Switch("--json", json, "print JSON instead of a table")
      .Whole("--max-states", "N", maxStates, 1, 2'000'000'000,
             "solver and explorer bound per stage")
      .Whole("--solution-cap", "N", solutionCap, 1, 2'000'000'000,
             "stop counting distinct optimal solutions at N")
      .Whole("--stage-number", "N", forcedNumber, 1, 50,
             "judge a single file as that stage (otherwise an NN.stage name gives the number)");
  if (int status = 0; !line.Read(argc, argv, status)) return status;
  // One flag sets both bounds; without it the solver and the explorer keep their own defaults.
  if (maxStates > 0) {
    options.solve.maxStates = maxStates;
    options.explore.maxStates = maxStates;
  }
  if (solutionCap > 0) options.explore.solutionCap = solutionCap;
  if (path.empty()) path = ShippedStagesDir();

  std::error_code ec;
  std::vector<fs::path> files;
  // A missing path is simply not a regular file here, so it falls to the folder branch, where
  // opening it fails and is reported.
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
    // Looks at the folder itself, not at folders within it.
    for (const fs::directory_entry& entry : it)
      if (entry.path().extension() == ".stage" && entry.is_regular_file(ec))
        files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the output repeatable and puts 02.stage before
    // 10.stage.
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
    // Tests the input stream, not `text`: copying an empty file sets the fail state of `text`
    // alone, so such a file goes on to the analysis as an empty string.
    if (!in) {
      std::fprintf(stderr, "quarterturn report: cannot read %s\n", file.string().c_str());
      return 2;
    }
    // --stage-number counts only for a single file; in a folder each name supplies its own number.
    int number = single && forcedNumber >= 0 ? forcedNumber : NumberOf(file.filename().string());
    StageReport r = AnalyseStageText(text.str(), file.string(), number, options);
    // A rejected file ends the command only when it was the one asked for. In a folder it gets a
    // row of its own and the rest are still judged.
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
        // The strings made inside this call live until it returns, so their c_str pointers hold
        // while the row is printed.
        std::printf("%-12s %4d %4s %8lld %8lld %8s %6s %5s %5d %5d %7d %-16s %s\n", name.c_str(),
                    r.stage.par, solvable ? std::to_string(r.solved.moves).c_str() : "-",
                    static_cast<long long>(r.solved.states),
                    static_cast<long long>(r.explored.states),
                    Count(r.explored.deadEnds, full).c_str(),
                    Count(r.explored.optimalSolutions, full, r.explored.solutionsCapped).c_str(),
                    Count(r.explored.traps, full).c_str(), r.board.floorCells, r.line.restsOverHole,
                    r.line.overlaps, IdeasUsed(r).c_str(), b.empty() ? "ok" : b.front().c_str());
      }
      // Shows each row as soon as its stage is done, even when the output goes to a pipe.
      std::fflush(stdout);
    }
    // Both moves come last, as `r` and `b` are used above. The two vectors grow together, so one
    // index fits both in the JSON loop below.
    reports.push_back(std::move(r));
    broken.push_back(std::move(b));
  }
  // Runs after the loop because it needs every report, and it runs for a single file too. A broken
  // set rule fails the command even if each stage passed.
  std::vector<std::string> setBroken = BrokenSetRules(reports);
  allOk = allOk && setBroken.empty();
  if (json) {
    Json out;
    out["stages"] = Json::array();
    for (size_t i = 0; i < reports.size(); ++i)
      out["stages"].push_back(ToJson(reports[i], broken[i]));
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
