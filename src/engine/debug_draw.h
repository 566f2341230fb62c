// Debug shapes recorded for the renderer's debug view.
#pragma once

namespace qt {

class DebugDraw {};

}  // namespace qt
