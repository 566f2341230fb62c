// Searches random boards for stages worth playing: each board is built under the given size
// and block counts, solved on the rules model, measured (dead ends, traps beside the optimal
// line, distinct optimal solutions, rests over holes, cubes overlapping blocks, the world's
// idea) and scored; a local search walks from board to board by small changes and keeps the
// best. The same options and seed always give the same stages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qt {

struct GeneratorOptions {
  uint64_t seed = 1;
  int boards = 3000;   // boards to solve in all
  int restart = 300;   // boards solved before the search starts again from a fresh random board
  int keep = 5;        // best stages to return
  int width = 5;       // board columns (at most 9)
  int depth = 8;       // board rows (at most 16)
  int floor = 28;      // floor cells
  int walls = 3;       // walls standing on the floor
  int highWalls = 0;   // of those, walls two blocks high
  int unions = 0;      // loose union cubes
  int ghosts = 0;      // loose ghost cubes
  int keys = 0;        // key cubes; with any, the goal needs a key and a keyhole is placed
  int prohibited = 0;  // prohibited cells
  int startCubes = 0;  // union cubes in the piece's starting shape, in a line from it
  int goalLayer = 0;   // 0: the goal stands on the floor; 1: on top of a wall
  int world = 1;       // 1 to 5: the idea the solution has to use (see the help)
  int minMoves = 1;    // shortest solution to keep
  int maxMoves = 60;   // longest solution to keep
  int64_t maxStates = 200'000;  // solver bound per board
  bool tidy = true;             // take away the floor cells and walls the kept stages do not need
};

struct GeneratedStage {
  std::string text;  // the stage file
  double score = 0;
  int moves = 0;
  int64_t deadEnds = 0, traps = 0, optimalSolutions = 0;
  int floorCells = 0;
  int board = 0;  // which board of the search it was
};

struct GeneratorRun {
  std::vector<GeneratedStage> best;  // best first
  int boardsSolved = 0;
  int solvable = 0;
};

// An empty string when the options can make boards, else what is wrong with them.
std::string CheckGeneratorOptions(const GeneratorOptions& options);

GeneratorRun Generate(const GeneratorOptions& options);

}  // namespace qt
