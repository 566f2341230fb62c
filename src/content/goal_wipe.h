// The goal wipe of the clear screen: an opening that grows over the goal and plays its six
// painted frames, then a shower of confetti.
#pragma once

namespace qt {

class Engine;
class SceneObject;

// Adds the wipe under `clearScreen` (the clear screen's template root), drawn below its panel.
void AddGoalWipe(Engine& engine, SceneObject& clearScreen);

}  // namespace qt
