// Positions in a stage file's text. toml++ tells where a value begins; this finds where each
// character of a string value stands, which differs from offsets into the decoded value: TOML
// trims the newline after an opening """, decodes escapes and joins lines ending in a backslash.
#pragma once

#include <cstddef>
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

}  // namespace qt::puzzle
