/*
 * Measures how hard a stage is and lists the house rules it breaks. AnalyseStageText parses and
 * solves the stage, then gathers facts from three sides: Explore walks the graph of reachable
 * piece states, ReplayLine plays one solution and inspects each resting place, and MeasureBoard
 * looks at the blocks as they lie. The filled report is what IdeasUsed and BrokenStageRules read,
 * and BrokenSetRules compares the reports of a full set of 50. Nothing is shared between calls but
 * the report, so it must be complete before the rules are asked.
 */
#include "app/stage_analysis.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <deque>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "app/check_command.h"

namespace qt {
namespace {

using puzzle::BlockKind;
using puzzle::Cell;
using puzzle::Piece;

// Cubes are mixed in list order, so the order in which they were joined counts towards the hash,
// as do the root cell and the orientation.
struct PieceHash {
  size_t operator()(const Piece& p) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](int64_t v) {
      h ^= static_cast<uint64_t>(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    };
    mix(p.root.x);
    mix(p.root.y);
    mix(p.root.z);
    mix(p.orientation);
    for (const puzzle::JoinedCube& c : p.cubes) {
      mix(c.block);
      mix(c.cell.x);
      mix(c.cell.y);
      mix(c.cell.z);
    }
    return static_cast<size_t>(h);
  }
};

// The cast to uint32_t comes first so that a negative coordinate, such as the floor's y of -1, is
// held to 32 bits before it is widened and multiplied.
struct CellHash {
  size_t operator()(Cell c) const {
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(c.x)) * 73856093u) ^
                               (static_cast<uint64_t>(static_cast<uint32_t>(c.y)) * 19349663u) ^
                               (static_cast<uint64_t>(static_cast<uint32_t>(c.z)) * 83492791u));
  }
};

std::string CellText(Cell c) {
  return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}

constexpr int32_t kSelf = -1;   // the swipe leaves the piece as it was
constexpr int32_t kClear = -2;  // the swipe starts the clear

// One swipe out of a state. `to` is the number of the state it leads to, or one of the negative
// marks above, so a test for `to >= 0` picks the real links. `rolled` makes the link cost one
// move; otherwise it costs none.
struct Edge {
  int32_t to = kSelf;
  bool rolled = false;
};

// The union cube each block moves with (itself for a union cube), else -1.
std::vector<int> Owners(const puzzle::Stage& stage) {
  // Blocks left at -1 belong to no union cube and stay on the board for the whole play.
  std::vector<int> owner(stage.blocks.size(), -1);
  for (size_t i = 0; i < stage.blocks.size(); ++i) {
    const puzzle::StageBlock& b = stage.blocks[i];
    if (b.kind == BlockKind::Union)
      owner[i] = static_cast<int>(i);
    else if (b.parent >= 0)
      owner[i] = b.parent;
  }
  return owner;
}

bool HasChild(const puzzle::Stage& stage, int block, BlockKind kind) {
  for (const puzzle::StageBlock& b : stage.blocks)
    if (b.parent == block && b.kind == kind) return true;
  return false;
}

// Whether `word` (or its plural) stands in `text` as a word of its own: "keyhole" does not say
// "hole".
bool Mentions(const std::string& text, const std::string& word) {
  // Only the text is lowered, so `word` has to be given in lower case.
  std::string lower = text;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  auto letter = [&](size_t i) {
    return i < lower.size() && std::isalpha(static_cast<unsigned char>(lower[i]));
  };
  // A hit inside a longer word does not end the search: in "keyhole by a hole" the first hit fails
  // on the letter before it and the second one counts.
  for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
    size_t end = at + word.size();
    if (end < lower.size() && lower[end] == 's') ++end;
    if ((at == 0 || !letter(at - 1)) && !letter(end)) return true;
  }
  return false;
}

}  // namespace

