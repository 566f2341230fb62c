// What makes a stage hard or broken, measured on the rules model: the whole reachable state
// graph (dead ends, distinct optimal solutions, traps next to the solution's line), a replay of
// the solution (cubes overlapping blocks, rests over holes, the ideas it uses) and the board's
// own shape (size, floor cells, floating blocks). The difficulty report prints it, the stage
// generator scores candidates with it, and the stage rules judge the shipped stages by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "puzzle/model.h"
#include "puzzle/solver.h"
#include "puzzle/stage.h"

namespace qt {

// Every state reachable from the start, with the swipes between them.
struct Exploration {
  bool complete = false;         // every reachable state was found within the cap
  int64_t states = 0;            // reachable states found
  int64_t deadEnds = 0;          // of those, the ones from which no clear can be reached
  int optimal = -1;              // least counted moves to a clear, -1 when there is none
  int64_t optimalSolutions = 0;  // distinct swipe strings of that length that clear, capped
  bool solutionsCapped = false;
  int64_t traps = 0;  // swipes from a state of the line that lead into a dead end
  std::string line;   // the swipes the traps were counted along
};

struct ExploreOptions {
  int64_t maxStates = 2'000'000;
  int64_t solutionCap = 1000;
};

// Explores the whole reachable graph; traps are counted along `line` (swipe letters from the
// start; refused swipes in it are passed over).
Exploration Explore(const puzzle::Model& model, const std::string& line,
                    const ExploreOptions& options = {});

// A replay of swipe letters with the cells of every rest.
struct LineFacts {
  bool cleared = false;
  int moves = 0;
  int overlaps = 0;          // rests where a cube of the piece shares a cell with a block or a cube
  std::string firstOverlap;  // "after move N: cell (x, y, z)", for the message
  int restsOverHole = 0;     // rests after a roll with a resting-layer cube over no floor
  int joins = 0;             // union cubes joined after the start
  int ghostJoins = 0;        // ... of them ghost cubes
  bool keyCarried = false;   // the piece holds a key cube when it clears
};

LineFacts ReplayLine(const puzzle::Model& model, const std::string& swipes);

// The board as it is drawn.
struct BoardFacts {
  int columns = 0, rows = 0;  // of the maps
  int lowestLayer = 0, highestLayer = 0;
  int floorCells = 0;      // blocks in the floor layer
  int floating = 0;        // blocks above the floor layer with nothing beneath
  std::string firstFloat;  // "(x, y, z)"
  int looseUnions = 0;     // union cubes not joined at the start (ghosts and keys included)
  int ghosts = 0, keys = 0, prohibited = 0;
};

BoardFacts MeasureBoard(const puzzle::Stage& stage);

// The stage without its prohibited cells, for telling whether they matter.
puzzle::Stage WithoutProhibited(const puzzle::Stage& stage);

// Everything the report says about one stage.
struct StageReport {
  std::string name;          // file name or stage number
  int number = 0;            // stage number from the file name (0 when it has none)
  std::string error;         // rejection message; nothing else is filled then
  std::string checkVerdict;  // what `check` says of the stage
  puzzle::Stage stage;
  puzzle::SolveResult solved;
  Exploration explored;
  LineFacts line;  // the stored solution, else the solver's
  bool lineIsStored = false;
  BoardFacts board;
  int optimalWithoutProhibited = -1;  // -1: not asked (no prohibited cells) or unsolvable
  std::string comment;                // the file's first line when it is a comment
  bool placeholder = false;           // the text says PLACEHOLDER somewhere
};

struct ReportOptions {
  puzzle::SolveOptions solve;
  ExploreOptions explore;
};

StageReport AnalyseStageText(const std::string& text, const std::string& path, int number,
                             const ReportOptions& options = {});

// The rules a shipped stage must keep, judged by its number (its world is (number - 1) / 10 + 1).
// Each broken rule gives one short reason; an empty list means the stage keeps them all.
std::vector<std::string> BrokenStageRules(const StageReport& report);

// Rules over the whole set of fifty (the worlds' medians, the long stages); none for fewer.
std::vector<std::string> BrokenSetRules(const std::vector<StageReport>& reports);

// The ideas the solution uses, as a short word list ("joins ghosts keys", or "-").
std::string IdeasUsed(const StageReport& report);

// The overlay the first stage of each world names ("" for the others).
std::string TutorialFor(int number);

}  // namespace qt
