/*
 * Turns a stage file into a Stage or into a single error message that starts with the path.
 * LoadStageFile reads the bytes and hands them to ParseStage, which runs a StageParser over them:
 * size check, text screening, toml++ parse, then one reader per top-level key in file order. The
 * readers fill the shared stage_, and the first one that fails writes error_ and ends the run.
 * Rules about the whole file, such as a missing par or root cube, are tested only after the keys
 * have been read.
 */
#include "puzzle/stage.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include <toml++/toml.h>

#include "puzzle/source_text.h"
#include "puzzle/text_screen.h"

namespace qt::puzzle {
namespace {

// The error messages below spell these limits out as text ("more than 64 lines", "from 0 to 999"),
// so a changed constant needs its message changed too.
constexpr int kMaxMapLines = 64;
constexpr int kMaxMapColumns = 64;
constexpr int kMinLayerY = -8;
constexpr int kMaxLayerY = 8;
constexpr int64_t kMaxPar = 999;
constexpr double kMinMoveSpeed = 0.05;
constexpr double kMaxMoveSpeed = 5.0;

// Every message names a line and a column; the reader gives 0 where it knows neither.
SourcePos PosOf(const toml::source_region& region) {
  return {std::max(1, static_cast<int>(region.begin.line)),
          std::max(1, static_cast<int>(region.begin.column))};
}

// Text from the file, quoted, with what would not print escaped.
std::string Quoted(std::string_view s) { return "'" + Printable(s) + "'"; }

// The character at `i` as a message shows it: itself when it prints, else its code.
std::string DescribeChar(std::string_view s, size_t i) {
  auto byte = static_cast<unsigned char>(s[i]);
  if (byte >= 0x80) {
    // Collects the continuation bytes too, so that the message quotes a whole character and not a
    // fragment of UTF-8.
    size_t end = i + 1;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    return Quoted(s.substr(i, end - i));  // escaped if it is a control character
  }
  // A tab is shown as U+0009, without quotes.
  if (byte < 0x20 || byte == 0x7F) {
    const char* hex = "0123456789ABCDEF";
    return std::string("U+00") + hex[byte >> 4] + hex[byte & 0xF];
  }
  return Quoted(s.substr(i, 1));
}

// A table's entries in the order they stand in the file (toml++ keeps them sorted by key).
std::vector<std::pair<const toml::key*, const toml::node*>> InFileOrder(const toml::table& t) {
  // The pointers refer to the table's own entries, so the result is usable only while `t` lives.
  // Going in file order makes the first error reported the one that stands first in the file.
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  for (const auto& [key, node] : t) entries.emplace_back(&key, &node);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const auto& pa = a.first->source().begin;
    const auto& pb = b.first->source().begin;
    return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
  });
  return entries;
}

// Good for one Run: Result moves the stage or the error out. An empty error_ is what marks
// success, so each failure path has to set it before returning. The parser keeps views of `text`,
// which must outlive it, but copies `path`.
class StageParser {
 public:
  StageParser(std::string_view text, std::string_view path) : text_(text), source_(text) {
    stage_.path = std::string(path);
  }

  StageResult Run() {
    // Comes first so that an oversized text is neither screened nor parsed. The position reported
    // is that of the first byte beyond the limit.
    if (text_.size() > kMaxStageFileBytes) {
      return Fail(PositionOf(text_, kMaxStageFileBytes), "file is larger than 1 MiB");
    }
    // When both the screening and toml++ would object to a text, the screening's message is the
    // one reported.
    if (std::optional<TextFault> fault = ScreenStageText(text_)) {
      return Fail(fault->pos, fault->what);
    }
    // Testing the result as a bool relies on toml++ being built without exceptions, where a syntax
    // error comes back inside the object. `root` refers into `parsed`, which therefore has to stay
    // alive through the key loop.
    toml::parse_result parsed = toml::parse(text_, std::string_view(stage_.path));
    if (!parsed) {
      const toml::parse_error& e = parsed.error();
      return Fail(PosOf(e.source()), Printable(e.description()));
    }
    const toml::table& root = parsed.table();

    bool hasPar = false;
    bool hasLayers = false;
    for (const auto& [key, node] : InFileOrder(root)) {
      std::string_view name = key->str();
      bool ok = true;
      if (name == "par") {
        hasPar = true;
        ok = ReadPar(*node);
      } else if (name == "needs_key") {
        ok = ReadNeedsKey(*node);
      } else if (name == "move_speed") {
        ok = ReadMoveSpeed(*node);
      } else if (name == "tutorial") {
        ok = ReadTutorial(*node);
      } else if (name == "solution") {
        ok = ReadSolution(*node);
      } else if (name == "layer") {
        hasLayers = true;
        ok = ReadLayers(*node);
      } else {
        // Refusing unknown names turns a misspelt key into an error instead of a setting that is
        // silently ignored.
        return Fail(PosOf(key->source()), "unknown top-level key " + Quoted(name));
      }
      // The reader that returned false has already set error_, so Result delivers the error and
      // drops the half-filled stage.
      if (!ok) return Result();
    }
    // Rules about the whole file are reported at its start.
    if (!hasPar) return Fail({}, "missing 'par' (the par move count)");
    if (!hasLayers) return Fail({}, "no [[layer]] tables");
    // ReadMap accepts 'P' only in layer 0, so the message points at that layer's map if there was
    // one and at 1:1 otherwise.
    if (!foundRoot_) {
      if (layerZeroMap_) return Fail(*layerZeroMap_, "no 'P' in layer 0 (the piece's root cube)");
      return Fail({}, "no layer with y = 0 holding 'P' (the piece's root cube)");
    }
    return Result();
  }

