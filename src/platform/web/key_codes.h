// The page's keyboard codes (KeyboardEvent.code: the key's place, whatever the layout prints on
// it) to the engine's keys.
#pragma once

#include <optional>
#include <string_view>

#include "engine/input.h"

namespace qt {

std::optional<Key> KeyOfCode(std::string_view code);

}  // namespace qt
