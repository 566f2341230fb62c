/*
 * On start, looks up the player and the screen by name and copies a template only where the lookup
 * finds nothing.
 */
#include "game/flow/fade_and_music_creator.h"

#include "engine/engine.h"

namespace qt {
namespace {

void CreateUnlessFound(Engine& engine, const std::string& name, const ObjectRef& prefab) {
  if (engine.Find(name)) return;
  // A template handle that resolves to nothing is skipped silently.
  if (SceneObject* original = prefab.Get()) engine.CreateCopy(*original);
}

}  // namespace

void FadeAndMusicCreator::Start() {
  Engine& engine = Object().GetEngine();
  CreateUnlessFound(engine, _Music_PrefabName, musicPrefab);
  CreateUnlessFound(engine, _TransitionScreen_PrefabName, transitionscreenprefab);
}

}  // namespace qt
