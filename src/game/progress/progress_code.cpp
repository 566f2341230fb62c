/*
 * Turns the four progress arrays into a short text with a checksum, and merges such a text into
 * the saved progress. Encode packs the bytes, appends the CRC and makes the Base64 URL-safe;
 * Decode undoes this in reverse order and fills its output only after the last check. Apply
 * decodes, reads the saved arrays, merges the two, and then updates the store's records as well as
 * the preferences.
 */
#include "game/progress/progress_code.h"

#include <algorithm>

#include "engine/prefs.h"
#include "game/progress/array_prefs.h"
#include "game/progress/base64.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

// The common CRC-32 with reflected bits, starting from all ones and inverted at the end; the nine
// characters "123456789" give 0xCBF43926.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0 minus the low bit is either all ones or zero, so the polynomial is applied only when the
    // bit shifted out is 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Elements missing from a short array are written as 0 and those from n on are dropped, so the
// four blocks of a code have the same size.
void PutBits(std::vector<uint8_t>& out, const std::vector<bool>& bits, size_t n) {
  size_t begin = out.size();
  out.resize(begin + (n + 7) / 8, 0);
  for (size_t i = 0; i < n && i < bits.size(); ++i)
    if (bits[i]) out[begin + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
}

// Does no bounds check: `in` must hold (n + 7) / 8 bytes from `at` on, which Decode makes sure of
// before calling.
std::vector<bool> GetBits(const std::vector<uint8_t>& in, size_t at, size_t n) {
  std::vector<bool> bits(n);
  for (size_t i = 0; i < n; ++i) bits[i] = (in[at + i / 8] >> (i % 8)) & 1u;
  return bits;
}

std::vector<bool> Sized(std::vector<bool> bits, size_t n) {
  bits.resize(n, false);
  return bits;
}

void OrInto(std::vector<bool>& into, const std::vector<bool>& from) {
  if (into.size() < from.size()) into.resize(from.size(), false);
  for (size_t i = 0; i < from.size(); ++i)
    if (from[i]) into[i] = true;
}

}  // namespace

std::string ProgressCode::Encode(const ProgressArrays& arrays) {
  size_t n = std::max({arrays.stage.size(), arrays.mission.size(), arrays.selectOk.size(),
                       arrays.clearEffect.size()});
  // Stages past kMaxStages are left out, because Decode refuses a larger count.
  n = std::min(n, static_cast<size_t>(kMaxStages));
  std::vector<uint8_t> bytes{kVersion, static_cast<uint8_t>(n & 0xFF),
                             static_cast<uint8_t>(n >> 8)};
  for (const std::vector<bool>* bits :
       {&arrays.stage, &arrays.mission, &arrays.selectOk, &arrays.clearEffect})
    PutBits(bytes, *bits, n);
  uint32_t crc = Crc32(bytes.data(), bytes.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  // Fifty stages take 3 + 4 * 7 + 4 = 35 bytes, which is 48 characters of Base64, or 47 once the
  // padding is dropped.
  std::string text = Base64::Encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return text;
}

ProgressCode::Result ProgressCode::Decode(std::string_view code, ProgressArrays& out) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!code.empty() && space(code.front())) code.remove_prefix(1);
  while (!code.empty() && space(code.back())) code.remove_suffix(1);
  std::string text;
  for (char c : code) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!plain && c != '-' && c != '_') return Result::NotACode;
    text.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
  }
  // No number of bytes encodes to a remainder of one character. Remainders 2 and 3 get back the
  // padding that Encode removed, since Base64::Decode insists on it.
  if (text.empty() || text.size() % 4 == 1) return Result::NotACode;
  while (text.size() % 4 != 0) text.push_back('=');
  std::optional<std::vector<uint8_t>> decoded = Base64::Decode(text);
  // Seven bytes is the least a code can have: three of header and four of checksum, with no
  // stages.
  if (!decoded || decoded->size() < 7) return Result::NotACode;
  const std::vector<uint8_t>& b = *decoded;
  size_t body = b.size() - 4;
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= uint32_t{b[body + i]} << (8 * i);
  // Tested before the version and the count, so that a mistyped character in either is reported as
  // a typo.
  if (Crc32(b.data(), body) != stored) return Result::BadChecksum;
  if (b[0] != kVersion) return Result::UnknownVersion;
  size_t n = b[1] | size_t{b[2]} << 8;
  size_t block = (n + 7) / 8;
  // The count must match the body exactly: n = 50 needs 3 + 4 * 7 = 31 bytes. This also keeps the
  // reads below inside the body.
  if (n > kMaxStages || body != 3 + 4 * block) return Result::NotACode;
  out.stage = GetBits(b, 3, n);
  out.mission = GetBits(b, 3 + block, n);
  out.selectOk = GetBits(b, 3 + 2 * block, n);
  out.clearEffect = GetBits(b, 3 + 3 * block, n);
  return Result::Applied;
}

