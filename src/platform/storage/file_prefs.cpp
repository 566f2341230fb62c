#include "platform/storage/file_prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/log.h"

namespace qt {
namespace {

constexpr std::string_view kHeader = "quarterturn-prefs 1\n";
constexpr std::string_view kHeaderName = "quarterturn-prefs ";
constexpr std::string_view kEnd = "end\n";
constexpr int kMaxCorruptCopies = 100;

std::string ErrnoText(int error) { return std::strerror(error); }

void Escape(std::string_view in, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += ch;
        }
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x20 || c == 0x7f) return false;  // the writer escapes every control byte
    if (c != '\\') {
      out += in[i];
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 'x': {
        if (i + 2 >= in.size()) return false;
        int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

bool ParseInt(std::string_view text, int32_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Only the writer's own spelling is accepted: no sign but '-', no leading zeros, no "-0".
  return ec == std::errc() && ptr == end && std::to_string(value) == text;
}

bool ReadAll(int fd, std::string& out, int& error) {
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool WriteAll(int fd, std::string_view data, int& error) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Creates the directory and its missing ancestors; false with errno kept on failure.
bool MakeDirectories(const std::string& path, int& error) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      error = errno;
      return false;
    }
  }
  return true;
}

}  // namespace

FilePrefs::FilePrefs() : FilePrefs(DefaultDirectory()) {}

FilePrefs::FilePrefs(std::string directory)
    : directory_(std::move(directory)), path_(directory_ + "/prefs") {
  Load();
}

FilePrefs::~FilePrefs() { EndFrame(); }

std::string FilePrefs::DefaultDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/quarterturn";
  std::string home;
  if (const char* env = std::getenv("HOME"); env && env[0]) {
    home = env;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  return home + "/.local/share/quarterturn";
}

std::string FilePrefs::Serialize(const std::map<std::string, Value, std::less<>>& values) {
  std::string out(kHeader);
  for (const auto& [key, value] : values) {
    if (auto* i = std::get_if<int32_t>(&value)) {
      out += "i\t";
      Escape(key, out);
      out += '\t';
      out += std::to_string(*i);
    } else {
      out += "s\t";
      Escape(key, out);
      out += '\t';
      Escape(std::get<std::string>(value), out);
    }
    out += '\n';
  }
  out += kEnd;
  return out;
}

bool FilePrefs::Parse(std::string_view text, std::map<std::string, Value, std::less<>>& values,
                      std::string& reason) {
  values.clear();
  if (text.substr(0, kHeader.size()) != kHeader) {
    reason =
        text.substr(0, kHeaderName.size()) == kHeaderName ? "unknown version" : "no header line";
    return false;
  }
  size_t pos = kHeader.size();
  int lineNumber = 1;
  std::string key, string;
  while (pos < text.size()) {
    ++lineNumber;
    size_t newline = text.find('\n', pos);
    if (newline == std::string_view::npos) {
      reason = "unfinished line " + std::to_string(lineNumber);
      return false;
    }
    std::string_view line = text.substr(pos, newline - pos);
    pos = newline + 1;
    if (line == "end") {
      if (pos != text.size()) {
        reason = "data after the end line";
        return false;
      }
      return true;
    }
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    bool wellFormed = tab1 == 1 && tab2 != std::string_view::npos &&
                      line.find('\t', tab2 + 1) == std::string_view::npos &&
                      Unescape(line.substr(2, tab2 - 2), key);
    std::string_view field = wellFormed ? line.substr(tab2 + 1) : std::string_view{};
    Value value;
    if (wellFormed && line[0] == 'i') {
      int32_t i = 0;
      wellFormed = ParseInt(field, i);
      value = i;
    } else if (wellFormed && line[0] == 's') {
      wellFormed = Unescape(field, string);
      value = string;
    } else {
      wellFormed = false;
    }
    if (!wellFormed) {
      reason = "bad entry on line " + std::to_string(lineNumber);
      return false;
    }
    if (!values.emplace(key, std::move(value)).second) {
      reason = "key repeated on line " + std::to_string(lineNumber);
      return false;
    }
  }
  reason = "no end line";
  return false;
}

void FilePrefs::Load() {
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return;  // nothing saved yet
  std::string text, reason;
  int error = 0;
  bool read = false;
  if (fd < 0) {
    error = errno;
  } else {
    read = ReadAll(fd, text, error);
    ::close(fd);
  }
  std::map<std::string, Value, std::less<>> values;
  if (!read) {
    reason = "unreadable: " + ErrnoText(error);
  } else if (Parse(text, values, reason)) {
    Replace(std::move(values));
    return;
  }
  std::string line = "FilePrefs: corrupt preference file " + path_ + " (" + reason + ")";
  corruptInPlace_ = true;
  if (MoveAside()) {
    line += ", moved aside; starting empty";
  } else {
    line += ", could not be moved aside (" + ErrnoText(errno) + "); starting empty";
  }
  LogError(line);
}

bool FilePrefs::MoveAside() {
  std::string base = path_ + ".corrupt";
  std::string target = base;
  for (int n = 1; n < kMaxCorruptCopies && Exists(target); ++n)
    target = base + "." + std::to_string(n);
  // A file that is gone meanwhile needs no protecting.
  if (::rename(path_.c_str(), target.c_str()) != 0 && errno != ENOENT) return false;
  corruptInPlace_ = false;
  return true;
}

bool FilePrefs::Persist() {
  std::string step;
  int error = 0;
  std::string temp = path_ + ".tmp";
  int fd = -1;
  bool ok = false;
  if (corruptInPlace_ && !MoveAside()) {
    error = errno;
    step = "moving the corrupt file aside";
  } else if (!MakeDirectories(directory_, error)) {
    step = "creating " + directory_;
  } else if ((fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) < 0) {
    error = errno;
    step = "creating " + temp;
  } else {
    if (!WriteAll(fd, Serialize(Entries()), error)) {
      step = "writing " + temp;
    } else if (::fsync(fd) != 0) {
      error = errno;
      step = "flushing " + temp;
    }
    if (::close(fd) != 0 && step.empty()) {
      error = errno;
      step = "closing " + temp;
    }
    if (step.empty() && ::rename(temp.c_str(), path_.c_str()) != 0) {
      error = errno;
      step = "renaming " + temp;
    }
    if (step.empty()) {
      ok = true;
    } else {
      ::unlink(temp.c_str());
    }
  }
  if (!ok) {
    // One line per run of failures: the store retries after every frame and would otherwise
    // repeat the same line sixty times a second.
    if (!failing_)
      LogError("FilePrefs: could not save preferences to " + path_ + ": " + step + ": " +
               ErrnoText(error));
    failing_ = true;
    return false;
  }
  failing_ = false;
  // Make the rename itself durable; the data is safe either way, so a failure is not reported.
  if (int dir = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace qt
