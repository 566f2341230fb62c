// A first pass over a stage file's text, before the TOML reader sees it. The reader nests a
// table per part of a dotted key and walks and frees those tables recursively, so a key of
// thousands of parts overflows the stack; it takes its input to be UTF-8 without checking; a
// non-ASCII character where a key may start reaches code in its Unicode tables that is not safe
// for every input; and a table header whose key does not start right after its bracket stops a
// debug build on an assertion. The screen rejects all of these, with the place in the file, and
// lets everything else through for the reader to judge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "puzzle/source_text.h"

namespace qt::puzzle {

// Parts of one dotted key or table header; a stage file needs one.
inline constexpr int kMaxKeyParts = 8;
// Arrays and inline tables inside one another; a stage file needs one.
inline constexpr int kMaxValueNesting = 8;

struct TextFault {
  SourcePos pos;
  std::string what;
};

// The first thing in `text` that the reader must not be given, or nothing.
std::optional<TextFault> ScreenStageText(std::string_view text);

}  // namespace qt::puzzle
