// The maintenance panel for development on a device: a field to jump straight to a typed stage
// number, a button that echoes the field to the log, and the list of music tracks. Players do
// not meet it: it is added only when the program is started with it (`--debug`, `?debug=1`).
#pragma once

#include "content/game_assets.h"

namespace qt {

class Engine;

// Adds the panel, on its own canvas at the bottom of the screen, to the scene being built.
void AddMaintenancePanel(Engine& engine, const GameAssets& assets);

}  // namespace qt
