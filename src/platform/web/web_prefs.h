// Preference storage in the browser's localStorage, for the web build.
//
// The whole store is one localStorage entry, "quarterturn-prefs", in the text form of the
// desktop's preference file (FilePrefs::Serialize); one entry means a save is never half
// written. Another tab of the same site shares the entry, so every write reads it again first
// and merges (PrefStore::MergedWith), and the browser's storage event marks the entry as
// changed so that Refresh() takes in what the other tab stored.
//
// Whatever fails, what is stored stays as it was:
// - text that does not parse keeps every entry line that does; the damaged text is copied to
//   "quarterturn-prefs.damaged-<UTC time>" (at most kKeptDamagedCopies of them, the oldest go
//   first) and only once that copy is stored is the salvaged state written over it;
// - a read that fails (the browser throws, memory runs out) is never taken for "nothing
//   stored": the store lives in memory and writes nothing over what it could not read;
// - a write that fails (quota exceeded) leaves the entry as it was and is tried again.
// Browsers may refuse storage altogether (private modes, blocked site data, file:// pages):
// then one error-log line says so and the store lives in memory for this visit.
#pragma once

#include <memory>
#include <string>

#include "engine/prefs.h"

namespace qt {

class LocalStoragePrefs final : public PrefStore {
 public:
  static constexpr const char* kKey = "quarterturn-prefs";
  static constexpr const char* kDamagedPrefix = "quarterturn-prefs.damaged-";
  static constexpr int kKeptDamagedCopies = 4;

  // This page's store: localStorage when the browser allows it, else memory.
  static std::unique_ptr<PrefStore> Open();

  void Refresh() override;

 protected:
  bool Persist() override;

 private:
  LocalStoragePrefs() = default;
  void Load();
  // Reads the entry: false when it could not be read; `found` says whether there was one.
  bool ReadEntry(bool& found, std::string& text) const;

  bool failing_ = false;     // the last write failed and was reported
  std::string keptDamaged_;  // the damaged text last copied aside, not copied again
};

}  // namespace qt
