/*
 * Turns command-line options into a GeneratorOptions, runs the search once and writes each kept
 * stage to its own numbered file. Control runs straight down: read the flags, copy over the ones
 * held in locals, check the whole set, make the folder, generate, write. Each step that fails ends
 * the command at once, so a bad option or folder is reported before the search has cost any time.
 * Results go to standard output, one line per stage and then a summary.
 */
#include "app/generate_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/command_line.h"
#include "app/stage_generator.h"

namespace qt {
namespace {

// Help text only: the weights quoted here are read by no code, so a change to the scoring has to
// be repeated in this string by hand.
constexpr const char* kSummary =
    "Searches random boards, solves each on the rules model, scores it and writes the best as "
    "stage files 01.stage, 02.stage, ... (best first) with par and solution filled in. The same "
    "options and seed always write the same files. Score: the optimal move count, +4 when a "
    "swipe off the optimal line leads into a dead end (a state from which the goal can no longer "
    "be reached), +3 for a single optimal solution (less the more there are), -6 per rest of the "
    "solution over a hole. A board is kept only when its solution overlaps no block, uses the "
    "world's idea, has min-moves to max-moves moves and (worlds 2 to 5) a trap beside the line.";

}  // namespace

int GenerateCommand(int argc, char** argv) {
  GeneratorOptions o;
  std::string out = "generated";
  bool quiet = false;
  bool noTidy = false;
  long long seed = 1;
  // Starts from the option's own default, so leaving the flag out changes nothing when the value
  // is copied back.
  long long maxStates = o.maxStates;
  CommandLine line("generate", kSummary);
  // Fields of `o` bound here keep their initial values when a flag is absent. The defaults named
  // in the help strings are typed by hand and must follow those of GeneratorOptions.
  line.Whole("--seed", "S", seed, 0, 2'000'000'000, "seed of the search (default 1)")
      .Whole("--boards", "N", o.boards, 1, 2'000'000'000, "boards to solve in all (default 3000)")
      .Whole("--restart", "N", o.restart, 1, 2'000'000'000,
             "boards solved before starting again from a fresh random board (default 300)")
      .Whole("--keep", "N", o.keep, 1, 99, "stage files to write (default 5)")
      .Text("--out", "DIR", out, "folder for the stage files, made if missing (default generated)")
      .Whole("--width", "N", o.width, 1, 9, "board columns (default 5)")
      .Whole("--depth", "N", o.depth, 1, 16, "board rows (default 8)")
      .Whole("--floor", "N", o.floor, 1, 144,
             "floor cells, grown as one connected patch (default 28)")
      .Whole("--walls", "N", o.walls, 0, 144, "walls standing on the floor (default 3)")
      .Whole("--high-walls", "N", o.highWalls, 0, 144,
             "of the walls, how many are two blocks high (default 0)")
      .Whole("--unions", "N", o.unions, 0, 144, "loose union cubes (default 0)")
      .Whole("--ghosts", "N", o.ghosts, 0, 144, "loose ghost cubes (default 0)")
      .Whole("--keys", "N", o.keys, 0, 144,
             "key cubes; with any, the stage needs a key and gets one keyhole (default 0)")
      .Whole("--prohibited", "N", o.prohibited, 0, 144, "prohibited cells (default 0)")
      .Whole("--start-cubes", "N", o.startCubes, 0, 16,
             "union cubes in the piece's starting shape, in a line from it (default 0)")
      .Whole("--goal-layer", "N", o.goalLayer, 0, 1,
             "0: the goal stands on the floor; 1: on top of a wall, for a piece two high")
      .Whole("--world", "N", o.world, 1, 5,
             "the idea the optimal solution must use: 2 joins a union cube, 3 joins a ghost, "
             "4 needs the key, 5 needs the prohibited cells (default 1: none)")
      .Whole("--min-moves", "N", o.minMoves, 1, 200,
             "shortest optimal solution to keep (default 1)")
      .Whole("--max-moves", "N", o.maxMoves, 1, 200,
             "longest optimal solution to keep (default 60)")
      .Whole("--max-states", "N", maxStates, 1, 2'000'000'000,
             "solver bound per board; boards that reach it are passed over (default 200000)")
      .Switch("--no-tidy", noTidy,
              "keep the kept stages as found; otherwise each floor cell and wall whose removal "
              "keeps the stage usable, its moves and its score goes")
      .Switch("--quiet", quiet, "print only the summary line");
  // False means the command is already over, and `status` then holds the exit code to hand back.
  if (int status = 0; !line.Read(argc, argv, status)) return status;
  o.tidy = !noTidy;
  o.maxStates = maxStates;
  // The range given to --seed starts at 0, so the cast to unsigned cannot wrap a negative number.
  o.seed = static_cast<uint64_t>(seed);
  // Has to come after the copies above, since it judges the complete options, not one flag at a
  // time.
  if (std::string problem = CheckGeneratorOptions(o); !problem.empty()) return line.Fail(problem);

  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  // The outcome of create_directories is not looked at: a folder that already exists is fine, and
  // this test decides in both cases. A plain file of that name fails here.
  if (!std::filesystem::is_directory(out, ec)) return line.Fail("cannot make the folder " + out);

  auto t0 = std::chrono::steady_clock::now();
  GeneratorRun run = Generate(o);
  // Only the search is timed, on a clock that never runs backwards; writing the files is left out.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (size_t i = 0; i < run.best.size(); ++i) {
    const GeneratedStage& g = run.best[i];
    char name[32];
    // Index 0 becomes 01.stage. --keep stops at 99, so two digits are enough and sorting by name
    // keeps the best first. An existing file of the same name is overwritten.
    std::snprintf(name, sizeof name, "%02zu.stage", i + 1);
    std::filesystem::path file = std::filesystem::path(out) / name;
    std::ofstream f(file, std::ios::binary);
    f << g.text;
    // A file that could not be opened leaves the stream failed, and the write does not clear that,
    // so it is caught here. Stages written before it stay on disk.
    if (!f) {
      std::fprintf(stderr, "quarterturn generate: cannot write %s\n", file.string().c_str());
      return 2;
    }
    if (!quiet)
      std::printf(
          "%s score %.1f moves %d dead-ends %lld traps %lld optimal-solutions %lld floor %d\n",
          file.string().c_str(), g.score, g.moves, static_cast<long long>(g.deadEnds),
          static_cast<long long>(g.traps), static_cast<long long>(g.optimalSolutions),
          g.floorCells);
  }
  // Printed even with --quiet, and also when no stage was kept, which still exits with 0. For
  // example, 3000 boards in 90 seconds give 2000 boards per minute; the test avoids dividing by
  // zero.
  std::printf("boards %d solvable %d kept %zu seconds %.1f boards-per-minute %.0f\n",
              run.boardsSolved, run.solvable, run.best.size(), seconds,
              seconds > 0 ? run.boardsSolved * 60.0 / seconds : 0.0);
  return 0;
}

}  // namespace qt
