// Preference storage kept in one text file, for the desktop build.
//
// The file is <directory>/prefs, by default under $XDG_DATA_HOME/quarterturn (else
// ~/.local/share/quarterturn). It is read at construction and replaced as a whole by Persist(),
// which the engine reaches through EndFrame() at the end of any frame that changed the store.
//
// Writing. Another copy of the program may share the file, so a write holds an advisory lock
// (<directory>/prefs.lock), reads the file again and merges (PrefStore::MergedWith: keys this
// store did not change stay as stored, the merge policy combines the rest). The result goes to
// a temporary file of a name no other write uses, is flushed and fsynced, then renamed over the
// real one: a crash or a kill leaves the old file or the new one, never a mix, and two writers
// never write into the same temporary file. A writer killed before its rename leaves its
// temporary file behind; a later write that holds the lock removes it once it is a minute old.
//
// Format (UTF-8 or any bytes; one entry per line, fields separated by a tab):
//   quarterturn-prefs 1
//   i<TAB>key<TAB>-42
//   s<TAB>key<TAB>text
//   end
// Keys and strings escape backslash, tab, newline, carriage return as \\ \t \n \r and other
// control bytes as \xHH, so every byte sequence round-trips. The "end" line marks a complete
// file.
//
// Damage. Only a regular file of at most kMaxFileBytes is read. From a damaged file every
// entry line that parses is kept; the damaged file itself is kept as
// <file>.damaged-<UTC time>-<nnn> (at most kKeptDamagedCopies of them, the oldest go first),
// with one error-log line, and then the salvaged entries are written in its place. What is not
// a regular file (a folder, a FIFO, a device) or is too large is moved to such a name instead
// of being read. A file that cannot be kept aside, or cannot be read at all (permissions), is
// left exactly as it is and nothing is written over it; the store then lives in memory.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "engine/prefs.h"

namespace qt {

class FilePrefs final : public PrefStore {
 public:
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;
  static constexpr int kKeptDamagedCopies = 8;
  // A temporary file untouched for this long belongs to no write still going on.
  static constexpr int kStaleTemporarySeconds = 60;

  // The system calls through which the store reads and writes, so that tests can make one of
  // them fail as a full disk or a read-only folder would.
  struct Io {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(const char* from, const char* to)> rename;
    // The operating system's own calls.
    static Io System();
  };

  // Uses DefaultDirectory().
  FilePrefs();
  explicit FilePrefs(std::string directory, Io io = Io::System());
  // Writes out changes made since the last frame's end.
  ~FilePrefs() override;
  FilePrefs(const FilePrefs&) = delete;
  FilePrefs& operator=(const FilePrefs&) = delete;

  // $XDG_DATA_HOME/quarterturn when that is an absolute path, else ~/.local/share/quarterturn.
  static std::string DefaultDirectory();

  const std::string& Path() const { return path_; }

  // The text form of a store, and its reading. Parse returns false (with the reason for the
  // first damage) for anything Serialize could not have written; `values` then holds every
  // entry line that still parses (the first of a repeated key).
  static std::string Serialize(const EntryMap& values);
  static bool Parse(std::string_view text, EntryMap& values, std::string& reason);

  void Refresh() override;

 protected:
  bool Persist() override;

 private:
  enum class Found { Nothing, Intact, Damaged, NotAFile, TooLarge, Unreadable };
  struct Stored {
    Found found = Found::Nothing;
    EntryMap values;
    std::string text;    // the bytes read, for a damaged file
    std::string reason;  // what is wrong, for anything but Nothing and Intact
  };

  void Load();
  Stored ReadStored() const;
  // Keeps a damaged (copied) or foreign (moved) file aside under a fresh name; the name, or
  // nothing with `error` set.
  bool KeepAside(const Stored& stored, std::string& keptAs, std::string& error);
  void PruneKeptCopies() const;
  // Removes the temporary files that writers killed before their rename left; called only
  // while holding the write lock.
  void RemoveStaleTemporaries() const;
  // Writes `text` to a fresh temporary file and renames it over the real one.
  bool WriteFile(const std::string& text, std::string& step, int& error);

  std::string directory_;
  std::string path_;
  Io io_;
  bool failing_ = false;     // the last write failed and was reported
  std::string keptDamaged_;  // the damaged text last copied aside, not copied again
};

}  // namespace qt
