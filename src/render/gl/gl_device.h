// The GLES 3 / WebGL 2 device. Works on a desktop GL 3.3 core context as well: the shaders
// are the same, only their #version line differs. Make it once the context is current.
#pragma once

#include <memory>

#include "render/device.h"

namespace qt::render {

// Reads the current context's version to choose the shading language line. Null (with one
// error-log line) when no usable context is current.
std::unique_ptr<Device> CreateGlDevice();

}  // namespace qt::render
