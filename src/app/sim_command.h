// `quarterturn sim STAGE_FILE [--swipes SEQ] [--stage-number N] [--fps F]`. N is the stage's
// place in the game, 1 to 50 (the game holds 50 stages), F from 1 to 1000.
#pragma once

namespace qt {

int SimCommand(int argc, char** argv);

}  // namespace qt
