// The progress code: the saved progress arrays as a short text a player can carry to another
// device, in URL-safe characters (A-Z a-z 0-9 - _). Its bytes, before the URL-safe Base64:
//
//   byte 0        version, 1
//   bytes 1..2    element count n, little-endian
//   then          four bit blocks of (n + 7) / 8 bytes each, element i = bit (i % 8) of byte
//                 i / 8: stages cleared, missions cleared, stages selectable, pictures revealed
//   last 4 bytes  CRC-32 of every byte before them, little-endian
//
// A good code is merged into the saved progress: a flag set in either is set, nothing already
// earned is lost, and the arrays keep the longer length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qt {

class PrefStore;

struct ProgressArrays {
  std::vector<bool> stage, mission, selectOk, clearEffect;

  friend bool operator==(const ProgressArrays&, const ProgressArrays&) = default;
};

class ProgressCode {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr int kMaxStages = 4096;

  enum class Result { Applied, NotACode, BadChecksum, UnknownVersion };

  static std::string Encode(const ProgressArrays& arrays);
  // Fills `out` only when the code is good. Spaces and line breaks around the code are ignored.
  static Result Decode(std::string_view code, ProgressArrays& out);
  // Words for the player.
  static const char* Message(Result result);

  // The arrays under "Stage", "Mission", "SelectOK" and "ClearEffect", all as long as
  // "StageCount" says (missing elements read as false).
  static ProgressArrays ReadSaved(const PrefStore& prefs);
  // Sets in `into` every flag set in `from`, growing `into` to the longer length.
  static void Merge(ProgressArrays& into, const ProgressArrays& from);
  // Decodes `code` and, when it is good, merges it into the saved progress and into the
  // progress store's records of this run, and writes the saved progress at once. A refused
  // code changes nothing.
  static Result Apply(PrefStore& prefs, std::string_view code);
};

}  // namespace qt