 private:
  // A byte range in the decoded map string, without its newline. The same indices work in the
  // vector that PositionsOf returns.
  struct Line {
    size_t start = 0;
    size_t length = 0;
  };

  // --- messages -------------------------------------------------------------------------------

  void SetError(SourcePos pos, std::string_view what) {
    error_ = stage_.path + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": ";
    error_ += what;
  }
  StageResult Fail(SourcePos pos, std::string_view what) {
    SetError(pos, what);
    return Result();
  }
  // Returns false so that a reader can report and leave in one statement; Fail does the same for
  // Run.
  bool Reject(SourcePos pos, std::string_view what) {
    SetError(pos, what);
    return false;
  }
  StageResult Result() {
    StageResult result;
    if (error_.empty()) {
      result.stage = std::move(stage_);
    } else {
      result.error = std::move(error_);
    }
    return result;
  }

  // Where each byte of a string value stands; the value's start if the text cannot be walked.
  std::vector<SourcePos> PositionsOf(const toml::value<std::string>& value) const {
    // The result has exactly one entry per byte of the value, in the fallback too, so callers may
    // index it with any valid offset into the string.
    std::vector<SourcePos> positions =
        source_.StringPositions(PosOf(value.source()), value->size());
    if (positions.empty()) positions.assign(value->size(), PosOf(value.source()));
    return positions;
  }

  // --- settings -------------------------------------------------------------------------------

  bool ReadPar(const toml::node& node) {
    const auto* value = node.as_integer();
    // as_integer gives null for other types, so `par = 3.0` is refused. The range is tested on the
    // 64-bit value, before the cast to int could cut it.
    if (!value || value->get() < 0 || value->get() > kMaxPar) {
      return Reject(PosOf(node.source()), "par must be an integer from 0 to 999");
    }
    stage_.par = static_cast<int>(value->get());
    return true;
  }

  bool ReadNeedsKey(const toml::node& node) {
    const auto* value = node.as_boolean();
    if (!value) return Reject(PosOf(node.source()), "needs_key must be true or false");
    stage_.needsKey = value->get();
    return true;
  }

  bool ReadMoveSpeed(const toml::node& node) {
    // TOML keeps integers and floats apart, so both are tried: `move_speed = 1` is an integer node
    // and `move_speed = 0.5` a float one. A node of another type leaves `seconds` empty.
    std::optional<double> seconds;
    if (const auto* f = node.as_floating_point()) seconds = f->get();
    if (const auto* i = node.as_integer()) seconds = static_cast<double>(i->get());
    // Written so that NaN fails too.
    if (!seconds || !(*seconds >= kMinMoveSpeed && *seconds <= kMaxMoveSpeed)) {
      return Reject(PosOf(node.source()), "move_speed must be a number of seconds from 0.05 to 5");
    }
    stage_.moveSpeed = *seconds;
    return true;
  }

  bool ReadTutorial(const toml::node& node) {
    const auto* value = node.as_string();
    if (!value) return Reject(PosOf(node.source()), "tutorial must be a string");
    stage_.tutorial = value->get();
    return true;
  }

  bool ReadSolution(const toml::node& node) {
    const auto* value = node.as_string();
    if (!value) return Reject(PosOf(node.source()), "solution must be a string");
    const std::string& letters = value->get();
    // Checks the letters only, not whether they solve the stage. An empty string passes. For "FBx"
    // `bad` is 2, and the error points at the x itself rather than at the opening quote.
    size_t bad = letters.find_first_not_of("FBLR");
    if (bad != std::string::npos) {
      return Reject(PositionsOf(*value)[bad], "solution holds " + DescribeChar(letters, bad) +
                                                  "; only the swipe letters F, B, L and R");
    }
    stage_.solution = letters;
    return true;
  }

  // --- layers ---------------------------------------------------------------------------------

