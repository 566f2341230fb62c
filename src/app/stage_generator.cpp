/*
 * Runs a random local search over boards held as a floor mask plus a list of items, which become
 * stage text only to be judged or returned. Generate opens each walk with RandomBoard, then
 * changes copies with Mutate. Judge renders, parses, solves and explores a board into a score and
 * a usable flag: the score steers the walk, the flag decides what may be kept. At the end Tidy can
 * strip the kept boards, which are judged again for their final text. One Random feeds the whole
 * search, so adding or reordering a draw changes what a seed gives.
 */
#include "app/stage_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "app/stage_analysis.h"
#include "puzzle/model.h"
#include "puzzle/solver.h"
#include "puzzle/stage.h"

namespace qt {
namespace {

// A small generator of our own: std's distributions differ between libraries, and the same seed
// must make the same stages everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull) {}
  // One SplitMix64 step. Unsigned overflow wraps modulo 2^64 and is part of the mixing.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing, so the sequence does not
  // advance.
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // The shift leaves 53 bits and the divisor is 2^53, so the result is at least 0 and below 1.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  uint64_t state_;
};

// What stands on one floor cell in the resting layer.
struct Item {
  char kind;  // P, G, H, #, u, g, k, X; 'T' a wall two high, 'Q' a goal on a wall
  int x = 0, z = 0;
};

// The code that edits a board keeps one rule: items stand on floor cells, one to a cell. Loose
// items begin at index startCubes + 1.
struct Board {
  int width = 0, depth = 0;
  std::vector<uint8_t> floor;  // per cell, row-major by z
  std::vector<Item> items;     // items[0] is the piece, then its starting cubes
  int startCubes = 0;
  int startDir = 0;  // which way the starting cubes line up from the piece

