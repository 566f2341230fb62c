// Preference storage kept in one text file, for the desktop build.
//
// The file is <directory>/prefs, by default under $XDG_DATA_HOME/quarterturn (else
// ~/.local/share/quarterturn). It is read once at construction and replaced as a whole by
// Persist(), which the engine reaches through EndFrame() at the end of any frame that changed
// the store: a temporary file beside it is written, flushed and fsynced, then renamed over the
// real one, so a crash leaves either the old file or the new one, never a mix.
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
// A missing file is an empty store. A file that cannot be read or parsed is reported with one
// error-log line and moved aside, never overwritten unread: to <file>.corrupt, or the first
// free of <file>.corrupt.1 .. <file>.corrupt.99 (when all are taken, .corrupt.99 is replaced);
// the store then starts empty.
#pragma once

#include <string>

#include "engine/prefs.h"

namespace qt {

class FilePrefs final : public PrefStore {
 public:
  // Uses DefaultDirectory().
  FilePrefs();
  explicit FilePrefs(std::string directory);
  // Writes out changes made since the last frame's end.
  ~FilePrefs() override;
  FilePrefs(const FilePrefs&) = delete;
  FilePrefs& operator=(const FilePrefs&) = delete;

  // $XDG_DATA_HOME/quarterturn when that is an absolute path, else ~/.local/share/quarterturn.
  static std::string DefaultDirectory();

  const std::string& Path() const { return path_; }

  // The text form of a store, and its reading; Parse returns false (with a reason) for
  // anything Serialize could not have written.
  static std::string Serialize(const std::map<std::string, Value, std::less<>>& values);
  static bool Parse(std::string_view text, std::map<std::string, Value, std::less<>>& values,
                    std::string& reason);

 protected:
  bool Persist() override;

 private:
  void Load();
  // Moves a corrupt file out of the way; false when it could not be moved.
  bool MoveAside();

  std::string directory_;
  std::string path_;
  bool corruptInPlace_ = false;  // a corrupt file could not be moved aside yet
  bool failing_ = false;         // the last write failed and was reported
};

}  // namespace qt
