/*
 * Fills in the result screen once and then animates it. Start first copies the move counts from
 * the scene's counters, then prepares the picture, star and buttons from the current stage's
 * record, and finally slides the panel in; the frame and picture fade in when the slide is
 * complete.
 */
#include "game/progress/clear_ui.h"

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/music.h"
#include "game/progress/count.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

int CountOn(Engine& engine, const char* name) {
  SceneObject* o = engine.Find(name);
  count* c = o ? o->FindOwn<count>() : nullptr;
  return c ? c->nam : 0;
}

void SetActive(const ObjectRef& o, bool active) {
  if (SceneObject* object = o.Get()) object->SetActive(active);
}

}  // namespace

bool ClearUI::MissionCleared() const {
  // A missing counter means the mission does not count as cleared; using exactly the par is
  // enough.
  return Design_Count && YourMove && Design_Count->nam >= YourMove->nam;
}

void ClearUI::Start() {
  // The counts have to be copied before MissionCleared is asked below, since it compares these two
  // displays.
  Engine& engine = Object().GetEngine();
  if (YourMove) YourMove->nam = CountOn(engine, "YourMove");
  if (Design_Count) Design_Count->nam = CountOn(engine, "DesignMove");

  StageAndMissionClearManager* store = SAMC.Get();
  std::shared_ptr<StageRecord> record = store ? store->CurStageGet_Stage() : nullptr;
  if (Image* picture = PuzzleImage.Get()) {
    picture->sprite = record ? record->ClearPuzzleImageDirectGet().sprite : nullptr;
    picture->SetColor({1, 1, 1, 0});
    // No picture shows as none: an image without a sprite would fade in as a blank rectangle.
    picture->SetEnabled(picture->sprite != nullptr);
  }
  if (Image* frame = PuzzleFrame.Get()) frame->SetColor({1, 1, 1, 0});
  if (MissionCleared()) SetActive(Star, true);

  int stage = store ? store->CurStageGet() : 0;
  // With StagesLength at 50, stages 10, 20, 30 and 40 qualify until their picture has been
  // revealed; stage 50 fails the last test and gets the usual three buttons.
  bool firstWorldClear = store && stage % 10 == 0 && record && !record->Get_ImageEffectOK() &&
                         stage < store->StagesLength();
  SetActive(NewGoHomeButton, firstWorldClear);
  SetActive(NewRetryButton, firstWorldClear);
  SetActive(RetryButton, !firstWorldClear);
  SetActive(GoHomeButton, !firstWorldClear);
  SetActive(NextButton, !firstWorldClear);

  PlaySoundEffect(7);
  UiRect* panel = rt.Get();
  // Without a panel there is no slide to complete, so the frame and picture stay at the zero alpha
  // set above.
  if (!panel) return;
  ObjectRef self = &Object();
  Sequence slide = tween::EmptySequence();
  slide.AppendTween(tween::AnchoredPosition(self, *panel, {0, 0}, 0.7f));
  slide.WithCompletionCallback([this, self] {
    if (Image* frame = PuzzleFrame.Get()) tween::Fade(self, *frame, 1, 0.5f);
    if (Image* picture = PuzzleImage.Get()) tween::Fade(self, *picture, 1, 2.5f);
    if (MissionCleared()) PlaySoundEffect(5);
  });
}
}  // namespace qt
