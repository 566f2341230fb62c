/*
 * Switches a panel object on and off and carries the settings between the saved preferences, the
 * Music instance and the labels. The preferences hold the state: a toggle reads it there, stores
 * the opposite, tells Music and refreshes the labels from what was stored. Progress codes go out
 * through ShowCode and come in through ApplyCode, and both report in codeMessage. References that
 * are not set are skipped.
 */
#include "game/assist/settings_panel.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/flow/music.h"
#include "game/flow/sound_settings.h"
#include "game/progress/progress_code.h"

namespace qt {

std::function<void(const std::string&)> SettingsPanel::copyToClipboard;

void SettingsPanel::Start() {
  if (SceneObject* p = panel.Get()) p->SetActive(false);
}

void SettingsPanel::Open() {
  if (SceneObject* p = panel.Get()) p->SetActive(true);
  // Clears the code and result left from the last visit; text typed into codeField stays.
  if (Text* m = codeMessage.Get()) m->text.clear();
  if (Text* c = codeText.Get()) c->text.clear();
  ShowSettings();
}

void SettingsPanel::Close() {
  if (SceneObject* p = panel.Get()) p->SetActive(false);
}

void SettingsPanel::ShowSettings() {
  const PrefStore& prefs = Object().GetEngine().Prefs();
  if (Text* t = musicLabel.Get())
    t->text = SoundSettings::MusicOn(prefs) ? "Music: on" : "Music: off";
  if (Text* t = effectsLabel.Get())
    t->text = SoundSettings::EffectsOn(prefs) ? "Effects: on" : "Effects: off";
}

void SettingsPanel::ToggleMusic() {
  PrefStore& prefs = Object().GetEngine().Prefs();
  bool on = !SoundSettings::MusicOn(prefs);
  SoundSettings::SetMusicOn(prefs, on);
  // Without a Music instance, just the stored preference and the label change.
  if (Music* music = Music::Instance()) music->SetMusicOn(on);
  ShowSettings();
}

void SettingsPanel::ToggleEffects() {
  PrefStore& prefs = Object().GetEngine().Prefs();
  bool on = !SoundSettings::EffectsOn(prefs);
  SoundSettings::SetEffectsOn(prefs, on);
  if (Music* music = Music::Instance()) music->SetEffectsOn(on);
  ShowSettings();
}

void SettingsPanel::ShowCode() {
  std::string code = ProgressCode::Encode(ProgressCode::ReadSaved(Object().GetEngine().Prefs()));
  if (Text* c = codeText.Get()) c->text = code;
  if (Text* m = codeMessage.Get()) m->text = "Copy this code to the other device";
  // Empty unless a platform has set it, and calling an empty std::function throws.
  if (copyToClipboard) copyToClipboard(code);
}

void SettingsPanel::ApplyCode() {
  InputField* field = codeField.Get();
  if (!field) return;
  Engine& engine = Object().GetEngine();
  ProgressCode::Result result = ProgressCode::Apply(engine.Prefs(), field->text);
  if (Text* m = codeMessage.Get()) m->text = ProgressCode::Message(result);
  LogDebug(std::string("progress code: ") + ProgressCode::Message(result));
  // Any other result leaves the typed code in the field, where it can be corrected, and the scene
  // as it is.
  if (result != ProgressCode::Result::Applied) return;
  field->text.clear();
  // The stage buttons show the merged progress once the screen is built again.
  if (engine.ActiveScene().name == "StageSelect") engine.LoadScene("StageSelect");
}

}  // namespace qt
