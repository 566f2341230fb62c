// Saved progress as it comes back from storage: the preference file's text, the boolean array
// codec, and the merge of two copies' saves. Each must take any bytes without a fault, and
// what it keeps must hold up:
// - what Parse keeps is written and read back unchanged;
// - a decoded array is encoded back to a block that decodes to the same array;
// - a merge of two stores keeps every flag either of them set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/progress/array_prefs.h"
#include "game/progress/base64.h"
#include "game/progress/stage_and_mission_clear_manager.h"
#include "platform/storage/file_prefs.h"
#include "saved_arrays.h"

namespace {

using qt::ArrayPrefs;
using qt::PrefStore;

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > qt::FilePrefs::kMaxFileBytes) return 0;  // never read beyond the limit
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The file: what parses survives a round trip.
  PrefStore::EntryMap values;
  std::string reason;
  const bool intact = qt::FilePrefs::Parse(text, values, reason);
  Check(intact == reason.empty());
  PrefStore::EntryMap again;
  Check(qt::FilePrefs::Parse(qt::FilePrefs::Serialize(values), again, reason));
  Check(again == values);

  // The codec on the raw text.
  if (auto decoded = ArrayPrefs::DecodeBoolArray(text)) {
    Check(ArrayPrefs::DecodeBoolArray(qt::Base64::Encode(ArrayPrefs::EncodeBoolArray(*decoded))) ==
          decoded);
  }
  // Text with stray bits under the padding decodes too, so only bytes must round-trip.
  if (auto bytes = qt::Base64::Decode(text))
    Check(qt::Base64::Decode(qt::Base64::Encode(*bytes)) == bytes);

  // Two stores: the first half's entries and the second half's. The merge keeps every flag.
  PrefStore::EntryMap first, second;
  qt::FilePrefs::Parse(text.substr(0, size / 2), first, reason);
  qt::FilePrefs::Parse(text.substr(size / 2), second, reason);
  // Arrays the whole text holds stand in for those a half lacks, so both sides have some.
  for (PrefStore::EntryMap* store : {&first, &second})
    for (const char* key : fuzz::kSavedArrays)
      if (auto it = values.find(key); it != values.end()) store->emplace(key, it->second);
  PrefStore::EntryMap merged = second;
  qt::StageAndMissionClearManager::MergeSaved(first, merged);
  for (const char* key : fuzz::kSavedArrays) {
    const std::vector<bool> a = fuzz::SavedArray(first, key), b = fuzz::SavedArray(second, key),
                            m = fuzz::SavedArray(merged, key);
    for (size_t i = 0; i < a.size(); ++i) Check(!a[i] || (i < m.size() && m[i]));
    for (size_t i = 0; i < b.size(); ++i) Check(!b[i] || (i < m.size() && m[i]));
  }
  return 0;
}
