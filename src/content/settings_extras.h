// The settings button and panel of the title and the stage select screen: "SettingsButton"
// opens it; "MusicToggle", "EffectsToggle", the progress code ("ProgressCodeCopy" shows it in
// "ProgressCodeText", "ProgressCodeField" and "ProgressCodeApply" take one) and
// "SettingsClose".
#pragma once

namespace qt {

class Engine;

// Builds its own canvas above the screen's; call from a scene builder.
void AddSettingsPanel(Engine& engine);

}  // namespace qt
