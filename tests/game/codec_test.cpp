/*
 * Checks how progress is turned into stored text and back, and how two saves are merged. A boolean
 * array becomes a block made of a tag byte, a little-endian 32-bit count and bits packed lowest
 * first; the block then becomes Base64 text in one string entry of the store. A 64-bit number is
 * stored instead as two integer entries. Tests build their own MemoryPrefs, so none depends on
 * another, and open a LogCapture before a read to tell logged failures from silent ones. The merge
 * test works on bare entry maps without a store.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs.h"
#include "game/progress/array_prefs.h"
#include "game/progress/base64.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

// trueCount must not exceed size, because v[i] is not range-checked. FirstTrue(50, 10) sets
// elements 0 to 9 and leaves the other forty false.
std::vector<bool> FirstTrue(size_t size, size_t trueCount) {
  std::vector<bool> v(size, false);
  for (size_t i = 0; i < trueCount; ++i) v[i] = true;
  return v;
}

// Encodes a hand-written block without going through EncodeBoolArray, so a test can store headers
// and bit bytes that disagree.
std::string Text(const std::vector<uint8_t>& block) { return Base64::Encode(block); }

TEST(Base64, EncodesAndDecodesStandardPaddedText) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Lengths zero to six cover each remainder by three: one leftover byte gives two padding
  // characters, two give one. The last row reaches both symbols of the alphabet: FB FF splits into
  // 62, 63 and 60, which are '+', '/' and '8'.
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff", "+/8="},
  };
  for (const Case& c : cases) {
    // Copying through iterators converts each char to uint8_t, so "\xfb" becomes 0xFB even where
    // char is signed.
    const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Base64::Encode(bytes), c.text);
    // Decode returns an optional, so this also demands that a value is present: empty text must
    // decode to an empty vector, not to a failure.
    EXPECT_EQ(Base64::Decode(c.text), bytes) << c.text;
  }
}

TEST(Base64, RejectsTextThatIsNotPaddedBase64) {
  // Covers lengths that are not a multiple of four, padding that is misplaced or too long,
  // characters outside the alphabet, and a second group after a padded one.
  for (const char* text :
       {"Zg", "Zm9vY", "Zg=a", "Z===", "====", "Zm9v!A==", "Zm 9v", "=Zg=", "Zg==Zm8="})
    EXPECT_FALSE(Base64::Decode(text).has_value()) << text;
}

// The stored form is read back by later versions, so these texts are fixed.
TEST(BoolArrayCodec, WorkedExamplesInBothDirections) {
  struct Case {
    std::vector<bool> values;
    std::vector<uint8_t> block;
    std::string text;
  };
  // True, false, true sets bits 0 and 2, giving 0x05. Fifty elements (0x32) need seven bit bytes;
  // with ten set, the first is full and elements 8 and 9 are bits 0 and 1 of the second, 0x03.
  const Case cases[] = {
      {{}, {0x02, 0, 0, 0, 0}, "AgAAAAA="},
      {{true, false, true}, {0x02, 3, 0, 0, 0, 0x05}, "AgMAAAAF"},
      {FirstTrue(50, 1), {0x02, 0x32, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0}, "AjIAAAABAAAAAAAA"},
      {FirstTrue(50, 10), {0x02, 0x32, 0, 0, 0, 0xFF, 0x03, 0, 0, 0, 0, 0}, "AjIAAAD/AwAAAAAA"},
  };
  for (const Case& c : cases) {
    MemoryPrefs prefs;
    EXPECT_EQ(ArrayPrefs::EncodeBoolArray(c.values), c.block) << c.text;
    EXPECT_TRUE(ArrayPrefs::SetBoolArray(prefs, "Stage", c.values));
    EXPECT_EQ(prefs.ReadString("Stage"), c.text);

    // A second store holds the fixed text, so decoding is checked against the table and not
    // against what the encoder has just written.
    MemoryPrefs stored;
    stored.WriteString("Mission", c.text);
    EXPECT_EQ(ArrayPrefs::GetBoolArray(stored, "Mission"), c.values) << c.text;
  }
}

TEST(BoolArrayCodec, BitBytesFollowTheCount) {
  // Eight elements fill one bit byte; the ninth starts a second.
  std::vector<bool> eight = FirstTrue(8, 8);
  std::vector<bool> nine(9, false);
  // Only the ninth element is set, so the first bit byte is zero but must still be written to keep
  // the second in its place.
  nine[8] = true;
  EXPECT_EQ(ArrayPrefs::EncodeBoolArray(eight), (std::vector<uint8_t>{0x02, 8, 0, 0, 0, 0xFF}));
  EXPECT_EQ(ArrayPrefs::EncodeBoolArray(nine),
            (std::vector<uint8_t>{0x02, 9, 0, 0, 0, 0x00, 0x01}));

  MemoryPrefs prefs;
  // Both arrays go under the same key, so the second write must fully replace the first.
  for (const std::vector<bool>& values : {eight, nine}) {
    ArrayPrefs::SetBoolArray(prefs, "SelectOK", values);
    EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "SelectOK"), values);
  }
}

// Only the count is bounded. The last row's count bytes 00 00 01 00 mean 65,536, accepted even
// with no bit bytes; one more is treated as corrupt further down.
TEST(BoolArrayCodec, CountDecidesTheLengthWhateverTheBitBytes) {
  struct Case {
    std::vector<uint8_t> block;
    std::vector<bool> values;
  };
  const Case cases[] = {
      // Too few bit bytes: the missing elements read as false.
      {{0x02, 12, 0, 0, 0, 0xFF},
       {true, true, true, true, true, true, true, true, false, false, false, false}},
      {{0x02, 4, 0, 0, 0}, {false, false, false, false}},
      // Bits beyond the count are ignored.
      {{0x02, 3, 0, 0, 0, 0xFF}, {true, true, true}},
      {{0x02, 0, 0, 0, 0, 0xFF, 0xFF}, {}},
      // The largest count taken.
      {{0x02, 0x00, 0x00, 0x01, 0x00}, std::vector<bool>(65536, false)},
  };
  LogCapture log;
  for (const Case& c : cases) {
    MemoryPrefs prefs;
    prefs.WriteString("Stage", Text(c.block));
    EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "Stage"), c.values) << Text(c.block);
  }
  EXPECT_TRUE(log.Errors().empty());
}

TEST(BoolArrayCodec, AnotherTagIsNotABooleanArray) {
  MemoryPrefs prefs;
  // Everything but the tag is well formed, which is why the message differs from the one for
  // corrupt entries.
  prefs.WriteString("Stage", Text({0x03, 3, 0, 0, 0, 0x05}));
  LogCapture log;
  EXPECT_TRUE(ArrayPrefs::GetBoolArray(prefs, "Stage").empty());
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Stage is not a boolean array"});
}

TEST(BoolArrayCodec, CorruptEntriesReadAsEmptyAndLeaveTheStoreAlone) {
  const std::string cases[] = {
      "",                                       // no bytes at all
      Text({0x02, 3, 0, 0}),                    // shorter than the header
      "AgMAAAA",                                // not a multiple of four characters
      "AgMA*AAF",                               // a character outside the alphabet
      "Ag=AAAAF",                               // padding in the middle
      Text({0x02, 0xFF, 0xFF, 0xFF, 0xFF, 1}),  // count -1
      Text({0x02, 0x00, 0x00, 0x00, 0x80}),     // the most negative count
      Text({0x02, 0x01, 0x00, 0x01, 0x00}),     // 65,537 elements
      Text({0x02, 0xFF, 0xFF, 0xFF, 0x7F}),     // the largest 32-bit count
  };
  for (const std::string& text : cases) {
    MemoryPrefs prefs;
    prefs.WriteString("Mission", text);
    // An intact neighbour and a number sit beside the damaged entry, to show that reading it
    // neither repairs, removes nor disturbs anything.
    prefs.WriteString("Stage", "AgMAAAAF");
    ArrayPrefs::SetLong(prefs, "StageCount", 3);
    const auto before = prefs.Entries();

    LogCapture log;
    EXPECT_TRUE(ArrayPrefs::GetBoolArray(prefs, "Mission").empty()) << text;
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Corrupt preference file for Mission"})
        << text;
    EXPECT_EQ(prefs.Entries(), before);
    EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "Stage"), (std::vector<bool>{true, false, true}));
  }
}

// An absent key is silent, whereas a key that holds an empty string is logged as corrupt.
TEST(BoolArrayCodec, AbsentKeyReadsEmptyWithoutALogLine) {
  MemoryPrefs prefs;
  LogCapture log;
  EXPECT_TRUE(ArrayPrefs::GetBoolArray(prefs, "ClearEffect").empty());
  EXPECT_TRUE(log.Errors().empty());
}

TEST(LongCodec, SplitsIntoSignedHalvesAndJoinsThem) {
  struct Case {
    const char* key;
    int64_t value;
    int32_t low;
    int32_t high;
  };
  // The low half is bits 0 to 31 read as a signed number. 0x180000000 has low bits 0x80000000,
  // which is INT32_MIN, and high half 1; joining must not spread the low half's sign into the high
  // half.
  const Case cases[] = {
      {"CurPage", -2, -2, -1},
      {"StageCount", 50, 50, 0},
      {"CurPage", 0, 0, 0},
      {"Big", int64_t{0x180000000}, INT32_MIN, 1},
      {"Big", INT64_MIN, 0, INT32_MIN},
      {"Big", INT64_MAX, -1, INT32_MAX},
  };
  for (const Case& c : cases) {
    MemoryPrefs prefs;
    ArrayPrefs::SetLong(prefs, c.key, c.value);
    // The fallback 7 is no case's expected half, so a missing entry cannot pass.
    EXPECT_EQ(prefs.ReadInt(std::string(c.key) + "_lowBits", 7), c.low) << c.value;
    EXPECT_EQ(prefs.ReadInt(std::string(c.key) + "_highBits", 7), c.high) << c.value;
    EXPECT_EQ(prefs.Entries().size(), 2u);

    MemoryPrefs stored;
    stored.WriteInt(std::string(c.key) + "_lowBits", c.low);
    stored.WriteInt(std::string(c.key) + "_highBits", c.high);
    EXPECT_EQ(ArrayPrefs::GetLong(stored, c.key), c.value);
  }
}

TEST(LongCodec, AbsentHalvesReadAsZeroOrAsTheFallbacksHalves) {
  MemoryPrefs prefs;
  EXPECT_EQ(ArrayPrefs::GetLong(prefs, "StageCount"), 0);
  EXPECT_EQ(ArrayPrefs::GetLong(prefs, "CurPage", -2), -2);

  // With one half present, the fallback still supplies the other; the stored low half is kept.
  prefs.WriteInt("CurPage_lowBits", 5);
  EXPECT_EQ(ArrayPrefs::GetLong(prefs, "CurPage"), 5);
  // The high half comes from -2, that is all ones.
  EXPECT_EQ(ArrayPrefs::GetLong(prefs, "CurPage", -2), static_cast<int64_t>(0xFFFFFFFF00000005));
}

// Two copies' saves merged: every flag set in either survives, the longer array's length wins
// and the count covers it; keys that are not progress are left to the last writer.
TEST(ProgressMerge, KeepsEveryFlagEitherCopySet) {
  using Entries = PrefStore::EntryMap;
  auto array = [](std::vector<bool> v) -> PrefStore::Value {
    return Base64::Encode(ArrayPrefs::EncodeBoolArray(v));
  };
  // Takes the map by value and returns the changed copy, adding both halves of the count.
  auto withCount = [](Entries e, int64_t count) {
    ArrayPrefs::SetLongIn(e, "StageCount", count);
    return e;
  };
  struct Case {
    const char* name;
    Entries stored, ours, expected;
  };
  // The first row is an element-wise OR: 110 with 101 gives 111. In the last, -4294967284 has low
  // half 12 and high half -1, so the count is negative though its low half alone looks plausible;
  // the merged count comes from the longer array, 3.
  const Case cases[] = {
      {"each cleared a stage", withCount({{"Stage", array({true, true, false})}}, 3),
       withCount({{"Stage", array({true, false, true})}}, 3),
       withCount({{"Stage", array({true, true, true})}}, 3)},
      {"ours shorter: the stored tail stays",
       withCount({{"Stage", array({false, false, true, true})}}, 4),
       withCount({{"Stage", array({true, false})}}, 2),
       withCount({{"Stage", array({true, false, true, true})}}, 4)},
      {"ours unreadable: the stored array stands", withCount({{"Mission", array({true})}}, 1),
       withCount({{"Mission", std::string("not base64")}}, 1),
       withCount({{"Mission", array({true})}}, 1)},
      {"stored unreadable: ours stands",
       {{"SelectOK", std::string("AgAA")}},
       withCount({{"SelectOK", array({true, true})}}, 2),
       withCount({{"SelectOK", array({true, true})}}, 2)},
      {"the page is the last writer's, and no count appears from nothing",
       {{"CurPage_lowBits", int32_t{-3}}, {"CurPage_highBits", int32_t{-1}}},
       {{"CurPage_lowBits", int32_t{-1}}, {"CurPage_highBits", int32_t{-1}}},
       {{"CurPage_lowBits", int32_t{-1}}, {"CurPage_highBits", int32_t{-1}}}},
      {"a damaged count is covered by the arrays",
       withCount({{"ClearEffect", array({false, true, true})}}, -1),
       withCount({{"ClearEffect", array({true})}}, -4294967284),
       withCount({{"ClearEffect", array({true, true, true})}}, 3)},
  };
  for (const Case& c : cases) {
    // MergeSaved writes into its second argument, so starting from our entries makes us the last
    // writer. Comparing whole maps also catches stray keys.
    Entries merged = c.ours;
    StageAndMissionClearManager::MergeSaved(c.stored, merged);
    EXPECT_EQ(merged, c.expected) << c.name;
  }
}

TEST(BoolArrayCodec, DecodingWithoutTheStoreLogsNothingAndNamesTheFault) {
  LogCapture log;
  // Starts at the value not expected first, so the check proves that the call wrote it. "AgAA"
  // decodes to three bytes, fewer than the five-byte header.
  BoolArrayFault fault = BoolArrayFault::NotBoolArray;
  EXPECT_FALSE(ArrayPrefs::DecodeBoolArray("AgAA", &fault));
  EXPECT_EQ(fault, BoolArrayFault::Corrupt);
  EXPECT_FALSE(ArrayPrefs::DecodeBoolArray(Base64::Encode({3, 0, 0, 0, 0}), &fault));
  EXPECT_EQ(fault, BoolArrayFault::NotBoolArray);
  EXPECT_FALSE(ArrayPrefs::DecodeBoolArray(Base64::Encode({2, 0xff, 0xff, 0xff, 0xff}), &fault))
      << "a negative count";
  EXPECT_EQ(fault, BoolArrayFault::Corrupt);
  // The fault pointer may be left out.
  EXPECT_EQ(ArrayPrefs::DecodeBoolArray("AgMAAAAF"), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace qt
