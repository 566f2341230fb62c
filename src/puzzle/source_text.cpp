/*
 * Maps between byte offsets, line and column positions and the bytes of decoded TOML strings, and
 * escapes control characters for messages. SourceText indexes where the lines begin; Offset uses
 * that index to reach a position, and StringPositions starts a Cursor there and re-reads the
 * literal, noting one position per decoded byte. PositionOf goes the other way, walking a Cursor
 * from the start of the text up to an offset. Cursor and SourceText hold views, so the text has to
 * outlive them.
 */
#include "puzzle/source_text.h"

#include <string_view>

namespace qt::puzzle {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t Utf8Length(unsigned long codePoint) {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  if (codePoint < 0x10000) return 3;
  return 4;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Walks the text byte by byte, keeping the line and column of the current byte.
class Cursor {
 public:
  // `offset` must not exceed the text's size, or substr in LooksAt throws, and `pos` must describe
  // that same byte, because Advance only counts on from it.
  Cursor(std::string_view text, size_t offset, SourcePos pos)
      : text_(text), offset_(offset), pos_(pos) {}

  bool AtEnd() const { return offset_ >= text_.size(); }
  size_t Offset() const { return offset_; }
  SourcePos Pos() const { return pos_; }
  // Gives '\0' past the end, so lookahead loops stop there without bounds checks of their own.
  char Peek(size_t ahead = 0) const {
    return offset_ + ahead < text_.size() ? text_[offset_ + ahead] : '\0';
  }
  bool LooksAt(std::string_view s) const { return text_.substr(offset_).starts_with(s); }

  void Advance(size_t count = 1) {
    for (size_t i = 0; i < count && !AtEnd(); ++i) {
      char c = text_[offset_++];
      if (c == '\n') {
        ++pos_.line;
        pos_.column = 1;
      } else if (!IsContinuationByte(c)) {
        // Only a character's first byte moves the column, so on its continuation bytes Pos()
        // already names the next column.
        ++pos_.column;
      }
    }
  }

 private:
  std::string_view text_;
  size_t offset_;
  SourcePos pos_;
};

}  // namespace

SourceText::SourceText(std::string_view text) : text_(text) {
  lineStarts_.push_back(0);
  for (size_t i = 0; i < text.size(); ++i) {
    // "a\nb" gives starts 0 and 2. A final newline adds a start equal to the text's size, an empty
    // last line.
    if (text[i] == '\n') lineStarts_.push_back(i + 1);
  }
}

size_t SourceText::Offset(SourcePos pos) const {
  if (pos.line < 1 || static_cast<size_t>(pos.line) > lineStarts_.size() || pos.column < 1) {
    return std::string_view::npos;
  }
  size_t offset = lineStarts_[pos.line - 1];
  // toml++ does not count a byte order mark as a column.
  if (pos.line == 1 && text_.starts_with("\xEF\xBB\xBF")) offset += 3;
  // Each step skips one whole character. The column just past a line's last character is still
  // valid: on "ab", column 3 gives offset 2 and column 4 gives npos.
  for (int column = 1; column < pos.column; ++column) {
    if (offset >= text_.size() || text_[offset] == '\n') return std::string_view::npos;
    ++offset;
    while (offset < text_.size() && IsContinuationByte(text_[offset])) ++offset;
  }
  return offset;
}

std::vector<SourcePos> SourceText::StringPositions(SourcePos start, size_t decodedSize) const {
  size_t offset = Offset(start);
  if (offset == std::string_view::npos) return {};
  Cursor cursor(text_, offset, start);

  bool basic = false;
  bool multiLine = false;
  if (cursor.LooksAt("\"\"\"") || cursor.LooksAt("'''")) {
    basic = cursor.Peek() == '"';
    multiLine = true;
    cursor.Advance(3);
    if (cursor.LooksAt("\n")) {
      cursor.Advance(1);
    } else if (cursor.LooksAt("\r\n")) {
      cursor.Advance(2);
    }
  } else if (cursor.Peek() == '"' || cursor.Peek() == '\'') {
    basic = cursor.Peek() == '"';
    cursor.Advance(1);
  } else {
    return {};
  }

  std::vector<SourcePos> positions;
  positions.reserve(decodedSize);
  // The loop is bounded by the decoded size, not by the closing quote; the size check at the end
  // catches a literal that gave too few or too many entries.
  while (positions.size() < decodedSize && !cursor.AtEnd()) {
    SourcePos here = cursor.Pos();
    if (basic && cursor.Peek() == '\\') {
      size_t ahead = 1;
      while (cursor.Peek(ahead) == ' ' || cursor.Peek(ahead) == '\t') ++ahead;
      char after = cursor.Peek(ahead);
      if (multiLine && (after == '\n' || (after == '\r' && cursor.Peek(ahead + 1) == '\n'))) {
        // A line-ending backslash swallows all whitespace and newlines that follow it.
        cursor.Advance(ahead);
        while (!cursor.AtEnd() && (cursor.Peek() == ' ' || cursor.Peek() == '\t' ||
                                   cursor.Peek() == '\r' || cursor.Peek() == '\n')) {
          cursor.Advance();
        }
        continue;
      }
      char escape = cursor.Peek(1);
      if (escape == 'u' || escape == 'U') {
        size_t digits = escape == 'u' ? 4 : 8;
        unsigned long codePoint = 0;
        for (size_t d = 0; d < digits; ++d) {
          char h = cursor.Peek(2 + d);
          if (!IsHexDigit(h)) return {};
          // Setting bit 0x20 lowers the letter, so 'B' becomes 'b' and counts as 11.
          codePoint = codePoint * 16 +
                      static_cast<unsigned long>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        positions.insert(positions.end(), Utf8Length(codePoint), here);
        cursor.Advance(2 + digits);
      } else {
        positions.push_back(here);
        cursor.Advance(2);
      }
      continue;
    }
    // toml++ hands a CRLF inside a multi-line string over as one newline.
    if (multiLine && cursor.LooksAt("\r\n")) {
      positions.push_back(here);
      cursor.Advance(2);
      continue;
    }
    // The rest of a multi-byte character belongs where the character begins.
    bool continues = IsContinuationByte(cursor.Peek()) && !positions.empty();
    // The cursor has already counted the lead byte, so `here` would be one column too far.
    positions.push_back(continues ? positions.back() : here);
    cursor.Advance();
  }
  if (positions.size() != decodedSize) return {};
  return positions;
}

std::string Printable(std::string_view text) {
  const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    unsigned code = byte;
    size_t width = 1;
    // U+0080 to U+009F are two bytes, C2 80 to C2 9F.
    if (byte == 0xC2 && i + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        code = next;
        width = 2;
      }
    }
    if (code == '\n') {
      out += "\\n";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code < 0x20 || code == 0x7F || width == 2) {
      out += "\\u00";
      out += hex[code >> 4];
      out += hex[code & 0xF];
    } else {
      out += text[i];
    }
    i += width - 1;
  }
  return out;
}

SourcePos PositionOf(std::string_view text, size_t offset) {
  Cursor cursor(text, 0, SourcePos{});
  if (text.starts_with("\xEF\xBB\xBF") && offset >= 3) cursor = Cursor(text, 3, SourcePos{});
  while (cursor.Offset() < offset && !cursor.AtEnd()) cursor.Advance();
  return cursor.Pos();
}

}  // namespace qt::puzzle
