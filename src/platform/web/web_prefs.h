// Preference storage in the browser's localStorage, for the web build.
//
// The whole store is one localStorage entry, "quarterturn-prefs", in the text form of the
// desktop's preference file (FilePrefs::Serialize), rewritten at the end of any frame that
// changed the store; one entry means a save is never half written. Text that cannot be read
// is reported with one error-log line and kept under "quarterturn-prefs.corrupt"; the store
// then starts empty.
//
// Browsers may refuse storage (private modes, blocked site data, file:// pages): then one
// error-log line says so and the store lives in memory for this visit.
#pragma once

#include <memory>

#include "engine/prefs.h"

namespace qt {

class LocalStoragePrefs final : public PrefStore {
 public:
  static constexpr const char* kKey = "quarterturn-prefs";
  static constexpr const char* kCorruptKey = "quarterturn-prefs.corrupt";

  // This page's store: localStorage when the browser allows it, else memory.
  static std::unique_ptr<PrefStore> Open();

 protected:
  bool Persist() override;

 private:
  LocalStoragePrefs() = default;
  void Load();

  bool failing_ = false;  // the last write failed and was reported
};

}  // namespace qt
