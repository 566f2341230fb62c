#include "platform/web/web_prefs.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "platform/storage/file_prefs.h"

// Any access to localStorage may throw (a SecurityError when site data is blocked, a quota
// error on a full disk), so every call is guarded. Text crosses as UTF-8 with its length, so a
// NUL inside it is kept rather than ending it.
// clang-format off
EM_JS(int, QtStorageUsable, (const char* key), {
  try {
    // Only a look, no write: a full quota must not hide the progress already stored, and a
    // read that fails is the store's to report.
    void window.localStorage.length;
    const name = UTF8ToString(key);
    if (!Module.qtPrefsListening) {
      Module.qtPrefsListening = true;
      window.addEventListener('storage', (e) => {
        if (e.key === null || e.key === name) Module.qtPrefsChanged = true;
      });
    }
    return 1;
  } catch (e) {
    return 0;
  }
});

// 1 with *text (from malloc) and *length set, 0 when there is no entry, -1 when it could not be
// read.
EM_JS(int, QtStorageRead, (const char* key, char** text, int* length), {
  try {
    const value = window.localStorage.getItem(UTF8ToString(key));
    if (value === null) return 0;
    const bytes = new TextEncoder().encode(value);
    const at = _malloc(bytes.length + 1);
    if (!at) return -1;
    HEAPU8.set(bytes, at);
    HEAPU8[at + bytes.length] = 0;
    HEAP32[text >> 2] = at;
    HEAP32[length >> 2] = bytes.length;
    return 1;
  } catch (e) {
    return -1;
  }
});

EM_JS(int, QtStorageWrite, (const char* key, const char* text, int length), {
  try {
    const value = new TextDecoder().decode(HEAPU8.subarray(text, text + length));
    window.localStorage.setItem(UTF8ToString(key), value);
    return 1;
  } catch (e) {
    return 0;
  }
});

// Copies the entry `key`, as the browser holds it, to `prefix` + the time; keeps the newest
// `keep` of those copies. 1 with the copy's name in `name` when the copy is stored.
EM_JS(int, QtStorageKeepCopy, (const char* key, const char* prefix, int keep, char* name,
                               int nameSize), {
  try {
    const storage = window.localStorage;
    const value = storage.getItem(UTF8ToString(key));
    if (value === null) return 0;
    const base = UTF8ToString(prefix) + new Date().toISOString();
    let target = base;
    for (let n = 1; storage.getItem(target) !== null; ++n) target = base + '-' + n;
    storage.setItem(target, value);
    if (storage.getItem(target) !== value) return 0;
    stringToUTF8(target, name, nameSize);
    const kept = [];
    for (let i = 0; i < storage.length; ++i) {
      const k = storage.key(i);
      if (k !== null && k.startsWith(UTF8ToString(prefix))) kept.push(k);
    }
    kept.sort();
    for (let i = 0; i + keep < kept.length; ++i) storage.removeItem(kept[i]);
    return 1;
  } catch (e) {
    return 0;
  }
});

// Whether another tab changed the store since the last call.
EM_JS(int, QtStorageChanged, (), {
  const changed = Module.qtPrefsChanged === true;
  Module.qtPrefsChanged = false;
  return changed ? 1 : 0;
});
// clang-format on

namespace qt {

std::unique_ptr<PrefStore> LocalStoragePrefs::Open() {
  if (!QtStorageUsable(kKey)) {
    LogError(
        "LocalStoragePrefs: this browser refuses site storage; progress is kept only until the "
        "page closes");
    return std::make_unique<MemoryPrefs>();
  }
  std::unique_ptr<LocalStoragePrefs> store(new LocalStoragePrefs());
  store->Load();
  return store;
}

bool LocalStoragePrefs::ReadEntry(bool& found, std::string& text) const {
  char* raw = nullptr;
  int length = 0;
  const int status = QtStorageRead(kKey, &raw, &length);
  found = status == 1;
  if (status != 1) return status == 0;
  text.assign(raw, static_cast<size_t>(length));
  std::free(raw);
  return true;
}

void LocalStoragePrefs::Load() {
  bool found = false;
  std::string text;
  if (!ReadEntry(found, text)) {
    LogError(
        "LocalStoragePrefs: saved progress could not be read; it is left as it is and nothing "
        "is saved over it while it cannot be read");
    failing_ = true;  // the writes it refuses are this same fault
    return;
  }
  if (!found) return;  // nothing saved yet
  EntryMap values;
  std::string reason;
  const bool intact = FilePrefs::Parse(text, values, reason);
  Replace(std::move(values));
  // Damage: write what is intact in its place once Persist has kept a copy of the damage.
  if (!intact) Persist();
}

void LocalStoragePrefs::Refresh() {
  if (!QtStorageChanged()) return;
  bool found = false;
  std::string text;
  EntryMap values;
  std::string reason;
  if (ReadEntry(found, text) && found && FilePrefs::Parse(text, values, reason)) TakeIn(values);
}

bool LocalStoragePrefs::Persist() {
  bool found = false;
  std::string text;
  if (!ReadEntry(found, text)) {
    if (!failing_)
      LogError("LocalStoragePrefs: could not read the saved progress to merge with it; not saved");
    failing_ = true;
    return false;
  }
  EntryMap stored;
  std::string reason;
  const bool intact = found && FilePrefs::Parse(text, stored, reason);
  if (found && !intact && text != keptDamaged_) {
    char name[128] = {};
    if (!QtStorageKeepCopy(kKey, kDamagedPrefix, kKeptDamagedCopies, name, sizeof name)) {
      if (!failing_)
        LogError("LocalStoragePrefs: saved progress is damaged (" + reason +
                 ") and no copy of it could be stored; it is left as it is and not written over");
      failing_ = true;
      return false;
    }
    keptDamaged_ = text;
    LogError("LocalStoragePrefs: saved progress is damaged (" + reason + "), kept under " + name +
             "; " + std::to_string(stored.size()) + " entries read from it are saved again");
  }
  if (!intact) {
    // Gone or damaged: what this store last saw stands in for what is missing.
    EntryMap base = Entries();
    for (auto& [key, value] : stored) base.insert_or_assign(key, std::move(value));
    stored = std::move(base);
  }
  EntryMap merged = MergedWith(stored);
  const std::string out = FilePrefs::Serialize(merged);
  if (QtStorageWrite(kKey, out.data(), static_cast<int>(out.size()))) {
    failing_ = false;
    Written(std::move(merged));
    return true;
  }
  if (!failing_) LogError("LocalStoragePrefs: could not save progress (storage full or blocked)");
  failing_ = true;
  return false;
}

}  // namespace qt
