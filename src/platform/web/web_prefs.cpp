#include "platform/web/web_prefs.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "platform/storage/file_prefs.h"

// Any access to localStorage may throw (a SecurityError when site data is blocked, a quota
// error on a full disk), so every call is guarded.
// clang-format off
EM_JS(int, QtStorageUsable, (), {
  try {
    const probe = 'quarterturn-probe';
    window.localStorage.setItem(probe, '1');
    window.localStorage.removeItem(probe);
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(char*, QtStorageRead, (const char* key), {
  try {
    const value = window.localStorage.getItem(UTF8ToString(key));
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, QtStorageWrite, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

namespace qt {

std::unique_ptr<PrefStore> LocalStoragePrefs::Open() {
  if (!QtStorageUsable()) {
    LogError(
        "LocalStoragePrefs: this browser refuses site storage; progress is kept only until the "
        "page closes");
    return std::make_unique<MemoryPrefs>();
  }
  std::unique_ptr<LocalStoragePrefs> store(new LocalStoragePrefs());
  store->Load();
  return store;
}

void LocalStoragePrefs::Load() {
  char* raw = QtStorageRead(kKey);
  if (!raw) return;  // nothing saved yet
  std::string text = raw;
  std::free(raw);
  std::map<std::string, Value, std::less<>> values;
  std::string reason;
  if (FilePrefs::Parse(text, values, reason)) {
    Replace(std::move(values));
    return;
  }
  LogError("LocalStoragePrefs: saved preferences are unreadable (" + reason +
           "); starting fresh, the old text is kept under " + kCorruptKey);
  QtStorageWrite(kCorruptKey, text.c_str());
}

bool LocalStoragePrefs::Persist() {
  std::string text = FilePrefs::Serialize(Entries());
  if (QtStorageWrite(kKey, text.c_str())) {
    failing_ = false;
    return true;
  }
  if (!failing_) LogError("LocalStoragePrefs: could not save progress (storage full or blocked)");
  failing_ = true;
  return false;
}

}  // namespace qt
