// The tutorial overlays a stage can open with: one per name of tutorial_names.h, each a few
// pages of small board pictures and short sentences, turned by drag or the two arrows, closed
// by "TutorialCloseButton".
#pragma once

#include <string_view>

namespace qt {

class Engine;
class SceneObject;

// Adds overlay `name` to the scene being built, on a canvas above the stage's own interface:
// the overlay's root object bears the name. Null (and nothing added) for a name without pages.
SceneObject* BuildTutorialOverlay(Engine& engine, std::string_view name);

}  // namespace qt