  bool ReadLayers(const toml::node& node) {
    const auto* layers = node.as_array();
    // is_array_of_tables guarantees that as_table below does not return null for an element.
    if (!layers || !layers->is_array_of_tables()) {
      return Reject(PosOf(node.source()), "layer must be an array of tables ([[layer]])");
    }
    for (const toml::node& element : *layers) {
      if (!ReadLayer(*element.as_table())) return false;
    }
    return true;
  }

  // The two keys may stand in either order. The map's type is checked on sight, but its contents
  // are read only after the loop, because ReadMap needs y.
  bool ReadLayer(const toml::table& layer) {
    const toml::node* yNode = nullptr;
    const toml::value<std::string>* map = nullptr;
    for (const auto& [key, node] : InFileOrder(layer)) {
      if (key->str() == "y") {
        yNode = node;
        if (!ReadLayerY(*node)) return false;
      } else if (key->str() == "map") {
        map = node->as_string();
        if (!map) return Reject(PosOf(node->source()), "map must be a string");
      } else {
        return Reject(PosOf(key->source()), "unknown key " + Quoted(key->str()) +
                                                " in [[layer]]; a layer holds only 'y' and 'map'");
      }
    }
    if (!yNode) return Reject(PosOf(layer.source()), "[[layer]] without 'y'");
    if (!map) return Reject(PosOf(layer.source()), "[[layer]] without 'map'");
    // ReadLayerY has accepted this node, so as_integer is not null and the value fits an int.
    return ReadMap(*map, static_cast<int>(yNode->as_integer()->get()));
  }

  bool ReadLayerY(const toml::node& node) {
    const auto* value = node.as_integer();
    if (!value || value->get() < kMinLayerY || value->get() > kMaxLayerY) {
      return Reject(PosOf(node.source()), "layer y must be an integer from -8 to 8");
    }
    int y = static_cast<int>(value->get());
    // Layers may come in any order and leave gaps, but not repeat. With only 17 possible values, a
    // linear search is enough.
    for (const auto& [seenY, seenLine] : layerYs_) {
      if (seenY == y) {
        return Reject(PosOf(node.source()), "layer y = " + std::to_string(y) +
                                                " appears twice (first on line " +
                                                std::to_string(seenLine) + ")");
      }
    }
    layerYs_.emplace_back(y, PosOf(node.source()).line);
    return true;
  }

  // Lines of a map: one newline at the very end ends the last line instead of starting one.
  static std::vector<Line> SplitLines(std::string_view map) {
    std::vector<Line> lines;
    size_t start = 0;
    // "a\nb\n" gives two lines, and "a\n\n" gives "a" and an empty one. An empty map gives none.
    // Each start lies inside the map, even for an empty line, whose start is its newline.
    while (start < map.size()) {
      size_t end = map.find('\n', start);
      if (end == std::string_view::npos) end = map.size();
      lines.push_back({start, end - start});
      start = end + 1;
    }
    return lines;
  }

