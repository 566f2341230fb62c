// The quarterturn program: without arguments it runs the game; a first argument names a tool.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/check_command.h"
#include "app/command_line.h"
#include "app/generate_command.h"
#include "app/headless_demo.h"
#include "app/model_command.h"
#include "app/play_command.h"
#include "app/report_command.h"
#include "app/sim_command.h"
#include "app/solve_command.h"
#include "app/sounds_command.h"

namespace {

// One table row: the word typed on the command line and the function that takes over, whose return
// value becomes the exit status.
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
};

// Tools join this table as they are written.
constexpr Command kCommands[] = {
    {"play", qt::PlayCommand},     {"demo", qt::DemoCommand},     {"sim", qt::SimCommand},
    {"model", qt::ModelCommand},   {"solve", qt::SolveCommand},   {"check", qt::CheckCommand},
    {"sounds", qt::SoundsCommand}, {"report", qt::ReportCommand}, {"generate", qt::GenerateCommand},
};

// Built from the table, so the help and the error message name a new command without further
// edits. The separator is left out while the list is still empty.
std::string CommandNames() {
  std::string names;
  for (const Command& c : kCommands) names += std::string(names.empty() ? "" : ", ") + c.name;
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return qt::RunGame();
  // The tool sees its own name as argv[0]: `quarterturn solve a.stage` reaches it with argc 2 and
  // {"solve", "a.stage"}.
  for (const Command& c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::printf(
        "usage: quarterturn [COMMAND] [ARGUMENTS]\n"
        "Without a command it opens the game in a window (a build with GLFW, OpenAL and GLES).\n"
        "Commands: %s.\n"
        "quarterturn COMMAND --help shows a command's usage.\n",
        CommandNames().c_str());
    return 0;
  }
  // Goes to standard error with status 2, so a mistyped command differs from a requested --help,
  // which exits with 0.
  std::fprintf(stderr, "quarterturn: unknown command %s (commands: %s; see quarterturn --help)\n",
               qt::Quoted(argv[1]).c_str(), CommandNames().c_str());
  return 2;
}
