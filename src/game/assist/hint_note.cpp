/*
 * Decides once, at start, whether the Text on its object is enabled; hints counted later do not
 * change it.
 */
#include "game/assist/hint_note.h"

#include "engine/ui/text.h"
#include "game/assist/hint_tally.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {

void HintNote::Start() {
  bool used = HintTally::Used(StageAndMissionClearManager::CurStageGet()) > 0;
  if (Text* text = Object().FindOwn<Text>()) text->SetEnabled(used);
}

}  // namespace qt
