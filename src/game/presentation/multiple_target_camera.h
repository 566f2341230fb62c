// A camera component without fields or behaviour, kept for scene data that names it.
#pragma once

#include "engine/object.h"

namespace qt {

class MultipleTargetCamera : public ComponentOf<MultipleTargetCamera> {};

}  // namespace qt
