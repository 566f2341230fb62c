/*
 * Turns a press of Enter or Space into a click on one stage button. The stages are collected again
 * at each press that gets this far, Choose picks one for the page shown, and KeyShortcut has the
 * last word before the click fires.
 */
#include "game/select/stage_start_key.h"

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/key_shortcut.h"
#include "game/progress/stage.h"
#include "game/select/dynamite_scroll_rect.h"

namespace qt {

Stage* StageStartKey::Choose(const std::vector<Stage*>& stages, int page) {
  Stage* newestOpen = nullptr;
  Stage* next = nullptr;
  for (Stage* s : stages) {
    if (s->World() != page || !s->Get_SelectOK()) continue;
    if (!newestOpen || s->StageNumber() > newestOpen->StageNumber()) newestOpen = s;
    // With stages 1 to 3 open and only 2 uncleared, next is 2 and wins over newestOpen, 3.
    if (!s->Get_StageClear() && (!next || s->StageNumber() > next->StageNumber())) next = s;
  }
  return next ? next : newestOpen;
}

void StageStartKey::OnFrame() {
  Engine& engine = Object().GetEngine();
  const Input& input = engine.GetInput();
  if (!input.AnyKeyPressed() || !(input.KeyPressed(Key::Enter) || input.KeyPressed(Key::Space)))
    return;
  const DynamiteScrollRect* strip = pages.Get();
  if (!strip || strip->IsScrolling()) return;
  scratch_.clear();
  engine.FindComponents(scratch_);
  Stage* chosen = Choose(scratch_, strip->CurPage());
  Button* button = chosen ? chosen->btn.Get() : nullptr;
  if (button && KeyShortcut::TakesTap(*button)) button->onClick.Fire();
}

}  // namespace qt
