#include "platform/storage/file_prefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace qt {
namespace {

constexpr std::string_view kHeader = "quarterturn-prefs 1\n";
constexpr std::string_view kHeaderName = "quarterturn-prefs ";
constexpr std::string_view kEnd = "end\n";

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

// Reads at most `limit` + 1 bytes, so that a larger file shows as such without being read.
bool ReadBounded(int fd, size_t limit, std::string& out, int& error) {
  char buffer[8192];
  while (out.size() <= limit) {
    const size_t want = std::min(sizeof buffer, limit + 1 - out.size());
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

bool WriteAll(const FilePrefs::Io& io, int fd, std::string_view data, int& error) {
  while (!data.empty()) {
    ssize_t n = io.write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) {
      error = ENOSPC;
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

// One entry line; false for anything the writer could not have written.
bool ParseEntry(std::string_view line, std::string& key, PrefStore::Value& value) {
  size_t tab1 = line.find('\t');
  size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
  if (tab1 != 1 || tab2 == std::string_view::npos ||
      line.find('\t', tab2 + 1) != std::string_view::npos ||
      !Unescape(line.substr(2, tab2 - 2), key))
    return false;
  std::string_view field = line.substr(tab2 + 1);
  if (line[0] == 'i') {
    int32_t i = 0;
    if (!ParseInt(field, i)) return false;
    value = i;
    return true;
  }
  if (line[0] == 's') {
    std::string text;
    if (!Unescape(field, text)) return false;
    value = std::move(text);
    return true;
  }
  return false;
}

// The time stamp of a kept copy: UTC, so that names sort in the order they were made.
std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Holds the advisory lock that makes read, merge and write one step among the program's
// copies. Without the lock file (a read-only folder) the write goes on unlocked: it will fail
// there anyway, and a store must never wait forever on another process.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // A writer holds the lock for one read and one write; two seconds is far beyond that.
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      ::usleep(10000);
    }
    timedOut_ = true;
  }
  ~WriteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool Held() const { return held_; }
  bool TimedOut() const { return timedOut_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  bool timedOut_ = false;
};

std::string Describe(size_t entries) {
  return std::to_string(entries) + (entries == 1 ? " entry" : " entries");
}

}  // namespace

FilePrefs::Io FilePrefs::Io::System() {
  Io io;
  io.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
  io.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); };
  io.fsync = [](int fd) { return ::fsync(fd); };
  io.rename = [](const char* from, const char* to) { return ::rename(from, to); };
  return io;
}

FilePrefs::FilePrefs() : FilePrefs(DefaultDirectory()) {}

FilePrefs::FilePrefs(std::string directory, Io io)
    : directory_(std::move(directory)), path_(directory_ + "/prefs"), io_(std::move(io)) {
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

std::string FilePrefs::Serialize(const EntryMap& values) {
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

bool FilePrefs::Parse(std::string_view text, EntryMap& values, std::string& reason) {
  values.clear();
  reason.clear();
  auto damage = [&](std::string what) {
    if (reason.empty()) reason = std::move(what);
  };
  size_t pos = 0;
  if (text.substr(0, kHeader.size()) == kHeader) {
    pos = kHeader.size();
  } else if (text.substr(0, kHeaderName.size()) == kHeaderName) {
    // A newer program's file: its lines may mean something else, so none is taken.
    reason = "unknown version";
    return false;
  } else {
    damage("no header line");  // the lines after a damaged first line may still be whole
  }
  int lineNumber = pos == 0 ? 0 : 1;
  bool ended = false;
  std::string key;
  while (pos < text.size()) {
    ++lineNumber;
    size_t newline = text.find('\n', pos);
    if (newline == std::string_view::npos) {
      // A line cut short may still look whole ("12" cut to "1"), so it is never taken.
      damage("unfinished line " + std::to_string(lineNumber));
      break;
    }
    std::string_view line = text.substr(pos, newline - pos);
    pos = newline + 1;
    if (ended) damage("data after the end line");
    if (line == "end") {
      ended = true;
      continue;
    }
    Value value;
    if (!ParseEntry(line, key, value)) {
      damage("bad entry on line " + std::to_string(lineNumber));
      continue;
    }
    if (!values.emplace(key, std::move(value)).second)
      damage("key repeated on line " + std::to_string(lineNumber));
  }
  if (!ended) damage("no end line");
  return reason.empty();
}

FilePrefs::Stored FilePrefs::ReadStored() const {
  Stored stored;
  // Not blocking: a FIFO in the file's place must not hang the start.
  int fd = io_.open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return stored;  // nothing saved yet
    const int error = errno;
    if (error == ELOOP || error == ENXIO || error == EISDIR) {
      stored.found = Found::NotAFile;
      stored.reason = "not a regular file";
    } else {
      stored.found = Found::Unreadable;
      stored.reason = ErrnoText(error);
    }
    return stored;
  }
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    stored.found = Found::Unreadable;
    stored.reason = ErrnoText(errno);
  } else if (!S_ISREG(st.st_mode)) {
    stored.found = Found::NotAFile;
    stored.reason = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
  } else if (!ReadBounded(fd, kMaxFileBytes, stored.text, error)) {
    stored.found = Found::Unreadable;
    stored.reason = ErrnoText(error);
  } else if (stored.text.size() > kMaxFileBytes) {
    // Far more than any store writes: what precedes the limit may still be a whole save with
    // something appended, so its complete lines are read; the file is moved aside whole.
    stored.found = Found::TooLarge;
    std::string_view head(stored.text.data(), stored.text.rfind('\n', kMaxFileBytes - 1) + 1);
    std::string ignored;
    Parse(head, stored.values, ignored);
    stored.reason = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
  } else if (Parse(stored.text, stored.values, stored.reason)) {
    stored.found = Found::Intact;
  } else {
    stored.found = Found::Damaged;
  }
  ::close(fd);
  if (stored.found != Found::Damaged) std::string().swap(stored.text);
  if (stored.found == Found::NotAFile) stored.values.clear();
  return stored;
}