// Numbers the states breadth first from the start, which is state 0. `index` finds a piece's
// number, `states` holds the pieces by number and `edges` the four swipes of each, so the three
// must grow in step. The passes after the search work on the numbers alone, until the traps replay
// the line with real pieces.
Exploration Explore(const puzzle::Model& model, const std::string& line,
                    const ExploreOptions& options) {
  Exploration e;
  std::unordered_map<Piece, int32_t, PieceHash> index;
  std::vector<Piece> states;
  std::vector<std::array<Edge, 4>> edges;
  puzzle::Model::Scratch scratch = model.NewScratch();
  states.push_back(model.Start(scratch));
  index.emplace(states[0], 0);

  std::array<puzzle::Model::Expansion, 4> expansion;
  std::array<Piece, 4> outs;
  bool capped = false;
  for (size_t i = 0; i < states.size() && !capped; ++i) {
    Piece here = states[i];
    model.Expand(scratch, here, expansion, outs);
    // A swipe that neither clears nor changes the piece keeps the default link to kSelf.
    std::array<Edge, 4> out{};
    for (size_t n = 0; n < 4; ++n) {
      const puzzle::StepOutcome& o = expansion[n].outcome;
      out[n].rolled = o.rolled;
      if (o.cleared) {
        out[n].to = kClear;
      } else if (expansion[n].changed) {
        // The piece is offered the next free number; if it is already known, `it` points to its
        // old number instead and nothing is added.
        auto [it, added] = index.emplace(outs[n], static_cast<int32_t>(states.size()));
        if (added) {
          // Only a new state beyond the limit stops the search, so a stage with exactly maxStates
          // states still completes.
          if (static_cast<int64_t>(states.size()) >= options.maxStates) {
            capped = true;
            break;
          }
          states.push_back(outs[n]);
        }
        out[n].to = it->second;
      }
    }
    edges.push_back(out);
  }
  e.states = static_cast<int64_t>(states.size());
  e.line = line;
  // With links missing, a state could look like a dead end merely because its way out was not yet
  // found, so a capped search reports its state count and line and leaves the other figures at
  // their defaults.
  if (capped) return e;
  e.complete = true;

  // Backwards from the states with a clearing swipe: the rest are dead ends.
  const size_t count = states.size();
  // The links turned round, packed in one array: the states leading to t stand in from[start[t]]
  // up to from[start[t + 1]]. With three states and links into 1, 1 and 2, the counts {0, 0, 2, 1}
  // sum up to {0, 0, 2, 3}, so state 1 owns places 0 and 1, and state 2 owns place 2.
  std::vector<uint32_t> start(count + 1, 0);
  for (size_t i = 0; i < count; ++i)
    for (const Edge& ed : edges[i])
      if (ed.to >= 0) ++start[static_cast<size_t>(ed.to) + 1];
  for (size_t i = 1; i <= count; ++i) start[i] += start[i - 1];
  std::vector<uint32_t> from(start[count]);
  // The next free place for each target. It is a copy because `start` is still needed to read the
  // ranges.
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (size_t i = 0; i < count; ++i)
    for (const Edge& ed : edges[i])
      if (ed.to >= 0) from[fill[static_cast<size_t>(ed.to)]++] = static_cast<uint32_t>(i);
  // Marks the states from which a clear can be reached. A state is queued only when it is first
  // marked, so none is queued twice and the marking spreads backwards until no new state turns up.
  std::vector<uint8_t> alive(count, 0);
  std::vector<uint32_t> queue;
  for (size_t i = 0; i < count; ++i)
    for (const Edge& ed : edges[i])
      if (ed.to == kClear && !alive[i]) {
        alive[i] = 1;
        queue.push_back(static_cast<uint32_t>(i));
      }
  for (size_t q = 0; q < queue.size(); ++q)
    for (uint32_t k = start[queue[q]]; k < start[queue[q] + 1]; ++k)
      if (!alive[from[k]]) {
        alive[from[k]] = 1;
        queue.push_back(from[k]);
      }
  // The queue ends up holding each live state once: of 10 states with 7 queued, 3 are dead ends.
  e.deadEnds = static_cast<int64_t>(count - queue.size());

  // Least moves from the start (refusals that change the piece cost nothing), and the number of
  // swipe strings that reach each state in that many.
  constexpr int kFar = std::numeric_limits<int>::max();
  std::vector<int> dist(count, kFar);
  std::vector<uint8_t> done(count, 0);
  std::vector<uint32_t> order;
  // Links cost 0 or 1, so a deque stands in for a priority queue: free links go to the front and
  // rolls to the back, which keeps the nearest state first.
  std::deque<uint32_t> open{0};
  dist[0] = 0;
  while (!open.empty()) {
    uint32_t u = open.front();
    open.pop_front();
    // A state can be queued again when a shorter way to it is found; the later copies are dropped
    // here.
    if (done[u]) continue;
    done[u] = 1;
    order.push_back(u);
    for (const Edge& ed : edges[u]) {
      if (ed.to < 0) continue;
      int d = dist[u] + (ed.rolled ? 1 : 0);
      auto t = static_cast<size_t>(ed.to);
      if (d < dist[t]) {
        dist[t] = d;
        if (ed.rolled)
          open.push_back(static_cast<uint32_t>(t));
        else
          open.push_front(static_cast<uint32_t>(t));
      }
    }
  }
  const int64_t cap = options.solutionCap;
  std::vector<int64_t> ways(count, 0);
  ways[0] = 1;
  for (uint32_t u : order)
    for (const Edge& ed : edges[u]) {
      if (ed.to < 0) continue;
      auto t = static_cast<size_t>(ed.to);
      // Only links on a least-moves route pass their count on. Sums stop at the cap, so with a cap
      // of 100, 60 and 70 ways make 100.
      if (dist[t] == dist[u] + (ed.rolled ? 1 : 0)) ways[t] = std::min(cap, ways[t] + ways[u]);
    }
  // The clearing swipe is no state of its own, so its cost is added to the distance of the state
  // it leaves. If no state can clear, `best` stays at kFar and the solution figures keep their
  // defaults.
  int best = kFar;
  for (uint32_t u : order)
    for (const Edge& ed : edges[u])
      if (ed.to == kClear) best = std::min(best, dist[u] + (ed.rolled ? 1 : 0));
  if (best != kFar) {
    e.optimal = best;
    int64_t total = 0;
    for (uint32_t u : order)
      for (const Edge& ed : edges[u])
        if (ed.to == kClear && dist[u] + (ed.rolled ? 1 : 0) == best) total += ways[u];
    e.solutionsCapped = total >= cap;
    e.optimalSolutions = std::min(total, cap);
  }

  // Traps: swipes that leave the line for a dead end.
  Piece cur = states[0];
  Piece next;
  // Keyed by state and swipe, so a state that the line passes twice does not count its traps
  // twice.
  std::set<std::pair<int32_t, size_t>> traps;
  for (char letter : line) {
    puzzle::Swipe swipe;
    if (!puzzle::SwipeOfLetter(letter, swipe)) break;
    auto it = index.find(cur);
    if (it != index.end())
      for (size_t n = 0; n < 4; ++n) {
        // Clearing and ineffective swipes have a negative `to` and are no traps. A state that is
        // itself dead adds each of its links, since they lead only to dead states.
        int32_t to = edges[static_cast<size_t>(it->second)][n].to;
        if (to >= 0 && !alive[static_cast<size_t>(to)]) traps.insert({it->second, n});
      }
    puzzle::StepOutcome o = model.Step(scratch, cur, swipe, next, nullptr, true);
    std::swap(cur, next);
    if (o.cleared) break;
  }
  e.traps = static_cast<int64_t>(traps.size());
  return e;
}

