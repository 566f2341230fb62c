/*
 * Looks a code up by exact, case-sensitive match in a fixed table, where two codes may share a
 * key, as Enter and NumpadEnter do.
 */
#include "platform/web/key_codes.h"

namespace qt {

std::optional<Key> KeyOfCode(std::string_view code) {
  static constexpr struct {
    std::string_view code;
    Key key;
  } kCodes[] = {
      {"ArrowUp", Key::Up},       {"ArrowDown", Key::Down}, {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right}, {"KeyW", Key::W},         {"KeyA", Key::A},
      {"KeyS", Key::S},           {"KeyD", Key::D},         {"KeyR", Key::R},
      {"KeyZ", Key::Z},           {"Enter", Key::Enter},    {"NumpadEnter", Key::Enter},
      {"Space", Key::Space},      {"Escape", Key::Escape},
  };
  for (const auto& c : kCodes)
    if (c.code == code) return c.key;
  // OnKey leaves a key without a match to the browser.
  return std::nullopt;
}

}  // namespace qt