void FilePrefs::Load() {
  Stored stored = ReadStored();
  switch (stored.found) {
    case Found::Nothing:
      return;
    case Found::Intact:
      Replace(std::move(stored.values));
      return;
    case Found::Unreadable:
      LogError("FilePrefs: cannot read the preference file " + path_ + " (" + stored.reason +
               "); it is left as it is, and nothing is saved over it while it cannot be read");
      failing_ = true;  // the writes it refuses are this same fault
      return;
    case Found::Damaged:
    case Found::NotAFile:
    case Found::TooLarge:
      break;
  }
  // Take what is intact, then write it in place of the damage; Persist keeps the damaged
  // file aside first and reports both.
  Replace(std::move(stored.values));
  Persist();
}

void FilePrefs::Refresh() {
  Stored stored = ReadStored();
  // Only a whole file is taken in: damage may have eaten entries this store still holds.
  if (stored.found == Found::Intact) TakeIn(stored.values);
}

bool FilePrefs::KeepAside(const Stored& stored, std::string& keptAs, std::string& error) {
  const std::string base = path_ + ".damaged-" + TimeStamp() + "-";
  // One past the newest copy of this second, so that names keep sorting in order of making
  // after the oldest have been pruned.
  auto name = [&](int n) {
    std::string digits = std::to_string(n);
    return base + std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits;
  };
  int next = 0;
  for (int n = 999; n >= 0; --n)
    if (Exists(name(n))) {
      next = std::min(n + 1, 999);
      break;
    }
  const std::string target = name(next);
  if (stored.found != Found::Damaged) {
    // Not ours to read (a folder, a device, a FIFO, a huge file): moved whole.
    if (io_.rename(path_.c_str(), target.c_str()) != 0 && errno != ENOENT) {
      error = ErrnoText(errno);
      return false;
    }
  } else {
    int fd = io_.open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int code = 0;
    bool ok = fd >= 0;
    if (!ok) code = errno;
    if (ok && !WriteAll(io_, fd, stored.text, code)) ok = false;
    if (ok && io_.fsync(fd) != 0) {
      code = errno;
      ok = false;
    }
    if (fd >= 0 && ::close(fd) != 0 && ok) {
      code = errno;
      ok = false;
    }
    if (!ok) {
      if (fd >= 0) ::unlink(target.c_str());
      error = ErrnoText(code);
      return false;
    }
  }
  keptAs = target;
  if (stored.found == Found::Damaged) keptDamaged_ = stored.text;
  PruneKeptCopies();
  return true;
}