const char* ProgressCode::Message(Result result) {
  switch (result) {
    case Result::Applied:
      return "Progress code applied";
    case Result::NotACode:
      return "That is not a progress code";
    case Result::BadChecksum:
      return "That code has a typo: check it and try again";
    case Result::UnknownVersion:
      return "That code is from a newer version of the game";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

ProgressArrays ProgressCode::ReadSaved(const PrefStore& prefs) {
  // The clamp comes before the cast: a negative count would turn into a huge size_t.
  int64_t count = std::clamp<int64_t>(ArrayPrefs::GetLong(prefs, "StageCount"), 0, kMaxStages);
  auto n = static_cast<size_t>(count);
  return {Sized(ArrayPrefs::GetBoolArray(prefs, "Stage"), n),
          Sized(ArrayPrefs::GetBoolArray(prefs, "Mission"), n),
          Sized(ArrayPrefs::GetBoolArray(prefs, "SelectOK"), n),
          Sized(ArrayPrefs::GetBoolArray(prefs, "ClearEffect"), n)};
}

void ProgressCode::Merge(ProgressArrays& into, const ProgressArrays& from) {
  OrInto(into.stage, from.stage);
  OrInto(into.mission, from.mission);
  OrInto(into.selectOk, from.selectOk);
  OrInto(into.clearEffect, from.clearEffect);
  // OrInto grows each array separately, so they are brought to one length again; a single
  // "StageCount" has to describe all four.
  size_t n = std::max(
      {into.stage.size(), into.mission.size(), into.selectOk.size(), into.clearEffect.size()});
  for (std::vector<bool>* bits : {&into.stage, &into.mission, &into.selectOk, &into.clearEffect})
    bits->resize(n, false);
}

ProgressCode::Result ProgressCode::Apply(PrefStore& prefs, std::string_view code) {
  ProgressArrays incoming;
  Result result = Decode(code, incoming);
  if (result != Result::Applied) return result;
  ProgressArrays merged = ReadSaved(prefs);
  Merge(merged, incoming);
  // The records of this run, when the store has them, take the same flags, so that its next
  // save keeps them.
  if (StageAndMissionClearManager::LoadOK) {
    int records = StageAndMissionClearManager::StagesLength();
    // Stage numbers start at 1 and the arrays at 0. The loop stops at the shorter side, as the
    // merged arrays may be longer than the list of records and the setters log an error for a
    // number outside it.
    for (int i = 0; i < records && static_cast<size_t>(i) < merged.stage.size(); ++i) {
      auto at = static_cast<size_t>(i);
      if (merged.stage[at]) StageAndMissionClearManager::DirectSet_StageClear(i + 1);
      if (merged.mission[at]) StageAndMissionClearManager::DirectSet_MissionClear(i + 1);
      if (merged.selectOk[at]) StageAndMissionClearManager::DirectSet_SelectOK(i + 1);
      if (merged.clearEffect[at]) StageAndMissionClearManager::DirectSet_ImageEffectOK(i + 1);
    }
  }
  // In the order the store saves them.
  ArrayPrefs::SetBoolArray(prefs, "Mission", merged.mission);
  ArrayPrefs::SetBoolArray(prefs, "SelectOK", merged.selectOk);
  ArrayPrefs::SetBoolArray(prefs, "Stage", merged.stage);
  // Merge has left the four arrays equally long, so the length of one serves as the count.
  ArrayPrefs::SetLong(prefs, "StageCount", static_cast<int64_t>(merged.stage.size()));
  ArrayPrefs::SetBoolArray(prefs, "ClearEffect", merged.clearEffect);
  return result;
}

}  // namespace qt
