#include "app/generate_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/stage_generator.h"

namespace qt {
namespace {

constexpr const char* kHelp =
    "usage: quarterturn generate [options]\n"
    "Searches random boards, solves each on the rules model, scores it and writes the best as\n"
    "stage files 01.stage, 02.stage, ... (best first) with par and solution filled in. The same\n"
    "options and seed always write the same files.\n"
    "\n"
    "Score: the optimal move count, +4 when a swipe off the optimal line leads into a dead end\n"
    "(a state from which the goal can no longer be reached), +3 for a single optimal solution\n"
    "(less the more there are), -6 per rest of the solution over a hole. A board is kept only\n"
    "when its solution overlaps no block, uses the world's idea, has min-moves to max-moves\n"
    "moves and (worlds 2 to 5) a trap beside the line.\n"
    "\n"
    "options (all take a whole number):\n"
    "  --seed S          seed of the search (default 1)\n"
    "  --boards N        boards to solve in all (default 3000)\n"
    "  --restart N       boards solved before starting again from a fresh random board; in\n"
    "                    between, each board is a small change of the last one taken (default 300)\n"
    "  --keep N          stage files to write (default 5)\n"
    "  --out DIR         folder for the stage files, made if missing (default generated)\n"
    "  --width N         board columns, 1 to 9 (default 5)\n"
    "  --depth N         board rows, 1 to 16 (default 8)\n"
    "  --floor N         floor cells, grown as one connected patch (default 28)\n"
    "  --walls N         walls standing on the floor (default 3)\n"
    "  --high-walls N    of the walls, how many are two blocks high (default 0)\n"
    "  --unions N        loose union cubes (default 0)\n"
    "  --ghosts N        loose ghost cubes (default 0)\n"
    "  --keys N          key cubes; with any, the stage needs a key and gets one keyhole\n"
    "                    (default 0)\n"
    "  --prohibited N    prohibited cells (default 0)\n"
    "  --start-cubes N   union cubes in the piece's starting shape, in a line from it (default 0)\n"
    "  --goal-layer N    0: the goal stands on the floor; 1: on top of a wall, for a piece\n"
    "                    standing two high (default 0)\n"
    "  --world N         1 to 5, the idea the optimal solution must use: 2 joins a union cube,\n"
    "                    3 joins a ghost cube, 4 clears with a key, 5 is longer because of the\n"
    "                    prohibited cells (default 1: none)\n"
    "  --min-moves N     shortest optimal solution to keep (default 1)\n"
    "  --max-moves N     longest optimal solution to keep (default 60)\n"
    "  --max-states N    solver bound per board; boards that reach it are passed over\n"
    "                    (default 200000)\n"
    "  --no-tidy         keep the kept stages as found; otherwise each floor cell and wall\n"
    "                    whose removal keeps the stage usable, its moves and its score goes\n"
    "  --quiet           print only the summary line\n"
    "  --help            this text\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quarterturn generate: %s\n(quarterturn generate --help lists the options)\n",
               message.c_str());
  return 2;
}

}  // namespace

int GenerateCommand(int argc, char** argv) {
  GeneratorOptions o;
  std::string out = "generated";
  bool quiet = false;
  struct Flag {
    const char* name;
    int64_t* wide;
    int* narrow;
  };
  int64_t seed = 1;
  const Flag flags[] = {
      {"--seed", &seed, nullptr},           {"--boards", nullptr, &o.boards},
      {"--restart", nullptr, &o.restart},   {"--keep", nullptr, &o.keep},
      {"--width", nullptr, &o.width},       {"--depth", nullptr, &o.depth},
      {"--floor", nullptr, &o.floor},       {"--walls", nullptr, &o.walls},
      {"--high-walls", nullptr, &o.highWalls}, {"--unions", nullptr, &o.unions},
      {"--ghosts", nullptr, &o.ghosts},     {"--keys", nullptr, &o.keys},
      {"--prohibited", nullptr, &o.prohibited}, {"--start-cubes", nullptr, &o.startCubes},
      {"--goal-layer", nullptr, &o.goalLayer}, {"--world", nullptr, &o.world},
      {"--min-moves", nullptr, &o.minMoves}, {"--max-moves", nullptr, &o.maxMoves},
      {"--max-states", &o.maxStates, nullptr},
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--quiet") {
      quiet = true;
      continue;
    }
    if (arg == "--no-tidy") {
      o.tidy = false;
      continue;
    }
    if (i + 1 >= argc) return UsageError(arg + " needs a value");
    const char* value = argv[++i];
    if (arg == "--out") {
      out = value;
      continue;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : flags)
      if (arg == f.name) flag = &f;
    if (!flag) return UsageError("unknown option " + arg);
    char* end = nullptr;
    long long n = std::strtoll(value, &end, 10);
    if (end == value || *end != '\0' || n < 0 || n > 2'000'000'000)
      return UsageError("bad value for " + arg + ": " + value);
    if (flag->wide) *flag->wide = n;
    else *flag->narrow = static_cast<int>(n);
  }
  o.seed = static_cast<uint64_t>(seed);
  if (std::string problem = CheckGeneratorOptions(o); !problem.empty()) return UsageError(problem);

  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (!std::filesystem::is_directory(out, ec))
    return UsageError("cannot make the folder " + out);

  auto t0 = std::chrono::steady_clock::now();
  GeneratorRun run = Generate(o);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (size_t i = 0; i < run.best.size(); ++i) {
    const GeneratedStage& g = run.best[i];
    char name[32];
    std::snprintf(name, sizeof name, "%02zu.stage", i + 1);
    std::filesystem::path file = std::filesystem::path(out) / name;
    std::ofstream f(file, std::ios::binary);
    f << g.text;
    if (!f) {
      std::fprintf(stderr, "quarterturn generate: cannot write %s\n", file.string().c_str());
      return 2;
    }
    if (!quiet)
      std::printf("%s score %.1f moves %d dead-ends %lld traps %lld optimal-solutions %lld floor %d\n",
                  file.string().c_str(), g.score, g.moves, static_cast<long long>(g.deadEnds),
                  static_cast<long long>(g.traps), static_cast<long long>(g.optimalSolutions),
                  g.floorCells);
  }
  std::printf("boards %d solvable %d kept %zu seconds %.1f boards-per-minute %.0f\n",
              run.boardsSolved, run.solvable, run.best.size(), seconds,
              seconds > 0 ? run.boardsSolved * 60.0 / seconds : 0.0);
  return 0;
}

}  // namespace qt
