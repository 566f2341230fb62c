// The names a stage file's `tutorial` may give: one per tutorial overlay the game has, in the
// order of the mechanics. `check` fails a stage that names any other, and the overlays' pages
// (tutorial_overlay.cpp) are kept one to one with this list.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace qt {

inline constexpr std::array<std::string_view, 5> kTutorialNames{"basics", "union", "ghost", "keys",
                                                                "prohibited"};

inline bool IsTutorialName(std::string_view name) {
  return std::find(kTutorialNames.begin(), kTutorialNames.end(), name) != kTutorialNames.end();
}

}  // namespace qt