  // Cells off the board count as no floor, so callers can probe neighbours without checking
  // bounds.
  bool IsFloor(int x, int z) const {
    return x >= 0 && z >= 0 && x < width && z < depth &&
           floor[static_cast<size_t>(z * width + x)] != 0;
  }
  bool Taken(int x, int z, size_t except = SIZE_MAX) const {
    for (size_t i = 0; i < items.size(); ++i)
      if (i != except && items[i].x == x && items[i].z == z) return true;
    return false;
  }
};

constexpr int kDx[4] = {0, 0, 1, -1};
constexpr int kDz[4] = {1, -1, 0, 0};

// The cells the piece and its starting cubes take from (x, z) in direction `dir`.
bool PlacePiece(Board& b, int x, int z, int dir) {
  // Checks every cell before moving anything, so a refusal leaves the board as it was. Only loose
  // items can block, since the piece leaves its old cells. With two cubes and direction 2 from (1,
  // 4) it needs (1, 4), (2, 4) and (3, 4).
  for (int i = 0; i <= b.startCubes; ++i) {
    int cx = x + kDx[dir] * i, cz = z + kDz[dir] * i;
    if (!b.IsFloor(cx, cz)) return false;
    for (size_t k = static_cast<size_t>(b.startCubes) + 1; k < b.items.size(); ++k)
      if (b.items[k].x == cx && b.items[k].z == cz) return false;
  }
  for (int i = 0; i <= b.startCubes; ++i) {
    b.items[static_cast<size_t>(i)].x = x + kDx[dir] * i;
    b.items[static_cast<size_t>(i)].z = z + kDz[dir] * i;
  }
  b.startDir = dir;
  return true;
}

// Samples at most 200 cells, so it can fail on a crowded board that still has a free one. After a
// failure x and z hold the last cell tried.
bool RandomFreeCell(const Board& b, Random& rng, int& x, int& z) {
  for (int tries = 0; tries < 200; ++tries) {
    x = rng.Below(b.width);
    z = rng.Below(b.depth);
    if (b.IsFloor(x, z) && !b.Taken(x, z)) return true;
  }
  return false;
}

// A connected patch of floor grown from one cell.
void GrowFloor(Board& b, int cells, Random& rng) {
  b.floor.assign(static_cast<size_t>(b.width * b.depth), 0);
  b.floor[static_cast<size_t>(rng.Below(b.depth) * b.width + rng.Below(b.width))] = 1;
  int have = 1;
  // Ends only if cells is at most width x depth, which CheckGeneratorOptions requires. Accepting
  // just cells that share an edge with the patch keeps it connected.
  while (have < cells) {
    int x = rng.Below(b.width), z = rng.Below(b.depth);
    if (b.IsFloor(x, z)) continue;
    bool touches = false;
    for (int d = 0; d < 4; ++d) touches = touches || b.IsFloor(x + kDx[d], z + kDz[d]);
    if (!touches) continue;
    b.floor[static_cast<size_t>(z * b.width + x)] = 1;
    ++have;
  }
}

bool RandomBoard(const GeneratorOptions& o, Random& rng, Board& b) {
  b = Board{};
  b.width = o.width;
  b.depth = o.depth;
  b.startCubes = o.startCubes;
  GrowFloor(b, o.floor, rng);
  b.items.push_back({'P'});
  for (int i = 0; i < o.startCubes; ++i) b.items.push_back({'u'});
  bool placed = false;
  // The piece is placed first, while no loose item can block its line.
  for (int tries = 0; tries < 200 && !placed; ++tries)
    placed = PlacePiece(b, rng.Below(b.width), rng.Below(b.depth), rng.Below(4));
  if (!placed) return false;
  std::vector<char> kinds;
  // A 'Q' goal brings its own wall, which is not counted in o.walls.
  kinds.push_back(o.goalLayer == 1 ? 'Q' : 'G');
  if (o.keys > 0) kinds.push_back('H');
  // High walls come out of the wall count: 3 walls with 1 high give T, #, #.
  for (int i = 0; i < o.walls; ++i) kinds.push_back(i < o.highWalls ? 'T' : '#');
  for (int i = 0; i < o.unions; ++i) kinds.push_back('u');
  for (int i = 0; i < o.ghosts; ++i) kinds.push_back('g');
  for (int i = 0; i < o.keys; ++i) kinds.push_back('k');
  for (int i = 0; i < o.prohibited; ++i) kinds.push_back('X');
  for (char kind : kinds) {
    Item item{kind};
    if (!RandomFreeCell(b, rng, item.x, item.z)) return false;
    b.items.push_back(item);
  }
  return true;
}

// One small change: an item moved, the piece moved or turned, or a floor cell moved.
bool Mutate(Board& b, Random& rng) {
  // Draws 0 to 5 move a loose item, 6 moves the piece, 7 to 9 move a floor cell. Nothing is
  // written until the change is known to fit, so false means the board is untouched.
  int what = rng.Below(10);
  if (what < 6) {
    size_t first = static_cast<size_t>(b.startCubes) + 1;
    if (b.items.size() <= first) return false;
    size_t i = first + static_cast<size_t>(rng.Below(static_cast<int>(b.items.size() - first)));
    int x, z;
    if (!RandomFreeCell(b, rng, x, z)) return false;
    // Mostly a short step, so good boards are explored around.
    if (rng.Below(2) == 0) {
      int d = rng.Below(4);
      int nx = b.items[i].x + kDx[d], nz = b.items[i].z + kDz[d];
      if (!b.IsFloor(nx, nz) || b.Taken(nx, nz)) return false;
      x = nx;
      z = nz;
    }
    b.items[i].x = x;
    b.items[i].z = z;
    return true;
  }
  if (what < 7) {
    for (int tries = 0; tries < 50; ++tries)
      if (PlacePiece(b, rng.Below(b.width), rng.Below(b.depth), rng.Below(4))) return true;
    return false;
  }
  // Move one bare floor cell to an empty cell beside the floor.
  std::vector<int> bare, edge;
  for (int z = 0; z < b.depth; ++z)
    for (int x = 0; x < b.width; ++x) {
      if (b.IsFloor(x, z)) {
        if (!b.Taken(x, z)) bare.push_back(z * b.width + x);
      } else {
        bool touches = false;
        for (int d = 0; d < 4; ++d) touches = touches || b.IsFloor(x + kDx[d], z + kDz[d]);
        if (touches) edge.push_back(z * b.width + x);
      }
    }
  // The edge cells were listed with the bare cell still in place, so the new cell may have touched
  // only that one, and the floor can come apart. The number of floor cells stays the same.
  if (bare.empty() || edge.empty()) return false;
  b.floor[static_cast<size_t>(
      bare[static_cast<size_t>(rng.Below(static_cast<int>(bare.size())))])] = 0;
  b.floor[static_cast<size_t>(
      edge[static_cast<size_t>(rng.Below(static_cast<int>(edge.size())))])] = 1;
  return true;
}

// The stage file of a board, cropped to what it uses.
std::string Render(const Board& b, const std::string& header) {
  // The box spans the floor alone, which is enough because items stand on it. There must be at
  // least one floor cell, or the sizes below turn negative.
  int x0 = b.width, x1 = -1, z0 = b.depth, z1 = -1;
  for (int z = 0; z < b.depth; ++z)
    for (int x = 0; x < b.width; ++x)
      if (b.IsFloor(x, z)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        z0 = std::min(z0, z);
        z1 = std::max(z1, z);
      }
  const int w = x1 - x0 + 1, d = z1 - z0 + 1;
  std::vector<std::string> under(static_cast<size_t>(d), std::string(static_cast<size_t>(w), '.'));
  std::vector<std::string> rest = under, top = under;
  bool high = false;
  // Map rows run from the highest z down: with z0 = 2 and z1 = 5, z = 5 is row 0 and z = 2 is row
  // 3.
  auto row = [&](int z) { return static_cast<size_t>(z1 - z); };
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x)
      if (b.IsFloor(x, z)) under[row(z)][static_cast<size_t>(x - x0)] = '#';
  for (const Item& item : b.items) {
    char& cell = rest[row(item.z)][static_cast<size_t>(item.x - x0)];
    // These kinds fill two layers: a wall at y = 0, with a wall or the goal above it at y = 1.
    if (item.kind == 'T' || item.kind == 'Q') {
      cell = '#';
      top[row(item.z)][static_cast<size_t>(item.x - x0)] = item.kind == 'T' ? '#' : 'G';
      high = true;
    } else {
      cell = item.kind;
    }
  }
  auto layer = [](int y, const std::vector<std::string>& lines) {
    std::string s = "\n[[layer]]\ny = " + std::to_string(y) + "\nmap = \"\"\"\n";
    // Trailing dots are dropped but emptied lines stay, so the rows of all layers still line up.
    for (std::string line : lines) {
      while (!line.empty() && line.back() == '.') line.pop_back();
      s += line + "\n";
    }
    return s + "\"\"\"\n";
  };
  std::string text = header + layer(-1, under) + layer(0, rest);
  if (high) text += layer(1, top);
  return text;
}