// Plays the swipes on the rules model and inspects the piece at the start and after each roll. The
// replay ends at a clear, at an unknown letter or with the last swipe, so the facts also describe
// a line that falls short.
LineFacts ReplayLine(const puzzle::Model& model, const std::string& swipes) {
  const puzzle::Stage& stage = model.GetStage();
  const std::vector<int> owner = Owners(stage);
  std::unordered_set<Cell, CellHash> floor;
  for (const puzzle::StageBlock& b : stage.blocks)
    if (b.cell.y == -1) floor.insert(b.cell);

  LineFacts f;
  puzzle::Model::Scratch scratch = model.NewScratch();
  Piece cur = model.Start(scratch);
  // Cubes the piece already has at the start are not joins; the counts at the end begin after
  // them.
  const size_t startCubes = cur.cubes.size();
  std::vector<uint8_t> joined(stage.blocks.size(), 0);
  auto inspect = [&](const Piece& p, bool afterRoll) {
    std::fill(joined.begin(), joined.end(), 0);
    for (const puzzle::JoinedCube& c : p.cubes) joined[static_cast<size_t>(c.block)] = 1;
    std::vector<Cell> cells{p.root};
    for (const puzzle::JoinedCube& c : p.cubes) cells.push_back(c.cell);
    // The cells still held by the board. A block whose union cube has joined the piece travels
    // with it, so its starting cell is free again; the same goes for the ghost or key hanging on
    // that cube.
    std::unordered_set<Cell, CellHash> board;
    for (size_t i = 0; i < stage.blocks.size(); ++i)
      if (owner[i] < 0 || !joined[static_cast<size_t>(owner[i])])
        board.insert(stage.blocks[i].cell);
    std::unordered_set<Cell, CellHash> seen;
    bool overlap = false;
    for (Cell c : cells) {
      // A cell clashes when the board holds it or when another cube of the piece already took it.
      if (board.count(c) || !seen.insert(c).second) {
        if (!overlap && f.firstOverlap.empty())
          f.firstOverlap = "after move " + std::to_string(f.moves) + ": cell " + CellText(c);
        overlap = true;
      }
    }
    // Counts positions, not cells: a position with three clashing cells adds one.
    if (overlap) ++f.overlaps;
    if (afterRoll) {
      // Looks for a cube on layer 0 with no floor cell under it. The break makes a position count
      // once, however many of its cubes hang over a hole.
      for (Cell c : cells)
        if (c.y == 0 && !floor.count({c.x, -1, c.z})) {
          ++f.restsOverHole;
          break;
        }
    }
  };
  inspect(cur, false);
  Piece next;
  for (char letter : swipes) {
    puzzle::Swipe swipe;
    if (!puzzle::SwipeOfLetter(letter, swipe)) break;
    puzzle::StepOutcome o = model.Step(scratch, cur, swipe, next, nullptr, true);
    std::swap(cur, next);
    if (o.rolled) {
      // Counted before the inspection, so an overlap after the first roll reads "after move 1" and
      // one at the start "after move 0". Swipes that do not roll are neither counted nor
      // inspected.
      ++f.moves;
      inspect(cur, true);
    }
    if (o.cleared) {
      f.cleared = true;
      break;
    }
  }
  // Newly joined cubes stand behind the starting ones: 2 at the start and 5 at the end make 3
  // joins, at places 2 to 4.
  f.joins = static_cast<int>(cur.cubes.size() - startCubes);
  for (size_t i = startCubes; i < cur.cubes.size(); ++i)
    if (HasChild(stage, cur.cubes[i].block, BlockKind::Ghost)) ++f.ghostJoins;
  // A key counts only if the piece holds it when the stage is cleared.
  if (f.cleared)
    for (const puzzle::JoinedCube& c : cur.cubes)
      if (HasChild(stage, c.block, BlockKind::Key)) f.keyCarried = true;
  return f;
}

