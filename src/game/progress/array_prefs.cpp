/*
 * Packs boolean arrays into Base64 strings and splits 64-bit values into two 32-bit entries, then
 * reads both back. SetBoolArray runs EncodeBoolArray and Base64 in turn; GetBoolArray goes the
 * other way through DecodeBoolArray, which only reports a fault, and turns that fault into a log
 * line and an empty array. The 64-bit functions exist for a PrefStore and for a bare entry map,
 * and both kinds must use the same key suffixes and halves.
 */
#include "game/progress/array_prefs.h"

#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/prefs.h"
#include "game/progress/base64.h"

namespace qt {
namespace {

constexpr uint8_t kBoolArrayTag = 2;
constexpr size_t kHeaderSize = 5;

std::string Join(std::string_view key, std::string_view suffix) {
  std::string out(key);
  out += suffix;
  return out;
}

std::vector<bool> Corrupt(std::string_view key) {
  LogError(Join("Corrupt preference file for ", key));
  return {};
}

}  // namespace

// Bits fill each byte from the lowest up: {true, false, true} becomes the bytes 2, 3, 0, 0, 0, 5.
// The limit kMaxElements is not applied here but in SetBoolArray.
std::vector<uint8_t> ArrayPrefs::EncodeBoolArray(const std::vector<bool>& values) {
  const auto count = static_cast<uint32_t>(values.size());
  std::vector<uint8_t> block(kHeaderSize + (values.size() + 7) / 8, 0);
  block[0] = kBoolArrayTag;
  for (int b = 0; b < 4; ++b)
    block[1 + static_cast<size_t>(b)] = static_cast<uint8_t>(count >> (8 * b));
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i]) block[kHeaderSize + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  return block;
}

bool ArrayPrefs::SetBoolArray(PrefStore& prefs, std::string_view key,
                              const std::vector<bool>& values) {
  // Refused before anything is written, because DecodeBoolArray would call so long an array
  // corrupt; an earlier entry stays.
  if (values.size() > static_cast<size_t>(kMaxElements)) return false;
  prefs.WriteString(key, Base64::Encode(EncodeBoolArray(values)));
  return true;
}

std::optional<std::vector<bool>> ArrayPrefs::DecodeBoolArray(std::string_view text,
                                                             BoolArrayFault* fault) {
  // Failures leave through here, so `fault` is written only on failure and a good read leaves it
  // alone.
  auto fail = [&](BoolArrayFault f) -> std::optional<std::vector<bool>> {
    if (fault) *fault = f;
    return std::nullopt;
  };
  const std::optional<std::vector<uint8_t>> block = Base64::Decode(text);
  // Fewer than five bytes cannot hold the tag and the count read below.
  if (!block || block->size() < kHeaderSize) return fail(BoolArrayFault::Corrupt);
  const std::vector<uint8_t>& bytes = *block;
  if (bytes[0] != kBoolArrayTag) return fail(BoolArrayFault::NotBoolArray);
  uint32_t raw = 0;
  for (int b = 0; b < 4; ++b)
    raw |= static_cast<uint32_t>(bytes[1 + static_cast<size_t>(b)]) << (8 * b);
  // A count with its top bit set turns negative here, so the next check refuses it before the
  // vector is allocated.
  const auto count = static_cast<int32_t>(raw);
  if (count < 0 || count > kMaxElements) return fail(BoolArrayFault::Corrupt);

  std::vector<bool> values(static_cast<size_t>(count), false);
  for (size_t i = 0; i < values.size(); ++i) {
    // Element 10, for example, is bit 2 of byte 5 + 1 = 6.
    const size_t at = kHeaderSize + i / 8;
    if (at >= bytes.size()) break;  // a short block: the rest stay false
    values[i] = (bytes[at] >> (i % 8)) & 1u;
  }
  return values;
}

std::vector<bool> ArrayPrefs::GetBoolArray(const PrefStore& prefs, std::string_view key) {
  if (!prefs.Contains(key)) return {};
  BoolArrayFault fault = BoolArrayFault::Corrupt;
  std::optional<std::vector<bool>> values = DecodeBoolArray(prefs.ReadString(key), &fault);
  if (values) return std::move(*values);
  if (fault == BoolArrayFault::NotBoolArray) {
    LogError(Join(key, " is not a boolean array"));
    return {};
  }
  return Corrupt(key);
}

void ArrayPrefs::SetLong(PrefStore& prefs, std::string_view key, int64_t value) {
  // Splitting the unsigned form keeps every bit: -1 is stored as -1 in both halves, and 4294967301
  // as low 5 and high 1.
  const auto bits = static_cast<uint64_t>(value);
  prefs.WriteInt(Join(key, "_lowBits"), static_cast<int32_t>(static_cast<uint32_t>(bits)));
  prefs.WriteInt(Join(key, "_highBits"), static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

int64_t ArrayPrefs::GetLong(const PrefStore& prefs, std::string_view key) {
  return GetLong(prefs, key, 0);
}

int64_t ArrayPrefs::LongOf(const PrefStore::EntryMap& entries, std::string_view key) {
  // An entry that holds a string instead of an integer counts as 0, just like an absent one.
  auto half = [&](const char* suffix) -> uint32_t {
    auto it = entries.find(Join(key, suffix));
    if (it == entries.end()) return 0;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? static_cast<uint32_t>(*v) : 0;
  };
  return static_cast<int64_t>((static_cast<uint64_t>(half("_highBits")) << 32) | half("_lowBits"));
}

// Writes the same two int32_t entries as SetLong; with another value type LongOf would read 0.
void ArrayPrefs::SetLongIn(PrefStore::EntryMap& entries, std::string_view key, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  entries.insert_or_assign(Join(key, "_lowBits"),
                           static_cast<int32_t>(static_cast<uint32_t>(bits)));
  entries.insert_or_assign(Join(key, "_highBits"),
                           static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

int64_t ArrayPrefs::GetLong(const PrefStore& prefs, std::string_view key, int64_t fallback) {
  const auto fallbackBits = static_cast<uint64_t>(fallback);
  const int32_t low = prefs.ReadInt(Join(key, "_lowBits"),
                                    static_cast<int32_t>(static_cast<uint32_t>(fallbackBits)));
  const int32_t high = prefs.ReadInt(
      Join(key, "_highBits"), static_cast<int32_t>(static_cast<uint32_t>(fallbackBits >> 32)));
  // The low half must become unsigned before it is widened: a stored -1 would otherwise extend its
  // sign and overwrite the high half with ones.
  const uint64_t bits =
      (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
  return static_cast<int64_t>(bits);
}

}  // namespace qt
