/*
 * Loads a stage, replays a swipe string on the rules model and prints the end state as one line of
 * JSON. Loading errors go to standard error with status 2, so standard output carries nothing but
 * the result. Status 0 says only that the replay ran; whether the stage was cleared is in the
 * JSON.
 */
#include "app/model_command.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/command_line.h"
#include "app/sim_runner.h"
#include "puzzle/model.h"

namespace qt {
namespace {

using Json = nlohmann::ordered_json;

Json CellJson(puzzle::Cell c) { return Json::array({c.x, c.y, c.z}); }

}  // namespace

int ModelCommand(int argc, char** argv) {
  std::string path;
  std::string swipes;
  puzzle::ModelOptions options;
  CommandLine line("model",
                   "Replays swipes on the rules model of STAGE_FILE and prints the outcome.");
  line.Argument("STAGE_FILE", path, "the stage to play")
      .Value("--swipes", "SEQ", SwipesParser(swipes), "swipes to make: F, B, L, R")
      .Real("--fps", "F", options.fps, 1, 1000, "frames per second of the timing it follows (60)");
  if (int status = 0; !line.Read(argc, argv, status)) return status;

  // `loaded.stage` may be dereferenced only after this result has tested true.
  puzzle::StageResult loaded = puzzle::LoadStageFile(path);
  if (!loaded) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    return 2;
  }
  puzzle::Model model(*loaded.stage, options);
  puzzle::Replay r = model.Run(swipes);
  // The piece stores its orientation as an index into this table, which supplies the up and
  // forward directions printed below.
  const puzzle::Orientation& o = puzzle::Orientations()[r.piece.orientation];

  Json j;
  j["moves"] = r.moves;
  j["par"] = r.par;
  j["root"] = CellJson(r.piece.root);
  // The root comes first, then the joined cubes. A lone root at (1, 0, 2) gives [[1,0,2]], still a
  // list of cells.
  Json cubes = Json::array({CellJson(r.piece.root)});
  for (const puzzle::JoinedCube& c : r.piece.cubes) cubes.push_back(CellJson(c.cell));
  j["cubes"] = cubes;
  j["up"] = CellJson(o.up);
  j["forward"] = CellJson(o.forward);
  j["goal"] = r.goal;
  j["cleared"] = r.cleared;
  // Made an array up front so that a replay without markers prints [] and not null.
  Json markers = Json::array();
  for (puzzle::Cell c : r.trace.markers) markers.push_back(CellJson(c));
  j["markers"] = markers;
  std::cout << j.dump() << "\n";
  return 0;
}

}  // namespace qt
