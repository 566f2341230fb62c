/*
 * Matches a command's words against declared options and writes the results straight into the
 * caller's variables. Each declaring method stores an Option whose parse closure holds a reference
 * to its output, so those variables must outlive the call to Read. Read looks for a help request
 * first, then hands each word or flag value to its closure and stops at the first refusal. Outputs
 * set before a refusal keep their new values.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qt {

// The end check refuses trailing characters: "12x" parses as 12 but stops early. `out` may already
// be written by then, which is why callers parse into a local. A number too large for long long
// fails through the error code.
bool ReadWhole(std::string_view text, long long& out) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first == last || *first == '+') return false;
  auto [end, error] = std::from_chars(first, last, out);
  return error == std::errc() && end == last;
}

bool ReadReal(std::string_view text, double& out) {
  // strtod also takes leading blanks, hexadecimal, "inf" and "nan": only plain decimals here.
  if (text.empty()) return false;
  // This filters characters, not grammar: "1-2" passes here and is refused below, where strtod
  // stops after the 1.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+'))
      return false;
  if (text.front() == '+' || text.front() == 'e' || text.front() == 'E') return false;
  // strtod needs a terminating zero, which a string_view does not promise.
  std::string copy(text);
  char* end = nullptr;
  out = std::strtod(copy.c_str(), &end);
  // The finiteness test refuses overflow such as "1e999".
  return end == copy.c_str() + copy.size() && std::isfinite(out);
}

std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // Plain char may be signed, and a negative value would print as more than two hex digits. The
    // backslash is escaped too, so a typed \x0a cannot be mistaken for an escaped newline.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\') {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    }
  }
  return out + "'";
}

namespace {

std::string RangeText(const std::string& what, long long min, long long max) {
  return "takes " + what + " from " + std::to_string(min) + " to " + std::to_string(max);
}

std::string RealText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

CommandLine::CommandLine(std::string command, std::string summary)
    : command_(std::move(command)), summary_(std::move(summary)) {}

CommandLine& CommandLine::Argument(const char* name, std::string& out, const char* help) {
  arguments_.push_back({"", name, help,
                        [&out](const std::string& v) {
                          out = v;
                          return std::string();
                        },
                        true});
  return *this;
}

// Arguments are filled by position, so optional ones belong after the required ones; declared
// earlier, they would take the first word.
CommandLine& CommandLine::OptionalArgument(const char* name, std::string& out, const char* help) {
  Argument(name, out, help);
  arguments_.back().required = false;
  return *this;
}

// The empty value name tells Read not to consume the next word. Nothing here sets false, so the
// caller must initialise `out`.
CommandLine& CommandLine::Switch(const char* flag, bool& out, const char* help) {
  flags_.push_back({flag, "", help, [&out](const std::string&) {
                      out = true;
                      return std::string();
                    }});
  return *this;
}

CommandLine& CommandLine::Text(const char* flag, const char* value, std::string& out,
                               const char* help) {
  return Value(
      flag, value,
      [&out](const std::string& v) {
        out = v;
        return std::string();
      },
      help);
}

// The bounds are captured by value because the closure runs after this method has returned. A
// refused number leaves `out` as it was.
CommandLine& CommandLine::Whole(const char* flag, const char* value, long long& out, long long min,
                                long long max, const char* help) {
  return Value(
      flag, value,
      [&out, min, max](const std::string& v) {
        long long n = 0;
        if (!ReadWhole(v, n) || n < min || n > max) return RangeText("a whole number", min, max);
        out = n;
        return std::string();
      },
      help);
}

CommandLine& CommandLine::Whole(const char* flag, const char* value, int& out, int min, int max,
                                const char* help) {
  return Value(
      flag, value,
      [&out, min, max](const std::string& v) {
        long long n = 0;
        // The range is tested before narrowing, so 3000000000 is refused instead of wrapping into
        // an int.
        if (!ReadWhole(v, n) || n < min || n > max) return RangeText("a whole number", min, max);
        out = static_cast<int>(n);
        return std::string();
      },
      help);
}

CommandLine& CommandLine::Real(const char* flag, const char* value, double& out, double min,
                               double max, const char* help) {
  return Value(
      flag, value,
      [&out, min, max](const std::string& v) {
        double x = 0;
        if (!ReadReal(v, x) || x < min || x > max)
          return "takes a number from " + RealText(min) + " to " + RealText(max);
        out = x;
        return std::string();
      },
      help);
}

CommandLine& CommandLine::Value(const char* flag, const char* value, Parse parse,
                                const char* help) {
  flags_.push_back({flag, value, help, std::move(parse)});
  return *this;
}

// Only an exact match counts, so "--stage=5" is not found as "--stage". If a flag is declared
// twice, the first declaration wins.
const CommandLine::Option* CommandLine::FindFlag(std::string_view flag) const {
  for (const Option& o : flags_)
    if (o.flag == flag) return &o;
  return nullptr;
}

bool CommandLine::Read(int argc, char** argv, int& status) const {
  // A separate pass lets help win wherever it stands, even after a bad flag, and before any output
  // is written.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(Usage().c_str(), stdout);
      status = 0;
      return false;
    }
  }
  size_t nextArgument = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" counts as an argument, while "-5" on its own is looked up as a flag.
    if (arg.size() > 1 && arg[0] == '-') {
      const Option* option = FindFlag(arg);
      if (!option) {
        status = Fail("unknown flag " + Quoted(arg));
        return false;
      }
      std::string value;
      if (!option->value.empty()) {
        if (i + 1 >= argc) {
          status = Fail(arg + " needs a value: " + arg + " " + option->value);
          return false;
        }
        // The next word is taken whatever it looks like, so a negative number such as -3 can be a
        // value.
        value = argv[++i];
      }
      if (std::string why = option->parse(value); !why.empty()) {
        status = Fail(arg + " " + why + ", not " + Quoted(value));
        return false;
      }
      continue;
    }
    if (nextArgument >= arguments_.size()) {
      status = Fail("unexpected argument " + Quoted(arg));
      return false;
    }
    // The result can be dropped because argument closures only store the word and return an empty
    // string.
    arguments_[nextArgument++].parse(arg);
  }
  for (size_t i = nextArgument; i < arguments_.size(); ++i)
    if (arguments_[i].required) {
      status = Fail("missing " + arguments_[i].value);
      return false;
    }
  status = 0;
  return true;
}

int CommandLine::Fail(const std::string& message) const {
  std::fprintf(stderr, "quarterturn %s: %s (see quarterturn %s --help)\n", command_.c_str(),
               message.c_str(), command_.c_str());
  return 2;
}

std::string CommandLine::Usage() const {
  std::string line = "usage: quarterturn " + command_;
  // Brackets mark what may be left out. Flags are always bracketed, since Read never requires one.
  for (const Option& a : arguments_) line += a.required ? " " + a.value : " [" + a.value + "]";
  for (const Option& f : flags_)
    line += " [" + f.flag + (f.value.empty() ? "" : " " + f.value) + "]";
  std::string text = line + "\n" + summary_ + "\n";
  auto row = [&text](std::string left, const std::string& help) {
    left = "  " + left;
    // Help texts start at column 24: "  --stage N" is 11 characters and gets 13 spaces. A longer
    // left side gets two spaces instead, so the texts never touch.
    if (left.size() < 24)
      left.resize(24, ' ');
    else
      left += "  ";
    text += left + help + "\n";
  };
  for (const Option& a : arguments_) row(a.value, a.help);
  for (const Option& f : flags_) row(f.flag + (f.value.empty() ? "" : " " + f.value), f.help);
  row("--help", "prints this and exits");
  return text;
}

}  // namespace qt
