// Makes sure a music player and a transition screen exist, so that any scene can be opened
// first. A copy made while one is registered removes itself (SingletonComponent).
#pragma once

#include <string>

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class FadeAndMusicCreator : public ComponentOf<FadeAndMusicCreator> {
 public:
  ObjectRef musicPrefab;             // template carrying a Music
  ObjectRef transitionscreenprefab;  // template carrying a TransitionScreen
  // Names that stand for an existing player and screen; only a shortcut before copying.
  std::string _Music_PrefabName = "MusicManager";
  std::string _TransitionScreen_PrefabName = "FadeCanvas";

 protected:
  void Start() override;
};

}  // namespace qt
