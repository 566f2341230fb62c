#include "content/palette.h"

#include <algorithm>
#include <array>

#include "content/game_assets.h"

namespace qt {
namespace {

// The block colours every world shares: blue piece, orange loose cubes, pale ghosts, gold
// keys, plum keyholes, green goal, red prohibited cells.
constexpr Color kPiece{0.24f, 0.56f, 1.0f, 1};
constexpr Color kUnion{1.0f, 0.60f, 0.18f, 1};
constexpr Color kGhost{0.86f, 0.88f, 1.0f, 1};  // opaque until it joins and fades
constexpr Color kKey{1.0f, 0.80f, 0.16f, 1};
constexpr Color kKeyhole{0.46f, 0.30f, 0.62f, 1};
constexpr Color kGoal{0.30f, 0.84f, 0.46f, 1};
constexpr Color kProhibition{0.96f, 0.28f, 0.30f, 1};
constexpr Color kDoor{0.93f, 0.62f, 0.34f, 1};
constexpr Color kHinge{0.62f, 0.64f, 0.72f, 1};
constexpr Color kPlate{1.0f, 0.82f, 0.30f, 1};
constexpr Color kHaze{0.72f, 0.52f, 1.0f, 0.42f};

WorldPalette Make(Color top, Color middle, Color bottom, Color floorA, Color floorB, Color wall) {
  return {top,  middle,   bottom, floorA,       floorB, wall,   kPiece, kUnion, kGhost,
          kKey, kKeyhole, kGoal,  kProhibition, kDoor,  kHinge, kPlate, kHaze};
}

const std::array<WorldPalette, kWorlds> kPalettes = {
    // Meadow: blue sky, cream tiles, hedge-green walls.
    Make({0.36f, 0.66f, 0.98f, 1}, {0.62f, 0.84f, 1.0f, 1}, {0.90f, 0.97f, 1.0f, 1},
         {0.95f, 0.91f, 0.76f, 1}, {0.86f, 0.88f, 0.72f, 1}, {0.44f, 0.72f, 0.40f, 1}),
    // Beach: sunset sky, sand, terracotta.
    Make({1.0f, 0.60f, 0.46f, 1}, {1.0f, 0.80f, 0.58f, 1}, {1.0f, 0.94f, 0.80f, 1},
         {0.96f, 0.86f, 0.66f, 1}, {0.90f, 0.78f, 0.58f, 1}, {0.86f, 0.50f, 0.36f, 1}),
    // Candy: pink sky, white icing, lilac walls.
    Make({0.96f, 0.52f, 0.78f, 1}, {1.0f, 0.74f, 0.88f, 1}, {1.0f, 0.93f, 0.97f, 1},
         {0.96f, 0.90f, 0.93f, 1}, {0.90f, 0.80f, 0.88f, 1}, {0.68f, 0.52f, 0.90f, 1}),
    // Ice: teal sky, frost, glacier blue.
    Make({0.30f, 0.72f, 0.86f, 1}, {0.62f, 0.90f, 0.96f, 1}, {0.92f, 0.99f, 1.0f, 1},
         {0.86f, 0.94f, 0.98f, 1}, {0.76f, 0.86f, 0.94f, 1}, {0.44f, 0.66f, 0.90f, 1}),
    // Night: deep blue sky, moonlit tiles, indigo walls.
    Make({0.10f, 0.12f, 0.34f, 1}, {0.26f, 0.24f, 0.56f, 1}, {0.52f, 0.42f, 0.74f, 1},
         {0.78f, 0.79f, 0.92f, 1}, {0.68f, 0.70f, 0.86f, 1}, {0.40f, 0.40f, 0.70f, 1}),
};

}  // namespace

const WorldPalette& PaletteOfWorld(int world) {
  return kPalettes[static_cast<size_t>(std::clamp(world, 0, kWorlds - 1))];
}

int WorldOfStagePath(std::string_view path) {
  size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  int number = 0;
  size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
    number = number * 10 + (name[i] - '0');
  if (i == 0 || number < 1 || name.substr(i) != ".stage") return 0;
  return std::min((number - 1) / kStagesPerWorld, kWorlds - 1);
}

}  // namespace qt
