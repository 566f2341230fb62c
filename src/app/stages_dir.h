// Where the stages the program ships with are: beside the installed program (stages/ or
// ../share/quarterturn/stages), else, in a build tree, the source tree's stages/.
#pragma once

#include <string>

namespace qt {

std::string ShippedStagesDir();

}  // namespace qt
