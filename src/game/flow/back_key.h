// The system's way back (the browser's Back) on a screen that has somewhere to go back to: a
// fading change to JumpSceneName, through the same scene change as the screen's buttons. The
// object also holds the SceneChangeTemplate that runs it. The first scene has none, so there Back
// leaves the game to the system.
#pragma once

#include <string>

#include "engine/object.h"

namespace qt {

class BackKey : public ComponentOf<BackKey> {
 public:
  std::string JumpSceneName;

 protected:
  void OnFrame() override;
};

}  // namespace qt
