// Plays a stage file on the real game components, headless, with scripted swipes: the engine
// side of `quarterturn sim`, also used by the tests that compare it with the rules model.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/math.h"
#include "puzzle/stage.h"

namespace qt {

struct SimOptions {
  std::string swipes;  // F, B, L, R
  int stageNumber = 1;
  float fps = 60;
};

struct SimResult {
  using Cell = std::array<int, 3>;
  int moves = 0;
  int par = 0;
  Cell root{};
  std::vector<Cell> cubes;  // root cube first, then joined cubes in joining order
  Cell up{};
  Cell forward{};
  bool goal = false;
  bool cleared = false;
  bool clearScreen = false;
  bool stageClear = false;
  bool missionClear = false;
  bool nextSelectOk = false;
  std::vector<Cell> markers;
  long long frames = 0;
  std::vector<std::string> log;
  std::vector<std::string> errors;
};

// Returns false (with a message) for a swipe string holding anything but F, B, L and R.
bool ValidSwipes(const std::string& swipes, std::string& message);
// Reads a --swipes value into `out`, refusing any letter but F, B, L and R.
CommandLine::Parse SwipesParser(std::string& out);

// The screen direction of a swipe letter, y up: F is a swipe up the screen.
Vec2 ScreenDirection(char swipe);

SimResult RunSim(const puzzle::Stage& stage, const SimOptions& options);

}  // namespace qt
