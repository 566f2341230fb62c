/*
 * Turns a command line into one scripted play of a stage and prints the outcome as a single line
 * of JSON. Arguments are read first, then the stage file is loaded, and RunSim plays it last, so
 * an early return leaves standard output without JSON. ToJson copies the result field by field.
 */
#include "app/sim_command.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/command_line.h"
#include "app/sim_runner.h"
#include "content/scenes.h"

namespace qt {
namespace {

using Json = nlohmann::ordered_json;

// An ordered_json keeps its keys in the order they are added, so the order of these lines is the
// order in the output.
Json ToJson(const SimResult& r) {
  Json j;
  j["moves"] = r.moves;
  j["par"] = r.par;
  j["root"] = r.root;
  j["cubes"] = r.cubes;
  j["up"] = r.up;
  j["forward"] = r.forward;
  j["goal"] = r.goal;
  j["cleared"] = r.cleared;
  j["clear_screen"] = r.clearScreen;
  j["stage_clear"] = r.stageClear;
  j["mission_clear"] = r.missionClear;
  j["next_select_ok"] = r.nextSelectOk;
  j["markers"] = r.markers;
  j["frames"] = r.frames;
  j["log"] = r.log;
  j["errors"] = r.errors;
  return j;
}

}  // namespace

int SimCommand(int argc, char** argv) {
  std::string path;
  SimOptions options;
  double fps = options.fps;
  CommandLine line(
      "sim", "Plays STAGE_FILE on the game's own components, headless, and prints the outcome.");
  line.Argument("STAGE_FILE", path, "the stage to play")
      .Value("--swipes", "SEQ", SwipesParser(options.swipes), "swipes to make: F, B, L, R")
      .Whole("--stage-number", "N", options.stageNumber, 1, kStageCount,
             "the stage's place in the game (1)")
      .Real("--fps", "F", fps, 1, 1000, "frames per second (60)");
  if (int status = 0; !line.Read(argc, argv, status)) return status;
  options.fps = static_cast<float>(fps);

  puzzle::StageResult loaded = puzzle::LoadStageFile(path);
  if (!loaded) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    return 2;
  }
  // A play that does not clear the stage also exits with 0; only the JSON tells the two apart.
  std::cout << ToJson(RunSim(*loaded.stage, options)).dump() << "\n";
  return 0;
}

}  // namespace qt
