// Template of the clear result screen that the controller creates when a stage is cleared.
#pragma once

#include "content/game_assets.h"
#include "engine/handle.h"

namespace qt {

class Engine;

ObjectRef MakeClearScreenTemplate(Engine& engine, const GameAssets& assets);

}  // namespace qt