// A board that does not parse or solve keeps these defaults: moves 0 and a score far below a
// solved board's.
struct Judged {
  bool usable = false;  // keeps every rule the options ask for
  double score = -1e9;
  int moves = 0;
  std::string solution;
  Exploration explored;
  int floorCells = 0;
};

// World 1 asks for nothing. Worlds 2 to 5 need a join on the solution's line, and worlds 3, 4 and
// 5 add a condition of their own.
bool IdeaUsed(int world, const LineFacts& line, const puzzle::Stage& stage, int moves,
              int64_t maxStates) {
  if (world >= 2 && line.joins == 0) return false;
  if (world == 3 && line.ghostJoins == 0) return false;
  if (world == 4 && !line.keyCarried) return false;
  if (world == 5) {
    // The prohibited cells must cost moves: a 12-move stage passes if it takes 9 without them and
    // fails if it still takes 12. An open board that is not shown solvable within maxStates fails
    // too.
    puzzle::SolveResult open = puzzle::Solve(puzzle::Model(WithoutProhibited(stage)), {maxStates});
    if (open.status != puzzle::Solvability::Solvable || open.moves >= moves) return false;
  }
  return true;
}

Judged Judge(const GeneratorOptions& o, const Board& b) {
  Judged j;
  // needs_key depends on o.keys just as in Generate's final header, so the stage judged has the
  // same goal as the stage written.
  std::string text = Render(b, o.keys > 0 ? "par = 0\nneeds_key = true\n" : "par = 0\n");
  puzzle::StageResult parsed = puzzle::ParseStage(text, "generated.stage");
  if (!parsed) return j;
  puzzle::Model model(*parsed.stage);
  puzzle::SolveResult solved = puzzle::Solve(model, {o.maxStates});
  if (solved.status != puzzle::Solvability::Solvable || solved.moves == 0) return j;
  j.moves = solved.moves;
  j.solution = solved.solution;
  j.floorCells = MeasureBoard(*parsed.stage).floorCells;
  LineFacts line = ReplayLine(model, solved.solution);
  // Penalties rather than refusals, so the search can walk through such boards to better ones.
  double score = solved.moves;
  bool usable = true;
  if (line.overlaps > 0) {
    score -= 25;
    usable = false;
  }
  if (!IdeaUsed(o.world, line, *parsed.stage, solved.moves, o.maxStates)) {
    score -= 25;
    usable = false;
  }
  score -= 6.0 * line.restsOverHole;
  // Each move over the limit adds 1 and costs 3, a net loss of 2: with maxMoves 60, 62 moves score
  // 56 before the other terms.
  if (solved.moves > o.maxMoves) {
    score -= 3.0 * (solved.moves - o.maxMoves);
    usable = false;
  }
  if (solved.moves < o.minMoves) usable = false;
  // Spares the costly exploration for boards under half the wanted length: with minMoves 10, 5
  // moves are explored and 4 are not. Those skipped are already unusable, so a usable board has
  // always been explored.
  if (solved.moves * 2 >= o.minMoves) {
    j.explored = Explore(model, solved.solution, {o.maxStates * 4, 100});
    if (!j.explored.complete) {
      usable = false;
    } else {
      // A full example: 14 moves, one rest over a hole, some traps and a single optimal solution
      // give 14 - 6 + 4 + 3 = 15. With 8 optimal solutions the last term is -1.5 instead of 3.
      if (j.explored.traps > 0)
        score += 4;
      else if (o.world >= 2)
        usable = false;
      // Fewer ways to the goal make the one way a discovery.
      score += j.explored.optimalSolutions == 1
                   ? 3
                   : -std::log2(double(j.explored.optimalSolutions)) / 2;
    }
  }
  j.usable = usable;
  j.score = score;
  return j;
}