// Works on distinct cells, so blocks that share a cell are counted once. The root cube is not
// among the blocks and is added by hand, both to the cells and to the layer range.
BoardFacts MeasureBoard(const puzzle::Stage& stage) {
  BoardFacts b;
  b.columns = stage.mapColumns;
  b.rows = stage.mapLines;
  b.lowestLayer = b.highestLayer = stage.root.y;
  std::unordered_set<Cell, CellHash> occupied{stage.root};
  for (const puzzle::StageBlock& block : stage.blocks) {
    b.lowestLayer = std::min(b.lowestLayer, block.cell.y);
    b.highestLayer = std::max(b.highestLayer, block.cell.y);
    occupied.insert(block.cell);
  }
  // An unordered set has no fixed order; sorting makes firstFloat name the same cell on each run.
  std::set<Cell> sorted(occupied.begin(), occupied.end());
  for (Cell c : sorted) {
    if (c.y == -1) ++b.floorCells;
    // Only the cell directly below matters: a cube at (2, 1, 3) floats unless (2, 0, 3) is held.
    // Floor cells on layer -1 need no support.
    if (c.y > -1 && !occupied.count({c.x, c.y - 1, c.z})) {
      if (b.floating == 0) b.firstFloat = CellText(c);
      ++b.floating;
    }
  }
  b.ghosts = stage.Count(BlockKind::Ghost);
  b.keys = stage.Count(BlockKind::Key);
  b.prohibited = stage.Count(BlockKind::Prohibition);
  return b;
}

