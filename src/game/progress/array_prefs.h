// Arrays and 64-bit values on top of the preference storage, which holds only 32-bit integers
// and strings. The stored form is read back by every later version, so it never changes:
//
//   boolean array under K: string entry K, the Base64 text of
//       byte 0      kind tag, 2 for a boolean array
//       bytes 1..4  element count n, 32-bit signed little-endian
//       bytes 5..   (n + 7) / 8 bytes of bits, element i = bit (i % 8) of byte 5 + i / 8
//   64-bit value under K: integer entries K + "_lowBits" and K + "_highBits" (the two halves,
//       each as the signed integer with the same bits)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/prefs.h"

namespace qt {

enum class BoolArrayFault { Corrupt, NotBoolArray };

class ArrayPrefs {
 public:
  // A count above this marks the entry as corrupt: the game saves one element per stage, and
  // a damaged count must not make a reader allocate gigabytes.
  static constexpr int32_t kMaxElements = 65536;

  // Returns whether the entry was stored.
  static bool SetBoolArray(PrefStore& prefs, std::string_view key, const std::vector<bool>& values);
  // Empty when the entry is absent (silently) or unreadable (with one error-log line). Bits
  // missing from a short block read as false.
  static std::vector<bool> GetBoolArray(const PrefStore& prefs, std::string_view key);

  static void SetLong(PrefStore& prefs, std::string_view key, int64_t value);
  // Absent halves read as 0.
  static int64_t GetLong(const PrefStore& prefs, std::string_view key);
  // Absent halves read as the matching halves of `fallback`.
  static int64_t GetLong(const PrefStore& prefs, std::string_view key, int64_t fallback);

  // The text of a boolean array entry read without logging: nothing (and the fault) when it is
  // not one.
  static std::optional<std::vector<bool>> DecodeBoolArray(std::string_view text,
                                                          BoolArrayFault* fault = nullptr);
  // A 64-bit value in, or into, a map of entries (as backends and merge policies see them).
  static int64_t LongOf(const PrefStore::EntryMap& entries, std::string_view key);
  static void SetLongIn(PrefStore::EntryMap& entries, std::string_view key, int64_t value);

  // The byte block of a boolean array, before Base64.
  static std::vector<uint8_t> EncodeBoolArray(const std::vector<bool>& values);
};

}  // namespace qt
