#include "puzzle/text_screen.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qt::puzzle {
namespace {

std::string Hex(unsigned value, int digits) {
  const char* hex = "0123456789ABCDEF";
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = hex[value & 0xF];
  return out;
}

// Bytes of the UTF-8 sequence starting at `i`, or 0 where none starts: a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate or a value past U+10FFFF.
size_t SequenceLength(std::string_view s, size_t i) {
  auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  if (s.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3Fu);
  }
  if (length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) return 0;
  if (length == 4 && (value < 0x10000 || value > 0x10FFFF)) return 0;
  return length;
}

bool IsBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

class Screen {
 public:
  explicit Screen(std::string_view text) : text_(text) {}

  std::optional<TextFault> Run() {
    // toml++ skips a byte order mark without counting it as a column.
    const size_t start = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    at_ = start;
    if (!CheckEncoding()) return fault_;
    at_ = start;
    pos_ = {};
    bool expectKey = true;  // at a line's start outside any value, or after '{' or ',' in one
    while (!AtEnd()) {
      const char c = Peek();
      if (c == ' ' || c == '\t' || c == '\r') {
        Advance();
      } else if (c == '\n') {
        Advance();
        if (open_.empty()) expectKey = true;
      } else if (c == '#') {
        while (!AtEnd() && Peek() != '\n') Advance();
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        return Fail(pos_, "character " + CharHere() + " outside a string or comment");
      } else if (expectKey) {
        expectKey = false;
        if (!(open_.empty() && c == '[' ? Header() : Key())) return fault_;
      } else if (c == '"' || c == '\'') {
        String();
      } else if (c == '[' || c == '{') {
        open_.push_back(c);
        if (static_cast<int>(open_.size()) > kMaxValueNesting) {
          return Fail(pos_, "values nested more than " + std::to_string(kMaxValueNesting) +
                                " deep (arrays and inline tables)");
        }
        expectKey = c == '{';
        Advance();
      } else if (c == ']' || c == '}') {
        if (!open_.empty()) open_.pop_back();  // a bracket that does not match is the reader's
        Advance();
      } else if (c == ',') {
        expectKey = !open_.empty() && open_.back() == '{';
        Advance();
      } else {
        Advance();
      }
    }
    return fault_;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek(size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  // Columns count characters, as the reader counts them.
  void Advance() {
    const char c = text_[at_++];
    if (c == '\n') {
      ++pos_.line;
      pos_.column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++pos_.column;
    }
  }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') Advance();
  }
  std::string CharHere() const {
    return "'" + std::string(text_.substr(at_, SequenceLength(text_, at_))) + "'";
  }
  std::optional<TextFault> Fail(SourcePos pos, std::string what) {
    fault_ = TextFault{pos, std::move(what)};
    return fault_;
  }

  bool CheckEncoding() {
    while (!AtEnd()) {
      size_t length = SequenceLength(text_, at_);
      if (length == 0) {
        Fail(pos_,
             "byte 0x" + Hex(static_cast<unsigned char>(text_[at_]), 2) + " is not UTF-8 text");
        return false;
      }
      for (size_t k = 0; k < length; ++k) Advance();
    }
    return true;
  }

  // A string, to its closing quote; one that a line end or the text's end cuts short is left
  // for the reader to reject.
  void String() {
    const char quote = Peek();
    const bool basic = quote == '"';
    const bool multiLine = Peek(1) == quote && Peek(2) == quote;
    const size_t quotes = multiLine ? 3 : 1;
    for (size_t k = 0; k < quotes; ++k) Advance();
    while (!AtEnd()) {
      const char c = Peek();
      if (basic && c == '\\') {
        Advance();
        if (!AtEnd() && Peek() != '\n') Advance();
      } else if (c == quote && (!multiLine || (Peek(1) == quote && Peek(2) == quote))) {
        // A multi-line string may end in up to two more quotes that belong to its text.
        size_t run = 0;
        while (Peek(run) == quote) ++run;
        for (size_t k = 0; k < (multiLine ? std::min<size_t>(run, 5) : 1); ++k) Advance();
        return;
      } else if (c == '\n' && !multiLine) {
        return;
      } else {
        Advance();
      }
    }
  }

  // A key, dotted or not, up to whatever follows it.
  bool Key() {
    const SourcePos start = pos_;
    int parts = 0;
    while (true) {
      SkipBlanks();
      const char c = Peek();
      if (c == '"' || c == '\'') {
        String();
      } else if (IsBareKeyChar(c)) {
        while (IsBareKeyChar(Peek())) Advance();
      } else {
        break;  // not a key: the reader says what is wrong, unless it is not ASCII
      }
      if (++parts > kMaxKeyParts) {
        Fail(start, "key of more than " + std::to_string(kMaxKeyParts) + " dotted parts");
        return false;
      }
      SkipBlanks();
      if (Peek() != '.') break;
      Advance();
    }
    if (static_cast<unsigned char>(Peek()) >= 0x80) {
      Fail(pos_, "character " + CharHere() + " outside a string or comment");
      return false;
    }
    return true;
  }

  // "[key]" or "[[key]]": the reader needs the key to start right after the brackets.
  bool Header() {
    Advance();
    if (Peek() == '[') Advance();
    SkipBlanks();
    const char c = Peek();
    if (!AtEnd() && c != ']' && c != '"' && c != '\'' && !IsBareKeyChar(c)) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        Fail(pos_, "character " + CharHere() + " outside a string or comment");
      } else {
        Fail(pos_, "table header without a key after its '['");
      }
      return false;
    }
    return Key();
  }

  std::string_view text_;
  size_t at_ = 0;
  SourcePos pos_;
  std::vector<char> open_;  // the brackets and braces of the value being read
  std::optional<TextFault> fault_;
};

}  // namespace

std::optional<TextFault> ScreenStageText(std::string_view text) { return Screen(text).Run(); }

}  // namespace qt::puzzle
