// Clips the UI below its object to the object's rectangle: graphics of its descendants are
// drawn only inside it, and the pointer reaches them only there. Clips nest (a graphic is
// clipped to every enabled clip above it). The rectangle is taken as it lies on the screen,
// before any rotation.
#pragma once

#include "engine/object.h"

namespace qt {

class RectClip : public ComponentOf<RectClip> {};

}  // namespace qt