void FilePrefs::PruneKeptCopies() const {
  const std::string prefix = "prefs.damaged-";
  std::vector<std::string> kept;
  if (DIR* dir = ::opendir(directory_.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name.substr(0, prefix.size()) == prefix) kept.emplace_back(name);
    }
    ::closedir(dir);
  }
  if (kept.size() <= static_cast<size_t>(kKeptDamagedCopies)) return;
  std::sort(kept.begin(), kept.end());  // oldest first: the names carry the time
  for (size_t i = 0; i + kKeptDamagedCopies < kept.size(); ++i) {
    const std::string path = directory_ + "/" + kept[i];
    if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());  // a folder kept aside, if empty
  }
}

void FilePrefs::RemoveStaleTemporaries() const {
  const std::string prefix = "prefs.tmp.";
  std::vector<std::string> found;
  if (DIR* dir = ::opendir(directory_.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix)
        found.emplace_back(name);
    }
    ::closedir(dir);
  }
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : found) {
    const std::string path = directory_ + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        now - st.st_mtime >= kStaleTemporarySeconds)
      ::unlink(path.c_str());
  }
}

bool FilePrefs::WriteFile(const std::string& text, std::string& step, int& error) {
  // A name of this write alone: the process, a counter and the clock.
  static unsigned counter = 0;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = path_ + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter) + "." +
           std::to_string(static_cast<unsigned long long>(std::time(nullptr)));
    fd = io_.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = errno;
    step = "creating " + temp;
    return false;
  }
  if (!WriteAll(io_, fd, text, error)) {
    step = "writing " + temp;
  } else if (io_.fsync(fd) != 0) {
    error = errno;
    step = "flushing " + temp;
  }
  if (::close(fd) != 0 && step.empty()) {
    error = errno;
    step = "closing " + temp;
  }
  if (step.empty() && io_.rename(temp.c_str(), path_.c_str()) != 0) {
    error = errno;
    step = "renaming " + temp;
  }
  if (!step.empty()) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; the data is safe either way, so a failure is not reported.
  if (int dir = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool FilePrefs::Persist() {
  std::string step;
  std::string detail;
  int error = 0;
  if (!MakeDirectories(directory_, error)) {
    step = "creating " + directory_;
    detail = ErrnoText(error);
  } else {
    WriteLock lock(path_ + ".lock");
    Stored stored = lock.TimedOut() ? Stored{} : ReadStored();
    std::string keptAs;
    if (lock.TimedOut()) {
      step = "waiting for another copy of the program to finish writing";
      detail = "timed out";
    } else if (stored.found == Found::Unreadable) {
      step = "reading " + path_ + " to merge with it";
      detail = stored.reason;
    } else if (stored.found != Found::Nothing && stored.found != Found::Intact &&
               !(stored.found == Found::Damaged && stored.text == keptDamaged_) &&
               !KeepAside(stored, keptAs, detail)) {
      if (!failing_)
        LogError("FilePrefs: damaged preference file " + path_ + " (" + stored.reason +
                 "); could not keep it aside (" + detail +
                 "), so it is left as it is and not written over");
      failing_ = true;
      return false;
    } else {
      if (!keptAs.empty())
        LogError("FilePrefs: damaged preference file " + path_ + " (" + stored.reason +
                 "), kept as " + keptAs + "; " + Describe(stored.values.size()) +
                 " read from it are saved again");
      if (stored.found != Found::Intact) {
        // Gone or damaged: what this store last saw stands in for what is missing.
        EntryMap base = Entries();
        for (auto& [key, value] : stored.values) base.insert_or_assign(key, std::move(value));
        stored.values = std::move(base);
      }
      EntryMap merged = MergedWith(stored.values);
      // A write makes, writes and renames its temporary while it holds the lock, so one found
      // while the lock is held is a killed writer's. The age covers a writer that could not
      // open the lock file and went on without it.
      if (lock.Held()) RemoveStaleTemporaries();
      if (WriteFile(Serialize(merged), step, error)) {
        failing_ = false;
        Written(std::move(merged));
        return true;
      }
      detail = ErrnoText(error);
    }
  }
  // One line per run of failures: the store retries after every frame and would otherwise
  // repeat the same line sixty times a second.
  if (!failing_)
    LogError("FilePrefs: could not save preferences to " + path_ + ": " + step + ": " + detail);
  failing_ = true;
  return false;
}

}  // namespace qt
