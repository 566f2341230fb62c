// The stage select screen: one page per world on a paged strip, each page with the world's
// completion picture (one piece per stage), its mission medals and its ten stage buttons; the
// page arrows and the page number above the strip.
#pragma once

#include <vector>

#include "content/game_assets.h"

namespace qt {

class Engine;

void BuildStageSelect(Engine& engine, const GameAssets& assets, int stageCount);

}  // namespace qt
