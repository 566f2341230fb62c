/*
 * Checks how stage text becomes a Stage: the order and cells of its blocks, its settings and their
 * limits, and the place and wording of errors. Most tests hand text to ParseStage under the
 * made-up path "t.stage"; those about fixtures go through LoadStageFile, so their errors begin
 * with the fixture's path. Tests that expect success often use ParseOk, while rejection tests walk
 * a table of cases and compare the error text. Error places are line:column, both counted from 1,
 * whereas map cells count from 0 with z growing from the last map line upwards.
 */
#include "puzzle/stage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qt::puzzle {

// Readable failures; internal linkage keeps them private to this file while ADL still finds them.
static void PrintTo(const Cell& c, std::ostream* os) {
  *os << "(" << c.x << ", " << c.y << ", " << c.z << ")";
}
// The kind prints as its number in BlockKind, so a failure message has to be matched against the
// order of that enum. The parent is an index into the stage's block list.
static void PrintTo(const StageBlock& b, std::ostream* os) {
  *os << "{kind " << static_cast<int>(b.kind) << " at ";
  PrintTo(b.cell, os);
  *os << " parent " << b.parent << "}";
}

namespace {

using K = BlockKind;

// The literals join at compile time, so QT_FIXTURES_DIR has to be defined as a quoted string.
std::string Fixture(const std::string& name) { return QT_FIXTURES_DIR "/stages/" + name; }

// A failed parse is recorded with EXPECT rather than ASSERT, because ASSERT returns without a
// value and so cannot stand in a function that returns a Stage. The caller then goes on with a
// default Stage, so further failures after the first one may only follow from it.
Stage ParseOk(std::string_view text) {
  StageResult result = ParseStage(text, "t.stage");
  EXPECT_TRUE(result) << result.error;
  return result ? *result.stage : Stage{};
}

TEST(StageFile, ExampleStageParsesToItsBoard) {
  StageResult result = LoadStageFile(Fixture("example.stage"));
  ASSERT_TRUE(result) << result.error;
  const Stage& stage = *result.stage;

  // The comparison is of whole vectors, so order counts as much as content: the floor layer first,
  // then the layer of the goal and the loose cube, each from the far line to the near one and from
  // left to right.
  std::vector<StageBlock> expected;
  // Floor (y = -1): the first map line is the farthest forward, z = 3.
  for (int z = 3; z >= 0; --z) {
    // The two far rows begin at x = 2 and hold 3 blocks each, the two near rows hold 5 each: 16
    // floor blocks in all.
    for (int x = z >= 2 ? 2 : 0; x < 5; ++x) expected.push_back({{x, -1, z}, K::Block});
  }
  expected.push_back({{3, 0, 3}, K::Goal});
  expected.push_back({{2, 0, 1}, K::Union});
  EXPECT_EQ(stage.blocks, expected);

  EXPECT_EQ(stage.root, (Cell{0, 0, 0}));
  EXPECT_EQ(stage.goalDoor, (Cell{3, 0, 3}));
  EXPECT_EQ(stage.par, 6);
  EXPECT_FALSE(stage.needsKey);
  EXPECT_DOUBLE_EQ(stage.moveSpeed, 0.5);
  EXPECT_EQ(stage.tutorial, "basics");
  EXPECT_EQ(stage.solution, "FRRF");
  EXPECT_EQ(stage.mapLines, 4);
  EXPECT_EQ(stage.mapColumns, 5);
  EXPECT_EQ(stage.path, Fixture("example.stage"));
}

// Layers come in file order (not sorted by y), each union cube with a ghost or key is followed by
// its child, and the goal door is the first goal in that order, not the lowest or farthest one.
TEST(StageFile, RegistryOrderAndCoordinates) {
  Stage stage = ParseOk(R"(par = 3
[[layer]]
y = 1
map = """
g.
Gk
"""
[[layer]]
y = 0
map = """
GX
HP
"""
[[layer]]
y = -1
map = """
u#
#.
"""
)");
  // The third value is the parent's index in this same list. The 'g' gives entries 0 and 1, the
  // 'G' entry 2, and the 'k' entries 3 and 4, so the key names 3. With two lines per map, the
  // first line is z = 1 and the second z = 0. 'P' adds no entry; it only sets the root.
  std::vector<StageBlock> expected = {
      {{0, 1, 1}, K::Union},       {{0, 1, 1}, K::Ghost, 0}, {{0, 1, 0}, K::Goal},
      {{1, 1, 0}, K::Union},       {{1, 1, 0}, K::Key, 3},   {{0, 0, 1}, K::Goal},
      {{1, 0, 1}, K::Prohibition}, {{0, 0, 0}, K::keyhole},  {{0, -1, 1}, K::Union},
      {{1, -1, 1}, K::Block},      {{0, -1, 0}, K::Block},
  };
  EXPECT_EQ(stage.blocks, expected);
  EXPECT_EQ(stage.root, (Cell{1, 0, 0}));
  // The goal at (0, 0, 1) is both lower and farther, yet the one in the layer written first wins.
  EXPECT_EQ(stage.goalDoor, (Cell{0, 1, 0}));
  // The cubes that carry the ghost and the key count as union cubes too, next to the plain 'u'.
  EXPECT_EQ(stage.Count(K::Union), 3);
  EXPECT_EQ(stage.Count(K::Goal), 2);
}

// Only the one newline that ends the string is dropped; every other empty line is a row.
TEST(StageFile, MapLinesAndTrailingNewline) {
  struct Case {
    const char* map;  // the whole value, quotes included
    int lines;
    Cell root;
    int columns;
  };
  // TOML itself drops a newline right after the opening quotes, and the stage reader drops one at
  // the end. So in the third case "P\n#\n\n" keeps an empty third row, which lifts 'P' to z = 2,
  // and in the fourth the empty row lies in front of 'P', which stays at z = 0. A row of nothing
  // but spaces still counts as a line, though it adds no columns.
  const Case cases[] = {
      {"\"\"\"\nP\n#\n\"\"\"", 2, {0, 0, 1}, 1},
      {"\"\"\"\nP\n#\"\"\"", 2, {0, 0, 1}, 1},
      {"\"\"\"\nP\n#\n\n\"\"\"", 3, {0, 0, 2}, 1},
      {"\"\"\"\n\nP\n\"\"\"", 2, {0, 0, 0}, 1},
      {"\"\"\"..P\n\"\"\"", 1, {2, 0, 0}, 3},
      {"\"\"\"\n.P  \n  \n\"\"\"", 2, {1, 0, 1}, 2},
      // Trailing spaces do not count towards the 64 columns.
      {"\"P###############################################################   \"", 1, {0, 0, 0}, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    Stage stage = ParseOk(std::string("par = 1\n[[layer]]\ny = 0\nmap = ") + c.map + "\n");
    EXPECT_EQ(stage.mapLines, c.lines);
    EXPECT_EQ(stage.root, c.root);
    EXPECT_EQ(stage.mapColumns, c.columns);
  }
}

// Both maps come to two lines, the first without a final newline and the second, a one-line string
// with escapes, with one. If the final newline counted as a row, the line counts would differ and
// the stage would be rejected.
TEST(StageFile, MapsOfEqualLinesWithAndWithoutFinalNewline) {
  Stage stage = ParseOk(
      "par = 1\n[[layer]]\ny = 0\nmap = \"\"\"\nP\n.\"\"\"\n"
      "[[layer]]\ny = -1\nmap = \"#\\n#\\n\"\n");
  EXPECT_EQ(stage.mapLines, 2);
  EXPECT_EQ(stage.blocks,
            (std::vector<StageBlock>{{{0, -1, 1}, K::Block}, {{0, -1, 0}, K::Block}}));
}

TEST(StageFile, SettingsDefaultsAndLimits) {
  Stage plain = ParseOk("par = 0\n[[layer]]\ny = 0\nmap = \"P\"\n");
  EXPECT_EQ(plain.par, 0);
  EXPECT_FALSE(plain.needsKey);
  EXPECT_DOUBLE_EQ(plain.moveSpeed, 0.5);
  EXPECT_FALSE(plain.tutorial);
  EXPECT_FALSE(plain.solution);

  // Takes the upper limits of par and move_speed and both ends of the layer range, all inclusive.
  // The speed is written as a TOML integer, which has to be accepted and turned into a double.
  Stage edges = ParseOk(
      "par = 999\nneeds_key = true\nmove_speed = 5\nsolution = \"\"\n"
      "[[layer]]\ny = 0\nmap = \"P\"\n[[layer]]\ny = -8\nmap = \"#\"\n"
      "[[layer]]\ny = 8\nmap = \"#\"\n");
  EXPECT_EQ(edges.par, 999);
  EXPECT_TRUE(edges.needsKey);
  EXPECT_DOUBLE_EQ(edges.moveSpeed, 5.0);
  EXPECT_EQ(edges.solution, "");
  // The lower limit is compared exactly: the stage text and the C++ literal spell the same
  // decimal, so both should give the same double.
  EXPECT_EQ(ParseOk("par = 1\nmove_speed = 0.05\n[[layer]]\ny = 0\nmap = \"P\"\n").moveSpeed, 0.05);
}

// What the checker rejects later still parses: a key stage without key or keyhole, no goal,
// an overlay the game may not have, a solution that may not clear.
TEST(StageFile, StagesThatOnlyTheCheckerRejectsStillParse) {
  // The solution has only valid letters, which is all that parsing asks of it.
  Stage stage = ParseOk(
      "par = 2\nneeds_key = true\ntutorial = \"no such overlay\"\nsolution = \"BBBB\"\n"
      "[[layer]]\ny = 0\nmap = \"P\"\n");
  EXPECT_FALSE(stage.HasGoal());
  EXPECT_EQ(stage.Count(K::Key), 0);
  EXPECT_EQ(stage.Count(K::keyhole), 0);
  EXPECT_EQ(stage.tutorial, "no such overlay");
}

// A map character's position is where it stands in the file, whatever form its string takes.
TEST(StageFile, MapCharacterPositionsFollowTheFile) {
  struct Case {
    const char* name;
    std::string text;
    const char* where;
  };
  const std::string head = "par = 1\n[[layer]]\ny = 0\n";
  const Case cases[] = {
      {"first newline trimmed", head + "map = \"\"\"\nP.\n.Q\n\"\"\"\n", "t.stage:6:2:"},
      {"map starts after the quotes", head + "map = \"\"\"P.Q\n\"\"\"\n", "t.stage:4:12:"},
      {"literal string", head + "map = '''\nP\nQ'''\n", "t.stage:6:1:"},
      {"newline escape", head + "map = \"P\\n.Q\"\n", "t.stage:4:12:"},
      {"unicode escape", head + "map = \"P.\\u0051\"\n", "t.stage:4:10:"},
      {"line-ending backslash", head + "map = \"\"\"\\\n  P.\\\n  Q\"\"\"\n", "t.stage:6:3:"},
      {"CRLF lines", "par = 1\r\n[[layer]]\r\ny = 0\r\nmap = \"\"\"\r\nP\r\n.Q\r\n\"\"\"\r\n",
       "t.stage:6:2:"},
      {"inline table after a byte order mark",
       "\xEF\xBB\xBFlayer = [{y = 0, map = \"P.Q\"}]\npar = 1\n", "t.stage:1:27:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageResult result = ParseStage(c.text, "t.stage");
    // Stops the whole test, so the cases after one that wrongly parses are not run.
    ASSERT_FALSE(result);
    // Only the place is compared here. The colon that ends it keeps column 12 from matching a
    // longer number such as 123.
    EXPECT_TRUE(result.error.starts_with(c.where)) << result.error;
  }
}

TEST(StageFile, RejectedFilesNameTheRuleAndPlace) {
  struct Case {
    const char* file;
    const char* message;  // after "path:"
  };
  // Whole messages are compared, so rewording one in the parser means changing it here as well. A
  // range error points at the value, a missing key at the table that lacks it, and a line that is
  // too wide at column 65, the first one past the limit.
  const Case cases[] = {
      {"bad_toml_syntax.stage",
       "2:6: Error while parsing key-value pair: expected value, saw '\\n'"},
      {"bad_unknown_key.stage", "2:1: unknown top-level key 'pars'"},
      {"bad_missing_par.stage", "1:1: missing 'par' (the par move count)"},
      {"bad_par_range.stage", "2:7: par must be an integer from 0 to 999"},
      {"bad_needs_key_type.stage", "3:13: needs_key must be true or false"},
      {"bad_move_speed_range.stage", "3:14: move_speed must be a number of seconds from 0.05 to 5"},
      {"bad_tutorial_type.stage", "3:12: tutorial must be a string"},
      {"bad_solution_letter.stage",
       "3:15: solution holds 'x'; only the swipe letters F, B, L and R"},
      {"bad_no_layers.stage", "1:1: no [[layer]] tables"},
      {"bad_layer_table.stage", "3:1: layer must be an array of tables ([[layer]])"},
      {"bad_layer_key.stage",
       "5:1: unknown key 'z' in [[layer]]; a layer holds only 'y' and 'map'"},
      {"bad_layer_missing_map.stage", "6:1: [[layer]] without 'map'"},
      {"bad_layer_y_range.stage", "7:5: layer y must be an integer from -8 to 8"},
      {"bad_duplicate_y.stage", "7:5: layer y = 0 appears twice (first on line 4)"},
      {"bad_line_counts.stage",
       "10:7: map has 2 lines but the first map (line 5) has 1; every map needs the same number "
       "of lines"},
      {"bad_wide_map.stage", "6:65: map line is longer than 64 columns"},
      {"bad_tall_map.stage", "70:1: map has more than 64 lines"},
      {"bad_tab.stage", "6:3: tab in map; use '.' or a space for an empty cell"},
      {"bad_unknown_char.stage", "7:3: unknown map character 'Q'"},
      {"bad_p_layer.stage", "6:2: 'P' stands only in layer 0, not in layer 1"},
      {"bad_two_p.stage", "7:3: second 'P' (the first is at 6:1); a stage has exactly one"},
      {"bad_no_p.stage", "8:7: no 'P' in layer 0 (the piece's root cube)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    StageResult result = LoadStageFile(Fixture(c.file));
    EXPECT_FALSE(result.stage);
    EXPECT_EQ(result.error, Fixture(c.file) + ":" + c.message);
  }
}

TEST(StageFile, FilesThatCannotBeLoaded) {
  std::string missing = Fixture("no_such_file.stage");
  // With no text to point into, this error has the path but no line or column.
  EXPECT_EQ(LoadStageFile(missing).error, missing + ": cannot open file");

  std::string large = "par = 1\n[[layer]]\ny = 0\nmap = \"P\"\n";
  // Pads with empty lines, which TOML ignores, to exactly the limit; that size is still accepted,
  // and one more byte is not.
  large.resize(kMaxStageFileBytes, '\n');
  EXPECT_TRUE(ParseStage(large, "big.stage"));
  large += "\n";
  StageResult tooLarge = ParseStage(large, "big.stage");
  EXPECT_FALSE(tooLarge.stage);
  // Where the first byte past the limit stands: on the line after the 4 lines of the stage and
  // the newlines that fill the file up to the limit.
  const size_t header = std::string_view("par = 1\n[[layer]]\ny = 0\nmap = \"P\"\n").size();
  const std::string line = std::to_string(4 + (kMaxStageFileBytes - header) + 1);
  EXPECT_EQ(tooLarge.error, "big.stage:" + line + ":1: file is larger than 1 MiB");
}

std::string Repeat(std::string_view s, size_t times) {
  std::string out;
  out.reserve(s.size() * times);
  for (size_t i = 0; i < times; ++i) out += s;
  return out;
}

// Inputs that crashed, hung or tripped the TOML reader, and text that it cannot take: each is
// rejected before the reader sees it, with a place in the file, in one printable line.
TEST(StageFile, TextTheReaderCannotTakeIsRejectedFirst) {
  // Completes the stage in the cases about unknown keys, so that the odd key is what the parser
  // has to complain about.
  const std::string layer = "[[layer]]\ny = 0\nmap = \"P\"\n";
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // after "t.stage:"
  };
  // Nesting errors point at the ninth opening bracket: after "x = " the arrays begin at column 5,
  // so the ninth is at 13, and with 5 characters per inline table the ninth is at 5 + 8 * 5 = 45.
  // Errors about dotted keys point at the key's first character. Columns count characters, not
  // bytes. Expected texts in raw strings hold a literal backslash, since control characters must
  // come out escaped. When adding cases, note that a C++ hex escape swallows any hex digits that
  // follow it.
  const Case cases[] = {
      {"a key dotted 240,000 times", "a" + Repeat(".a", 240000) + " = 1\n",
       "1:1: key of more than 8 dotted parts"},
      {"a header dotted 200,000 times", "[a" + Repeat(".a", 200000) + "]\n",
       "1:2: key of more than 8 dotted parts"},
      {"nine parts, quoted and spaced", "par = 1\n[ a . \"b\" . 'c'.d.e.f.g.h.i ]\n",
       "2:3: key of more than 8 dotted parts"},
      {"a dotted key in an inline table", "par = 1\nx = {a.b.c.d.e.f.g.h.i = 1}\n",
       "2:6: key of more than 8 dotted parts"},
      {"arrays nested 100,000 deep", "x = " + Repeat("[", 100000) + Repeat("]", 100000),
       "1:13: values nested more than 8 deep (arrays and inline tables)"},
      {"inline tables nested 9 deep", "x = " + Repeat("{a = ", 9) + "1" + Repeat("}", 9),
       "1:45: values nested more than 8 deep (arrays and inline tables)"},
      {"a header cut by its line's end", "[\n", "1:2: table header without a key after its '['"},
      {"an array-of-tables header cut short", "[[ # x\n",
       "1:4: table header without a key after its '['"},
      {"a non-ASCII bare key", "\xC3\xA9 = 1\n",
       "1:1: character '\xC3\xA9' outside a string or comment"},
      {"a non-ASCII key part after a dot", "par = 1\na.\xC3\xA9 = 1\n",
       "2:3: character '\xC3\xA9' outside a string or comment"},
      {"a non-ASCII value", "par = \xE2\x91\xA0\n",
       "1:7: character '\xE2\x91\xA0' outside a string or comment"},
      {"a lone continuation byte", "par = 1 # \x80\n", "1:11: byte 0x80 is not UTF-8 text"},
      {"an overlong slash", "tutorial = \"\xC0\xAF\"\n", "1:13: byte 0xC0 is not UTF-8 text"},
      {"a surrogate", "tutorial = \"\xED\xA0\x80\"\n", "1:13: byte 0xED is not UTF-8 text"},
      {"a sequence cut by the end", "par = 1\n#\xE2\x91", "2:2: byte 0xE2 is not UTF-8 text"},
      {"a newline in the reader's message", "par = in\n",
       R"(1:9: Error while parsing floating-point: expected 'inf', saw 'in\n')"},
      {"ESC and BEL in a quoted key", "par = 1\n\"a\\u001B\\u0007\" = 2\n" + layer,
       R"(2:1: unknown top-level key 'a\u001B\u0007')"},
      {"a C1 control in a quoted key", "par = 1\n\"\xC2\x85\" = 2\n" + layer,
       R"(2:1: unknown top-level key '\u0085')"},
      {"a C1 control in a map", "par = 1\n[[layer]]\ny = 0\nmap = \"P\xC2\x9B\"\n",
       R"(4:9: unknown map character '\u009B')"},
      {"no layer with y = 0", "par = 1\n[[layer]]\ny = 1\nmap = \"#\"\n",
       "1:1: no layer with y = 0 holding 'P' (the piece's root cube)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageResult result = ParseStage(c.text, "t.stage");
    EXPECT_FALSE(result.stage);
    EXPECT_EQ(result.error, std::string("t.stage:") + c.message);
  }
}

// Strings and comments may hold any character, and brackets or dots in them count for nothing;
// a byte order mark is not a column.
TEST(StageFile, NonAsciiInStringsAndCommentsIsText) {
  // The dotted name in the string has nine parts and the bracket runs are longer than 8, so either
  // would be rejected if it stood outside a string or comment. The escaped quote checks that the
  // scan does not take it for the string's end, which would expose the brackets after it.
  StageResult result = ParseStage(
      "\xEF\xBB\xBF# \xC3\xA9tage \xE2\x91\xA0\npar = 1\n"
      "tutorial = \"caf\xC3\xA9 [a.b.c.d.e.f.g.h.i] \\\" [[[[[[[[[\"\n"
      "[[layer]] # [[[[[[[[[\ny = 0\nmap = '''\nP\n'''\n",
      "t.stage");
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.stage->tutorial, "caf\xC3\xA9 [a.b.c.d.e.f.g.h.i] \" [[[[[[[[[");
  // The mark is three bytes long, yet the character after it is still reported at column 1.
  StageResult late = ParseStage("\xEF\xBB\xBF\xC3\xA9 = 1\n", "t.stage");
  EXPECT_EQ(late.error, "t.stage:1:1: character '\xC3\xA9' outside a string or comment");
}

// What the game can hold: two full 64 x 64 layers of blocks; the block past them is rejected
// where it stands.
TEST(StageFile, BlockCountIsBounded) {
  // Builds two layers of 64 rows that differ from a full board only in the last row, which is the
  // nearest one of layer 0. The caller must pass 64 columns there to keep the counts below right.
  auto stage = [](const std::string& lastRow) {
    const std::string row = Repeat("u", 64) + "\n";
    return "par = 1\n[[layer]]\ny = -1\nmap = \"\"\"\n" + Repeat(row, 64) +
           "\"\"\"\n[[layer]]\ny = 0\nmap = \"\"\"\n" + Repeat(row, 63) + lastRow + "\n\"\"\"\n";
  };
  // 'P' is no block, so the 'g', which is two, makes up for it: 4096 in the first layer, 63 * 64 =
  // 4032 in the next, then 62 + 2 = 64, together 8192.
  StageResult most = ParseStage(stage("P" + Repeat("u", 62) + "g"), "t.stage");
  ASSERT_TRUE(most) << most.error;
  EXPECT_EQ(most.stage->blocks.size(), kMaxStageBlocks);
  StageResult over = ParseStage(stage("P" + Repeat("u", 61) + "gg"), "t.stage");
  EXPECT_EQ(over.error, "t.stage:136:64: more than 8192 blocks (a 'g' or a 'k' is two)");
}

}  // namespace
}  // namespace qt::puzzle
