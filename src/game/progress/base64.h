// Base64 with the standard alphabet ("+" and "/") and "=" padding, as saved progress stores it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qt {

class Base64 {
 public:
  static std::string Encode(const std::vector<uint8_t>& bytes);
  // Nothing when the text is not padded Base64 of the standard alphabet (wrong length, a
  // foreign character, padding anywhere but the end).
  static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};

}  // namespace qt
