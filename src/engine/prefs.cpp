/*
 * Keeps the current values in values_ and the names of keys touched since the last write in
 * changed_. MergedWith replays just those keys over what the backing holds, and Written then
 * adopts the result and forgets the changes. Writes that alter nothing return before Changed, so
 * they neither dirty the store nor override another writer.
 */
#include "engine/prefs.h"

namespace qt {

void PrefStore::Changed(std::string_view key) {
  if (changed_.find(key) == changed_.end()) changed_.emplace(key);
  dirty_ = true;
}

void PrefStore::WriteInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == Value(value)) return;
    it->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
  Changed(key);
}

int32_t PrefStore::ReadInt(std::string_view key, int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
  return fallback;
}

void PrefStore::WriteString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (auto* s = std::get_if<std::string>(&it->second); s && *s == value) return;
    it->second = std::string(value);
  } else {
    values_.emplace(std::string(key), std::string(value));
  }
  Changed(key);
}

std::string PrefStore::ReadString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(fallback);
}

bool PrefStore::Contains(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::Erase(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  Changed(key);
}

void PrefStore::EraseAll() {
  if (values_.empty()) return;
  values_.clear();
  // clearedAll_ makes the merge start from an empty map, so earlier changes need no record; later
  // writes are noted afresh.
  changed_.clear();
  clearedAll_ = true;
  dirty_ = true;
}

PrefStore::EntryMap PrefStore::MergedWith(const EntryMap& stored) const {
  EntryMap merged = clearedAll_ ? EntryMap{} : stored;
  for (const std::string& key : changed_) {
    auto ours = values_.find(key);
    // A changed key missing from values_ was erased here, so the deletion must reach the stored
    // copy too.
    if (ours == values_.end()) {
      merged.erase(key);
    } else {
      merged.insert_or_assign(key, ours->second);
    }
  }
  // After EraseAll nothing stored survives, so there is nothing to combine with.
  if (!clearedAll_ && policy_) policy_(stored, merged);
  return merged;
}

// dirty_ stays as it is; EndFrame clears it once Persist reports success.
void PrefStore::Written(EntryMap written) {
  values_ = std::move(written);
  changed_.clear();
  clearedAll_ = false;
}

}  // namespace qt
