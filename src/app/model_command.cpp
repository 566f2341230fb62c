#include "app/model_command.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/sim_runner.h"
#include "puzzle/model.h"

namespace qt {
namespace {

using Json = nlohmann::ordered_json;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quarterturn model: %s\n", message.c_str());
  std::fputs("usage: quarterturn model STAGE_FILE [--swipes SEQ] [--fps F]\n", stderr);
  return 2;
}

Json CellJson(puzzle::Cell c) { return Json::array({c.x, c.y, c.z}); }

}  // namespace

int ModelCommand(int argc, char** argv) {
  if (argc < 2) return UsageError("missing STAGE_FILE");
  std::string path = argv[1];
  std::string swipes;
  puzzle::ModelOptions options;
  for (int i = 2; i < argc; ++i) {
    std::string flag = argv[i];
    if (i + 1 >= argc) return UsageError(flag + " needs a value");
    const char* value = argv[++i];
    char* end = nullptr;
    if (flag == "--swipes") {
      swipes = value;
    } else if (double fps = std::strtod(value, &end);
               flag == "--fps" && end != value && *end == '\0' && fps >= 1 && fps <= 1000) {
      options.fps = fps;
    } else {
      return UsageError("bad option " + flag + " " + value);
    }
  }
  std::string message;
  if (!ValidSwipes(swipes, message)) return UsageError(message);

  puzzle::StageResult loaded = puzzle::LoadStageFile(path);
  if (!loaded) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    return 2;
  }
  puzzle::Model model(*loaded.stage, options);
  puzzle::Replay r = model.Run(swipes);
  const puzzle::Orientation& o = puzzle::Orientations()[r.piece.orientation];

  Json j;
  j["moves"] = r.moves;
  j["par"] = r.par;
  j["root"] = CellJson(r.piece.root);
  Json cubes = Json::array({CellJson(r.piece.root)});
  for (const puzzle::JoinedCube& c : r.piece.cubes) cubes.push_back(CellJson(c.cell));
  j["cubes"] = cubes;
  j["up"] = CellJson(o.up);
  j["forward"] = CellJson(o.forward);
  j["goal"] = r.goal;
  j["cleared"] = r.cleared;
  Json markers = Json::array();
  for (puzzle::Cell c : r.trace.markers) markers.push_back(CellJson(c));
  j["markers"] = markers;
  std::cout << j.dump() << "\n";
  return 0;
}

}  // namespace qt
