// Button operations for fading scene changes, each with its sound.
#pragma once

#include <string>

#include "engine/object.h"

namespace qt {

class SceneChangeTemplate : public ComponentOf<SceneChangeTemplate> {
 public:
  std::string JumpSceneName;  // the scene Jump loads

  // Fading change to JumpSceneName, sound effect 2.
  void Jump();
  // Fading reload of the active scene by its index, sound effect 7.
  void Reload();
  // Fading change to "StageSelect", sound effect 2.
  void GoHome();
};

}  // namespace qt