// Parents are indexes into the block list, so dropping a block shifts those after it. With a
// prohibited block at 0, a union cube at 1 and its ghost at 2, the union cube becomes 0 and the
// ghost 1 with parent 0. A parent has to stand before its children, or its new number is not yet
// known when they are copied.
puzzle::Stage WithoutProhibited(const puzzle::Stage& stage) {
  puzzle::Stage out = stage;
  out.blocks.clear();
  std::vector<int> renumber(stage.blocks.size(), -1);
  for (size_t i = 0; i < stage.blocks.size(); ++i) {
    puzzle::StageBlock b = stage.blocks[i];
    if (b.kind == BlockKind::Prohibition) continue;
    if (b.parent >= 0) b.parent = renumber[static_cast<size_t>(b.parent)];
    renumber[i] = static_cast<int>(out.blocks.size());
    out.blocks.push_back(b);
  }
  return out;
}

StageReport AnalyseStageText(const std::string& text, const std::string& path, int number,
                             const ReportOptions& options) {
  StageReport r;
  r.name = path;
  r.number = number;
  puzzle::StageResult parsed = puzzle::ParseStage(text, path);
  if (!parsed) {
    r.error = parsed.error;
    // A rejected text leaves the remaining fields at their defaults, so readers of the report must
    // look at `error` first.
    return r;
  }
  r.stage = *parsed.stage;
  char digits[8];
  // Two digits at least: stage 5 is checked as "05".
  std::snprintf(digits, sizeof digits, "%02d", number);
  r.checkVerdict = CheckStageText(digits, text, path, options.solve).verdict;
  puzzle::Model model(r.stage);
  r.solved = puzzle::Solve(model, options.solve);
  r.lineIsStored = r.stage.solution.has_value();
  // The stored solution is preferred, even where it is longer than the solver's, so that the facts
  // describe the line the author wrote down.
  std::string line = r.stage.solution.value_or(r.solved.solution);
  r.explored = Explore(model, line, options.explore);
  r.line = ReplayLine(model, line);
  r.board = MeasureBoard(r.stage);
  // Union cubes on the board that are not part of the piece at the start.
  r.board.looseUnions =
      r.stage.Count(BlockKind::Union) - static_cast<int>(model.Start().cubes.size());
  // Solves the stage a second time without its prohibited cells, to see whether they cost moves.
  // With none present, or no solution found, the field keeps its default, which its readers tell
  // apart by testing for 0 or more.
  if (r.board.prohibited > 0) {
    puzzle::Stage open = WithoutProhibited(r.stage);
    puzzle::SolveResult s = puzzle::Solve(puzzle::Model(open), options.solve);
    if (s.status == puzzle::Solvability::Solvable) r.optimalWithoutProhibited = s.moves;
  }
  if (text.rfind("#", 0) == 0) {
    size_t end = text.find('\n');
    // The first line without its # and leading spaces: "# A par of 5" gives "A par of 5". A text
    // with no line break is taken whole.
    r.comment = text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    while (!r.comment.empty() && r.comment.front() == ' ') r.comment.erase(0, 1);
  }
  r.placeholder = text.find("PLACEHOLDER") != std::string::npos;
  return r;
}

