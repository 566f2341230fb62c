// The desktop front end: a GLFW window (portrait 540 x 960 unless told otherwise, resizable)
// with a GLES 3 context (or GL 3.3 core where ES is missing), the mouse as the pointer, OpenAL
// sound (silent without a device), the file preference storage, and the engine run at its
// target frame rate. QUARTERTURN_GL=core in the environment asks for the desktop GL context.
// F1 and F12 reach the program as its debug-view and screenshot key events.
#pragma once

#include "platform/app_desc.h"

namespace qt {

// Opens the window, calls `desc.start` and runs frames until the window closes or
// `desc.frame` says to stop. Returns the program's exit status.
int RunDesktop(const AppDesc& desc);

// Whether a display is there to open a window on.
bool DesktopAvailable();

}  // namespace qt
