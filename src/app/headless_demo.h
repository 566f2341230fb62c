// A short run of the engine without a display: a cube rolls a few quarter turns while the
// frames tick, and its resting cell is printed after each roll.
#pragma once

namespace qt {

// Returns the process exit code: 0 when every roll ended on the expected cell.
int RunHeadlessDemo();
// `quarterturn demo`: the same, with --help.
int DemoCommand(int argc, char** argv);

}  // namespace qt
