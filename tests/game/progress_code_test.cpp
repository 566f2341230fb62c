// The progress code: what goes in comes out, a good code is merged into saved progress without
// losing anything earned, and every kind of bad code is refused with nothing changed.
#include "game/progress/progress_code.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/prefs.h"
#include "game/progress/array_prefs.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

// Builds progress for n stages with the first `cleared` of them done; `cleared` must not exceed n.
// Sample(8, 2) sets stages 0 and 1, selectable 0 to 2, mission 0 and clear effect 0.
ProgressArrays Sample(size_t n, size_t cleared) {
  ProgressArrays a;
  a.stage.assign(n, false);
  a.mission.assign(n, false);
  a.selectOk.assign(n, false);
  a.clearEffect.assign(n, false);
  for (size_t i = 0; i < cleared; ++i) a.stage[i] = a.selectOk[i] = true;
  // The stage after the last cleared one is open as well; when all are cleared there is no such
  // entry, hence the test.
  if (cleared < n) a.selectOk[cleared] = true;
  for (size_t i = 0; i < cleared; i += 2) a.mission[i] = true;
  if (cleared > 0) a.clearEffect[0] = true;
  return a;
}

// Writes the keys that ReadSaved and Apply work on. StageCount goes in beside the arrays, and a
// later check expects a shorter code to leave it alone.
void Save(PrefStore& prefs, const ProgressArrays& a) {
  ArrayPrefs::SetBoolArray(prefs, "Mission", a.mission);
  ArrayPrefs::SetBoolArray(prefs, "SelectOK", a.selectOk);
  ArrayPrefs::SetBoolArray(prefs, "Stage", a.stage);
  ArrayPrefs::SetLong(prefs, "StageCount", static_cast<int64_t>(a.stage.size()));
  ArrayPrefs::SetBoolArray(prefs, "ClearEffect", a.clearEffect);
}

TEST(ProgressCodeTest, RoundTripsInUrlSafeCharacters) {
  // The sizes cover no stages at all, a single one, nine flags that spill into a second byte, and
  // fifty with some or all cleared.
  for (auto [n, cleared] : {std::pair<size_t, size_t>{0, 0}, {1, 1}, {9, 4}, {50, 17}, {50, 50}}) {
    ProgressArrays in = Sample(n, cleared);
    std::string code = ProgressCode::Encode(in);
    EXPECT_EQ(
        code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos)
        << code;
    ProgressArrays out;
    // Blanks and a line break around a pasted code must not matter.
    ASSERT_EQ(ProgressCode::Decode("  " + code + "\n", out), ProgressCode::Result::Applied);
    EXPECT_EQ(out, in) << n;
  }
  // Fifty flags take 7 bytes, so the code holds 3 + 4 * 7 + 4 = 35 bytes, which is 47 characters
  // without padding.
  EXPECT_LE(ProgressCode::Encode(Sample(50, 10)).size(), 48u);
}

TEST(ProgressCodeTest, AGoodCodeIsMergedIntoSavedProgressNeverShorteningIt) {
  // Clears state that the class keeps outside any object, so an earlier test cannot affect this
  // one.
  StageAndMissionClearManager::ResetClassData();
  MemoryPrefs prefs;
  ProgressArrays here = Sample(50, 3);
  here.mission.assign(50, false);
  here.mission[2] = true;  // a mission cleared here only
  Save(prefs, here);
  ProgressArrays there = Sample(50, 8);
  // Set on the incoming side alone, so it can reach the merged result just through the code.
  there.clearEffect[5] = true;
  ASSERT_EQ(ProgressCode::Apply(prefs, ProgressCode::Encode(there)), ProgressCode::Result::Applied);
  ProgressArrays merged = ProgressCode::ReadSaved(prefs);
  for (size_t i = 0; i < 50; ++i) {
    // Merging is an OR for each entry: a flag set on either side stays set.
    EXPECT_EQ(merged.stage[i], here.stage[i] || there.stage[i]) << i;
    EXPECT_EQ(merged.mission[i], here.mission[i] || there.mission[i]) << i;
    EXPECT_EQ(merged.selectOk[i], here.selectOk[i] || there.selectOk[i]) << i;
    EXPECT_EQ(merged.clearEffect[i], here.clearEffect[i] || there.clearEffect[i]) << i;
  }
  EXPECT_TRUE(merged.mission[2]);
  // Eight cleared stages are 0 to 7, so 8 is the next one opened, which the saved side did not
  // have.
  EXPECT_TRUE(merged.selectOk[8]);
  // A shorter code never shortens the saved arrays.
  ASSERT_EQ(ProgressCode::Apply(prefs, ProgressCode::Encode(Sample(10, 1))),
            ProgressCode::Result::Applied);
  EXPECT_EQ(ArrayPrefs::GetLong(prefs, "StageCount"), 50);
  EXPECT_EQ(ProgressCode::ReadSaved(prefs), merged);
}