// The first stage of each group of ten has a set tutorial; an empty string means that the number
// asks for none.
std::string TutorialFor(int number) {
  switch (number) {
    case 1:
      return "basics";
    case 11:
      return "union";
    case 21:
      return "ghost";
    case 31:
      return "keys";
    case 41:
      return "prohibited";
    default:
      return "";
  }
}

std::string IdeasUsed(const StageReport& r) {
  std::string out;
  auto add = [&](const char* word) { out += (out.empty() ? "" : "+") + std::string(word); };
  // Ghost joins are part of `joins`, so 3 joins of which 3 are ghosts name only "ghosts", while a
  // fourth plain one gives "joins+ghosts".
  if (r.line.joins > r.line.ghostJoins) add("joins");
  if (r.line.ghostJoins > 0) add("ghosts");
  if (r.line.keyCarried) add("keys");
  if (r.optimalWithoutProhibited >= 0 && r.solved.status == puzzle::Solvability::Solvable &&
      r.optimalWithoutProhibited < r.solved.moves)
    add("prohibited");
  return out.empty() ? "-" : out;
}

// Goes from general rules to those of the stage's place. A rejected stage yields that one entry,
// and an unsolvable one stops after the check verdict, since the later rules compare with the
// optimum.
std::vector<std::string> BrokenStageRules(const StageReport& r) {
  std::vector<std::string> broken;
  if (!r.error.empty()) return {"rejected"};
  const puzzle::Stage& s = r.stage;
  const bool solvable = r.solved.status == puzzle::Solvability::Solvable;
  const int optimal = solvable ? r.solved.moves : -1;
  if (r.checkVerdict != "ok") broken.push_back("check: " + r.checkVerdict);
  if (!solvable) return broken;
  if (!r.lineIsStored)
    broken.push_back("no stored solution");
  else if (!r.line.cleared || r.line.moves != optimal)
    broken.push_back("stored solution is not optimal");
  if (r.comment.empty()) broken.push_back("no comment on the first line");
  if (r.placeholder) broken.push_back("says PLACEHOLDER");
  if (r.board.columns > 9 || r.board.rows > 16) broken.push_back("larger than 9 x 16");
  if (r.board.lowestLayer < -1 || r.board.highestLayer > 3) broken.push_back("layer outside -1..3");
  if (r.line.overlaps > 0) broken.push_back("overlap " + r.line.firstOverlap);
  if (r.board.floating > 0) broken.push_back("floating block at " + r.board.firstFloat);
  if (r.line.restsOverHole > 0 && !Mentions(r.comment, "hole"))
    broken.push_back("rests over a hole unmentioned");
  if (optimal > 60) broken.push_back("more than 60 moves");
  if (!r.explored.complete) broken.push_back("exploration capped");

  const int n = r.number;
  // A number outside 1 to 50 has no world, so only the general rules apply to it.
  if (n < 1 || n > 50) return broken;
  // Ten stages to a world: 20 gives 19 / 10 + 1 = 2, and 21 gives 3.
  const int world = (n - 1) / 10 + 1;
  if (world == 1) {
    // The first world may be generous: an optimum of 5 allows a par of 5, 6 or 7, but 6 and 7 need
    // the word "par" in the comment. Later worlds need par and optimum to be equal.
    if (s.par < optimal || s.par > optimal + 2)
      broken.push_back("par not within optimum + 2");
    else if (s.par > optimal && !Mentions(r.comment, "par"))
      broken.push_back("par above optimum unmentioned");
  } else if (s.par != optimal) {
    broken.push_back("par differs from the optimum");
  }
  if (world >= 2 && r.line.joins == 0) broken.push_back("joins no union cube");
  if (world == 3 && r.line.ghostJoins == 0) broken.push_back("joins no ghost cube");
  if (world == 4 && (!s.needsKey || !r.line.keyCarried)) broken.push_back("needs no key");
  // Taking the prohibited cells away must make the stage shorter; an equal optimum, or none found,
  // breaks the rule.
  if (world == 5 && !(r.optimalWithoutProhibited >= 0 && r.optimalWithoutProhibited < optimal))
    broken.push_back("prohibited cells do not matter");
  if (n >= 11) {
    if (r.board.floorCells > 40) broken.push_back("more than 40 floor cells");
    // A capped exploration did not count dead ends or traps, so it is not blamed for having none.
    if (r.explored.complete && r.explored.deadEnds == 0) broken.push_back("no dead end");
    if (r.explored.complete && r.explored.traps == 0) broken.push_back("no trap beside the line");
  }
  std::string tutorial = TutorialFor(n);
  if (!tutorial.empty() && s.tutorial.value_or("") != tutorial)
    broken.push_back("tutorial is not \"" + tutorial + "\"");
  return broken;
}

