// `quarterturn report [PATH] [--json] ...`: the difficulty report of one stage or a folder of
// them, with the rules the shipped stages keep.
#pragma once

namespace qt {

int ReportCommand(int argc, char** argv);

}  // namespace qt