TEST(ProgressCodeTest, BadCodesAreRefusedWithNothingChanged) {
  std::string good = ProgressCode::Encode(Sample(50, 12));
  std::string typo = good;
  // Swaps in another valid character, so the text still reads as Base64 and the checksum has to
  // catch it.
  typo[10] = typo[10] == 'A' ? 'B' : 'A';
  std::string newer = good;
  newer[0] = 'B';  // another version byte, but the checksum no longer fits
  // NotACode is for text with a foreign character, or too short to hold a code: "AQ" is a single
  // byte. BadChecksum is for text that decodes to bytes that do not fit: an added "A" turns 47
  // characters into 48 and adds a 36th byte. A changed version byte also ends there, so the
  // checksum is judged before the version.
  const struct {
    std::string code;
    ProgressCode::Result result;
  } cases[] = {
      {"", ProgressCode::Result::NotACode},
      {"   ", ProgressCode::Result::NotACode},
      {"hello world", ProgressCode::Result::NotACode},
      {good + "=", ProgressCode::Result::NotACode},
      {good.substr(0, good.size() - 1) + "+", ProgressCode::Result::NotACode},
      {good + "A", ProgressCode::Result::BadChecksum},
      {"AQ", ProgressCode::Result::NotACode},
      {good.substr(0, good.size() - 3), ProgressCode::Result::BadChecksum},
      {typo, ProgressCode::Result::BadChecksum},
      {newer, ProgressCode::Result::BadChecksum},
  };
  MemoryPrefs prefs;
  Save(prefs, Sample(50, 3));
  // The snapshot covers all entries, so even a partial write before the refusal would show.
  auto before = prefs.Entries();
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressCode::Apply(prefs, c.code), c.result) << "\"" << c.code << "\"";
    EXPECT_EQ(prefs.Entries(), before) << c.code;
  }
}

TEST(ProgressCodeTest, AnUnknownVersionWithAGoodChecksumIsRefused) {
  // Version 2 made by hand: the same layout, a checksum over the changed bytes.
  std::string v1 = ProgressCode::Encode(Sample(8, 2));
  ProgressArrays out;
  ASSERT_EQ(ProgressCode::Decode(v1, out), ProgressCode::Result::Applied);
  // Version, count 8, four one-byte blocks, then the CRC-32 of those bytes; in URL-safe Base64.
  auto crc = [](const std::vector<uint8_t>& b) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t x : b) {
      c ^= x;
      // 0 - (c & 1) is all ones when the lowest bit is set and zero otherwise, so the constant is
      // applied for set bits without a branch.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  };
  // Apart from the version these are the flags of Sample(8, 2), lowest bit first: 0x03 is stages 0
  // and 1, 0x07 is selectable 0 to 2.
  std::vector<uint8_t> bytes{2, 8, 0, 0x03, 0x01, 0x07, 0x01};
  uint32_t sum = crc(bytes);
  // The checksum is appended lowest byte first.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(sum >> (8 * i)));
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string code;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) v |= uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    // A group of three bytes gives 4 characters, and a shorter last group one more than its bytes.
    // Here 11 bytes leave 2 at the end: 2 * 4 / 3 + 1 = 3, so the code has 15 characters.
    size_t chars = std::min<size_t>(4, (bytes.size() - i) * 4 / 3 + 1);
    for (size_t k = 0; k < chars; ++k) code.push_back(kAlphabet[(v >> (18 - 6 * k)) & 63]);
  }
  MemoryPrefs prefs;
  Save(prefs, Sample(50, 3));
  auto before = prefs.Entries();
  // With a checksum that fits, the version is the one thing left to refuse.
  EXPECT_EQ(ProgressCode::Apply(prefs, code), ProgressCode::Result::UnknownVersion) << code;
  EXPECT_EQ(prefs.Entries(), before);
  EXPECT_NE(ProgressCode::Message(ProgressCode::Result::UnknownVersion),
            ProgressCode::Message(ProgressCode::Result::BadChecksum));
}

}  // namespace
}  // namespace qt
