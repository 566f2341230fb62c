// `quarterturn generate [options]`: searches random boards and writes the best as stage files.
#pragma once

namespace qt {

int GenerateCommand(int argc, char** argv);

}  // namespace qt