// Takes away floor cells and walls that the stage does not need: each one whose removal keeps
// the board usable, its optimal move count and at least its score. Fewer blocks read cleaner.
void Tidy(const GeneratorOptions& o, Board& b) {
  // Every trial is compared with this first judgement, not with the latest accepted one, so a run
  // of removals cannot drift below the starting score.
  const Judged before = Judge(o, b);
  if (!before.usable) return;
  for (int z = 0; z < b.depth; ++z)
    for (int x = 0; x < b.width; ++x) {
      if (!b.IsFloor(x, z) || b.Taken(x, z)) continue;
      Board trial = b;
      trial.floor[static_cast<size_t>(z * b.width + x)] = 0;
      Judged j = Judge(o, trial);
      if (j.usable && j.moves == before.moves && j.score >= before.score) b = trial;
    }
  // Runs backwards so that an erased wall does not shift the items still to be visited, and stops
  // before the piece and its cubes. Only single walls are tried, not 'T' or the goal.
  for (size_t i = b.items.size(); i-- > static_cast<size_t>(b.startCubes) + 1;) {
    if (b.items[i].kind != '#') continue;
    Board trial = b;
    trial.items.erase(trial.items.begin() + static_cast<std::ptrdiff_t>(i));
    Judged j = Judge(o, trial);
    if (j.usable && j.moves == before.moves && j.score >= before.score) b = trial;
  }
}

}  // namespace

std::string CheckGeneratorOptions(const GeneratorOptions& o) {
  if (o.width < 1 || o.width > 9) return "width must be 1 to 9";
  if (o.depth < 1 || o.depth > 16) return "depth must be 1 to 16";
  if (o.floor < 2 || o.floor > o.width * o.depth) return "floor must be 2 to width x depth";
  if (o.highWalls > o.walls) return "high walls cannot outnumber walls";
  if (o.goalLayer < 0 || o.goalLayer > 1) return "goal layer must be 0 or 1";
  if (o.world < 1 || o.world > 5) return "world must be 1 to 5";
  if (o.keys > 0 && o.world != 4 && o.world != 5) return "keys belong to worlds 4 and 5";
  if (o.world == 5 && o.prohibited == 0) return "world 5 needs prohibited cells";
  if (o.world == 3 && o.ghosts == 0) return "world 3 needs ghost cubes";
  if (o.world == 4 && o.keys == 0) return "world 4 needs a key";
  if (o.world >= 2 && o.unions + o.ghosts + o.keys == 0) return "worlds 2 to 5 need loose cubes";
  // The 2 stands for the piece and the goal, and a key counts double for its keyhole: 3 walls and
  // 1 key need 2 + 3 + 2 = 7 floor cells.
  int items = 2 + o.startCubes + o.walls + o.unions + o.ghosts + o.keys * 2 + o.prohibited;
  if (items > o.floor) return "more blocks than floor cells";
  if (o.boards < 1 || o.restart < 1 || o.keep < 1)
    return "boards, restart and keep must be positive";
  if (o.minMoves > o.maxMoves) return "min moves above max moves";
  if (o.maxStates < 1) return "max states must be positive";
  return "";
}

