// The four progress arrays as a store's entries hold them, for the fuzz targets that check that
// no flag is lost.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/prefs.h"
#include "game/progress/array_prefs.h"

namespace fuzz {

inline const char* const kSavedArrays[] = {"Mission", "SelectOK", "Stage", "ClearEffect"};

// The array saved under `key`; empty when it is missing, not a string or does not decode.
inline std::vector<bool> SavedArray(const qt::PrefStore::EntryMap& entries, const char* key) {
  auto it = entries.find(key);
  if (it == entries.end()) return {};
  const auto* text = std::get_if<std::string>(&it->second);
  if (!text) return {};
  return qt::ArrayPrefs::DecodeBoolArray(*text).value_or(std::vector<bool>{});
}

}  // namespace fuzz
