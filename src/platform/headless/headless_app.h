// The headless way of running an application description: no window, no devices, frames of a
// fixed length stepped one after the other (the engine's FrameStepper).
#pragma once

#include "platform/app_desc.h"

namespace qt {

// Runs `desc` with no display and no devices: a fresh engine (in-memory storage, silent
// audio) with a screen of `width` x `height` pixels (the engine's 1080 x 1920), frames of
// `fixedFrameTime` (1/60 s) until `frame` says to stop (without it, one frame). Nothing is
// drawn: frames have no device and `drawn` runs with the frame stepped. Returns 0.
int RunHeadless(const AppDesc& desc);

}  // namespace qt
