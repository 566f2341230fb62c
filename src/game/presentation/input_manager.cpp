#include "game/presentation/input_manager.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/input_field.h"

namespace qt {
namespace {

bool IsStageNumber(const std::string& text) {
  return !text.empty() && text[0] != '0' &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void InputManager::Start() {
  inputField = Object().FindOwn<InputField>();
  InitInputField();
}

void InputManager::InitInputField() {
  InputField* field = inputField.Get();
  if (!field) return;
  field->text.clear();
  field->Focus();
}

void InputManager::InputLogger() {
  InputField* field = inputField.Get();
  LogDebug(field ? field->text : std::string());
  InitInputField();
}

void InputManager::Jump() {
  InputField* field = inputField.Get();
  std::string text = field ? field->text : std::string();
  std::string name = "Stage" + text;
  Engine& engine = Object().GetEngine();
  // Handing any text to the loader would let "Select" open the select screen and an unknown
  // name fail later; a stage number is all this field is for.
  if (!IsStageNumber(text) || engine.SceneIndex(name) < 0) {
    LogError("<InputManager:Jump> no stage scene for \"" + text + "\"");
  } else {
    LogDebug(name);
    engine.LoadScene(name);
  }
  InitInputField();
}

}  // namespace qt
