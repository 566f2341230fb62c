// The quarterturn program: without arguments it runs the game; a first argument names a tool.
#include <cstdio>
#include <cstring>

#include "app/check_command.h"
#include "app/headless_demo.h"
#include "app/model_command.h"
#include "app/play_command.h"
#include "app/sim_command.h"
#include "app/solve_command.h"
#include "app/sounds_command.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
};

// Tools join this table as they are written.
constexpr Command kCommands[] = {
    {"play", qt::PlayCommand},
    {"demo", [](int, char**) { return qt::RunHeadlessDemo(); }},
    {"sim", qt::SimCommand},
    {"model", qt::ModelCommand},
    {"solve", qt::SolveCommand},
    {"check", qt::CheckCommand},
    {"sounds", qt::SoundsCommand},
};

int Usage() {
  std::fputs("usage: quarterturn [command]\ncommands:", stderr);
  for (const Command& c : kCommands) std::fprintf(stderr, " %s", c.name);
  std::fputs("\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return qt::RunGame();
  for (const Command& c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
  return Usage();
}
