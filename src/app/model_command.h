// `quarterturn model STAGE_FILE [--swipes SEQ] [--fps F]`: the swipes replayed on the rules model.
#pragma once

namespace qt {

int ModelCommand(int argc, char** argv);

}  // namespace qt
