// Templates of the objects that outlive scene changes: the music player and the transition
// screen, which every scene's FadeAndMusicCreator copies when they are missing.
#pragma once

#include <string>

#include "content/game_sounds.h"
#include "engine/handle.h"

namespace qt {

class Engine;

ObjectRef MakeMusicTemplate(Engine& engine, const GameSounds& sounds);
ObjectRef MakeTransitionTemplate(Engine& engine);
// Adds a FadeAndMusicCreator bound to the two templates to the scene being built.
// The system's Back on this screen: a fading change to `sceneName`.
void AddBackKey(Engine& engine, const std::string& sceneName);
void AddFadeAndMusicCreator(Engine& engine, ObjectRef music, ObjectRef transition);

}  // namespace qt
