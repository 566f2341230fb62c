// `quarterturn solve STAGE_FILE [--max-states N]`: a shortest solution on the rules model.
#pragma once

namespace qt {

int SolveCommand(int argc, char** argv);

}  // namespace qt
