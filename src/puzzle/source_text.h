// Positions in a stage file's text. toml++ tells where a value begins; this finds where each
// character of a string value stands, which differs from offsets into the decoded value: TOML
// trims the newline after an opening """, decodes escapes and joins lines ending in a backslash.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qt::puzzle {

// 1-based, columns counted in code points (as toml++ counts them).
struct SourcePos {
  int line = 1;
  int column = 1;
};

class SourceText {
 public:
  explicit SourceText(std::string_view text);

  // Byte offset of a position, or npos when the position lies outside the text.
  size_t Offset(SourcePos pos) const;

  // The position of every byte of the decoded string value whose opening quote stands at
  // `start`, `decodedSize` entries. Bytes that come from one escape share its backslash's
  // position. Empty when the text at `start` does not decode to that many bytes.
  std::vector<SourcePos> StringPositions(SourcePos start, size_t decodedSize) const;

 private:
  std::string_view text_;
  std::vector<size_t> lineStarts_;
};

// `text` as a one-line message shows it: control characters (a line break, ESC, BEL, and the
// C1 range) as escapes, "\n", "\t", "\r" or "\u001B"; everything else as it is.
std::string Printable(std::string_view text);

// Where the byte at `offset` stands in `text` (which holds at least `offset` bytes).
SourcePos PositionOf(std::string_view text, size_t offset);

}  // namespace qt::puzzle
