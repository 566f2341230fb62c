// The settings panel of the title and the stage select screen: music and effects on or off
// (applied at once, kept under keys of their own) and the progress code, shown to be copied
// or entered to bring progress from another device.
#pragma once

#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Button;
class InputField;
class Text;

class SettingsPanel : public ComponentOf<SettingsPanel> {
 public:
  ObjectRef panel;  // shown while open
  Ref<Text> musicLabel;
  Ref<Text> effectsLabel;
  Ref<Text> codeText;  // the code shown to be copied
  Ref<InputField> codeField;
  Ref<Text> codeMessage;

  // Where the platform can, it also puts a shown code on the clipboard (the web build sets
  // this).
  static std::function<void(const std::string&)> copyToClipboard;

  void Open();
  void Close();
  void ToggleMusic();
  void ToggleEffects();
  void ShowCode();
  void ApplyCode();

 protected:
  void Start() override;

 private:
  void ShowSettings();
};

}  // namespace qt