GeneratorRun Generate(const GeneratorOptions& o) {
  GeneratorRun run;
  Random rng(o.seed);
  std::set<std::string> seenText;
  std::vector<Board> boards;   // per kept stage
  std::vector<int> restartOf;  // per kept stage: the walk it came from, one kept per walk
  Board current;
  Judged currentJudged;
  // Starting at the limit makes the first pass build a fresh board.
  int sinceRestart = o.restart;
  int restarts = 0;
  while (run.boardsSolved < o.boards) {
    Board next;
    if (sinceRestart >= o.restart) {
      if (!RandomBoard(o, rng, next)) {
        ++run.boardsSolved;  // counts as tried, so a board that cannot be made ends the run
        continue;
      }
      sinceRestart = 0;
      ++restarts;
      // Resetting the score to -1e9 means the first board of a walk is accepted whatever it
      // scores.
      currentJudged = Judged{};
    } else {
      next = current;
      if (!Mutate(next, rng)) continue;
    }
    Judged j = Judge(o, next);
    ++run.boardsSolved;
    ++sinceRestart;
    if (j.moves > 0) ++run.solvable;
    // Annealing: a worse board is taken now and then, less often as the walk goes on.
    double heat = 3.0 * (1.0 - double(sinceRestart) / o.restart) + 0.2;
    if (j.score >= currentJudged.score ||
        rng.Unit() < std::exp((j.score - currentJudged.score) / heat)) {
      // The walk moves on before the usable check, so it can pass through boards that may not be
      // kept.
      current = next;
      currentJudged = j;
    }
    if (!j.usable) continue;
    // The text is cropped and has no header here, so the same layout shifted across the board
    // counts as a duplicate.
    if (!seenText.insert(Render(next, "")).second) continue;
    GeneratedStage g;
    g.score = j.score;
    g.board = run.boardsSolved;
    // One stage per walk: the boards of one walk are near copies of each other.
    auto same = std::find(restartOf.begin(), restartOf.end(), restarts);
    if (same != restartOf.end()) {
      auto k = same - restartOf.begin();
      if (run.best[static_cast<size_t>(k)].score >= g.score) continue;
      run.best.erase(run.best.begin() + k);
      boards.erase(boards.begin() + k);
      restartOf.erase(same);
    }
    auto at = std::find_if(run.best.begin(), run.best.end(),
                           [&](const GeneratedStage& s) { return s.score < g.score; });
    // best, boards and restartOf are parallel lists sorted by falling score; each insertion or
    // removal must hit the same index in all three. A tie goes after the stage already there.
    auto offset = at - run.best.begin();
    restartOf.insert(restartOf.begin() + offset, restarts);
    boards.insert(boards.begin() + offset, next);
    run.best.insert(at, g);
    if (static_cast<int>(run.best.size()) > o.keep) {
      run.best.pop_back();
      boards.pop_back();
      restartOf.pop_back();
    }
  }
  for (size_t i = 0; i < run.best.size(); ++i) {
    if (o.tidy) Tidy(o, boards[i]);
    // Tidying may have changed the board, so the figures and the solution are taken afresh for the
    // header and the text.
    Judged j = Judge(o, boards[i]);
    GeneratedStage& g = run.best[i];
    g.moves = j.moves;
    g.deadEnds = j.explored.deadEnds;
    g.traps = j.explored.traps;
    g.optimalSolutions = j.explored.optimalSolutions;
    g.floorCells = j.floorCells;
    char header[320];
    std::snprintf(header, sizeof header,
                  "# Generated (seed %llu, board %d): %d moves, %lld dead ends, %lld traps beside "
                  "the line, %lld optimal solutions.\npar = %d\n%ssolution = \"%s\"\n",
                  static_cast<unsigned long long>(o.seed), g.board, j.moves,
                  static_cast<long long>(j.explored.deadEnds),
                  static_cast<long long>(j.explored.traps),
                  static_cast<long long>(j.explored.optimalSolutions), j.moves,
                  o.keys > 0 ? "needs_key = true\n" : "", j.solution.c_str());
    g.text = Render(boards[i], header);
  }
  return run;
}

}  // namespace qt
