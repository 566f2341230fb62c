// `quarterturn sim STAGE_FILE [--swipes SEQ] [--stage-number N] [--fps F]`
#pragma once

namespace qt {

int SimCommand(int argc, char** argv);

}  // namespace qt
