// The windowed game: `quarterturn` without arguments opens it on its first scene, and
// `quarterturn play --stage N` opens stage N directly, the saved progress prepared as a visit
// of the stage select screen prepares it.
//
// Development flags of `play`: --file STAGE_FILE plays that file in stage N's place, --swipes SEQ
// plays swipes (F, B, L, R) one after the other,
// --screenshot FRAME:PATH saves a PNG after that frame (repeatable), --frames N ends after N
// frames, --bench-frames N times N frames with a roll every second and prints the figures,
// --size WxH, --debug (the debug view, F1 in the window, and the maintenance panel), --prefs DIR.
// `--help` lists them.
#pragma once

#include <string>
#include <vector>

#include "app/frame_hooks.h"

namespace qt {

struct PlayOptions {
  int stage = 0;          // 0: the title
  std::string stageFile;  // played in stage `stage`'s place
  std::string swipes;
  std::vector<Screenshot> screenshots;
  long long frames = 0;  // 0: until the window closes
  int benchFrames = 0;
  int width = 0, height = 0;  // 0: the window's default size
  bool debugView = false;
  std::string prefsDirectory;  // empty: the user's data directory
};

// Reads play's flags. False when the command is done, with `status` its exit status: 0 after
// --help, 2 after a usage error (printed).
bool ReadPlayOptions(int argc, char** argv, PlayOptions& options, int& status);

// Without a display (or a desktop build) it says so and returns 1.
int RunGame();
int PlayCommand(int argc, char** argv);

}  // namespace qt