std::vector<std::string> BrokenSetRules(const std::vector<StageReport>& reports) {
  std::vector<std::string> broken;
  // Indexed by world number; entry 0 stays empty.
  std::array<std::vector<int>, 6> moves;
  int numbered = 0, longOnes = 0;
  for (const StageReport& r : reports) {
    if (r.number < 1 || r.number > 50) continue;
    // Counted before the solvability test, so a rejected or unsolved stage still helps to make up
    // the 50 but adds no moves to its world.
    ++numbered;
    if (!r.error.empty() || r.solved.status != puzzle::Solvability::Solvable) continue;
    moves[static_cast<size_t>((r.number - 1) / 10 + 1)].push_back(r.solved.moves);
    if (r.solved.moves >= 35 && r.solved.moves <= 60) ++longOnes;
  }
  // The worlds' rise is judged on the whole set only.
  if (numbered != 50) return broken;
  constexpr std::array<double, 6> kLeast{0, 10, 16, 20, 24, 28};
  // Below any number of moves, so the first world with figures passes the test for a rise.
  double before = -1;
  for (size_t w = 1; w <= 5; ++w) {
    std::vector<int>& m = moves[w];
    // A world without solved stages is passed over and `before` is kept, so the next one is
    // compared with the last world that had figures.
    if (m.empty()) continue;
    std::sort(m.begin(), m.end());
    // With an even number of stages the middle two are averaged: 12, 14, 17 and 20 give 15.5.
    double median = m.size() % 2 ? m[m.size() / 2] : (m[m.size() / 2 - 1] + m[m.size() / 2]) / 2.0;
    char text[96];
    if (median < kLeast[w]) {
      std::snprintf(text, sizeof text, "world %zu: median %.1f below %.0f", w, median, kLeast[w]);
      broken.push_back(text);
    }
    if (median <= before) {
      std::snprintf(text, sizeof text, "world %zu: median %.1f not above the world before", w,
                    median);
      broken.push_back(text);
    }
    before = median;
  }
  if (longOnes < 5)
    broken.push_back("only " + std::to_string(longOnes) + " stages need 35 to 60 moves");
  return broken;
}

}  // namespace qt