  // Reads one layer's drawing into blocks: the column becomes x, the layer's y is passed in, and
  // the row counted from the bottom becomes z.
  bool ReadMap(const toml::value<std::string>& value, int y) {
    const std::string& map = value.get();
    SourcePos mapPos = PosOf(value.source());
    std::vector<SourcePos> positions = PositionsOf(value);
    std::vector<Line> lines = SplitLines(map);
    if (y == 0) layerZeroMap_ = mapPos;

    int lineCount = static_cast<int>(lines.size());
    if (lineCount > kMaxMapLines) {
      // Index 64 is the 65th line, the first one too many.
      return Reject(positions[lines[kMaxMapLines].start], "map has more than 64 lines");
    }
    // The first map in file order sets the line count for the others. Testing firstMap_ rather
    // than a count of 0 keeps this right when that first map is empty.
    if (!firstMap_) {
      firstMap_ = mapPos;
      stage_.mapLines = lineCount;
    } else if (lineCount != stage_.mapLines) {
      return Reject(
          mapPos, "map has " + std::to_string(lineCount) + " lines but the first map (line " +
                      std::to_string(firstMap_->line) + ") has " + std::to_string(stage_.mapLines) +
                      "; every map needs the same number of lines");
    }

    for (int row = 0; row < lineCount; ++row) {
      std::string_view text = std::string_view(map).substr(lines[row].start, lines[row].length);
      // Trailing spaces are cut, so they count neither towards the 64 columns nor towards
      // mapColumns: "#  P  " has 4 used columns. A trailing tab is not cut and is refused below.
      size_t used = text.find_last_not_of(' ');
      used = used == std::string_view::npos ? 0 : used + 1;
      // The top line is farthest in z: of five lines, the first gets z = 4 and the last z = 0.
      // Equal line counts make a given row mean the same z in every layer.
      int z = lineCount - 1 - row;
      // Counts bytes, which equals characters in any accepted map because the switch refuses
      // everything outside its ASCII set.
      for (size_t column = 0; column < used; ++column) {
        SourcePos pos = positions[lines[row].start + column];
        char c = text[column];
        if (c == '\t') return Reject(pos, "tab in map; use '.' or a space for an empty cell");
        if (column >= static_cast<size_t>(kMaxMapColumns)) {
          return Reject(pos, "map line is longer than 64 columns");
        }
        Cell cell{static_cast<int>(column), y, z};
        switch (c) {
          case '.':
          case ' ':
            break;
          case '#':
            AddBlock(cell, BlockKind::Block);
            break;
          case 'u':
            AddBlock(cell, BlockKind::Union);
            break;
          case 'g':
            // The inner call runs first, so the Union is stored before the block that names it as
            // parent. With 5 blocks stored, the Union gets index 5 and the Ghost index 6 with
            // parent 5. 'k' works the same way.
            AddBlock(cell, BlockKind::Ghost, AddBlock(cell, BlockKind::Union));
            break;
          case 'k':
            AddBlock(cell, BlockKind::Key, AddBlock(cell, BlockKind::Union));
            break;
          case 'G':
            AddBlock(cell, BlockKind::Goal);
            // Further 'G' cells still add Goal blocks, but goalDoor stays at the first one read,
            // which depends on the order of layers in the file.
            if (!stage_.goalDoor) stage_.goalDoor = cell;
            break;
          case 'H':
            AddBlock(cell, BlockKind::keyhole);
            break;
          case 'X':
            AddBlock(cell, BlockKind::Prohibition);
            break;
          case 'P':
            // 'P' adds no block; it only sets the root cell, which must be unique across the
            // stage.
            if (y != 0) {
              return Reject(pos, "'P' stands only in layer 0, not in layer " + std::to_string(y));
            }
            if (foundRoot_) {
              return Reject(pos, "second 'P' (the first is at " + std::to_string(rootPos_.line) +
                                     ":" + std::to_string(rootPos_.column) +
                                     "); a stage has exactly one");
            }
            foundRoot_ = true;
            rootPos_ = pos;
            stage_.root = cell;
            break;
          default:
            return Reject(pos, "unknown map character " + DescribeChar(text, column));
        }
        // Tested after adding, so the error names the character that went over the limit. The list
        // can exceed it by two blocks at most before parsing stops.
        if (stage_.blocks.size() > kMaxStageBlocks) {
          return Reject(pos, "more than " + std::to_string(kMaxStageBlocks) +
                                 " blocks (a 'g' or a 'k' is two)");
        }
      }
      // The widest row over all layers read so far, so maps may differ in width though not in line
      // count.
      stage_.mapColumns = std::max(stage_.mapColumns, static_cast<int>(used));
    }
    return true;
  }

  // Returns the new block's index for use as a parent; -1 means no parent. Indices stay valid
  // while the vector grows, where pointers would not, but they rely on the blocks keeping their
  // order.
  int AddBlock(Cell cell, BlockKind kind, int parent = -1) {
    stage_.blocks.push_back({cell, kind, parent});
    return static_cast<int>(stage_.blocks.size()) - 1;
  }

  std::string_view text_;
  SourceText source_;
  Stage stage_;
  std::string error_;

  std::vector<std::pair<int, int>> layerYs_;  // y and the line it stands on
  // Unset until a map has been read; later maps name its line when their line counts differ.
  std::optional<SourcePos> firstMap_;
  std::optional<SourcePos> layerZeroMap_;
  bool foundRoot_ = false;
  // Meaningful only once foundRoot_ is true.
  SourcePos rootPos_;
};

}  // namespace

// A 'g' or 'k' cell counts twice over the kinds: once as Union and once as Ghost or Key.
int Stage::Count(BlockKind kind) const {
  return static_cast<int>(std::count_if(blocks.begin(), blocks.end(),
                                        [kind](const StageBlock& b) { return b.kind == kind; }));
}

StageResult ParseStage(std::string_view text, std::string_view path) {
  return StageParser(text, path).Run();
}

StageResult LoadStageFile(const std::string& path) {
  StageResult result;
  // Binary mode keeps CRLF pairs and byte counts as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.error = path + ": cannot open file";
    return result;
  }
  // One byte past the limit is enough to tell that a file is too large.
  std::string text(kMaxStageFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eof and fail on the stream, which is the normal case here,
  // so only bad() counts as a read error.
  if (in.bad()) {
    result.error = path + ": cannot read file";
    return result;
  }
  // Cuts the zero filler after the bytes actually read. An oversized file keeps its one extra
  // byte, which makes Run refuse it.
  text.resize(static_cast<size_t>(in.gcount()));
  return ParseStage(text, path);
}

}  // namespace qt::puzzle
