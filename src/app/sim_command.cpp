#include "app/sim_command.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/sim_runner.h"

namespace qt {
namespace {

using Json = nlohmann::ordered_json;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quarterturn sim: %s\n", message.c_str());
  std::fputs("usage: quarterturn sim STAGE_FILE [--swipes SEQ] [--stage-number N] [--fps F]\n",
             stderr);
  return 2;
}

bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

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
  if (argc < 2) return UsageError("missing STAGE_FILE");
  std::string path = argv[1];
  SimOptions options;
  for (int i = 2; i < argc; ++i) {
    std::string flag = argv[i];
    if (i + 1 >= argc) return UsageError(flag + " needs a value");
    const char* value = argv[++i];
    double number = 0;
    if (flag == "--swipes") {
      options.swipes = value;
    } else if (flag == "--stage-number" && ParseNumber(value, number) && number >= 1 &&
               number == static_cast<int>(number)) {
      options.stageNumber = static_cast<int>(number);
    } else if (flag == "--fps" && ParseNumber(value, number) && number >= 1 && number <= 1000) {
      options.fps = static_cast<float>(number);
    } else {
      return UsageError("bad option " + flag + " " + value);
    }
  }
  std::string message;
  if (!ValidSwipes(options.swipes, message)) return UsageError(message);

  puzzle::StageResult loaded = puzzle::LoadStageFile(path);
  if (!loaded) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    return 2;
  }
  std::cout << ToJson(RunSim(*loaded.stage, options)).dump() << "\n";
  return 0;
}

}  // namespace qt
