// The windowed game: `quarterturn` without arguments opens it on its first scene, and
// `quarterturn play --stage N` opens stage N directly, the saved progress prepared as a visit
// of the stage select screen prepares it.
//
// Development flags of `play`: --file STAGE_FILE plays that file in stage N's place, --swipes SEQ plays swipes (F, B, L, R) one after the other,
// --screenshot FRAME:PATH saves a PNG after that frame (repeatable), --frames N ends after N
// frames, --bench-frames N times N frames with a roll every second and prints the figures,
// --size WxH, --debug (the debug view; F1 in the window), --prefs DIR.
#pragma once

namespace qt {

// Without a display (or a desktop build) it says so and returns 1.
int RunGame();
int PlayCommand(int argc, char** argv);

}  // namespace qt
