/*
 * Sets up the stage button and keeps the stage's picture available after its image is gone.
 * KeepPicture copies the sprite and colour while the image exists, so the last copy remains
 * afterwards; a click passes the record's number to the store.
 */
#include "game/progress/stage.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/common/scene_object_extension.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {

bool Stage::Select_Block = true;

void StageRecord::ClearPuzzleImageDirectSet(const Image* image) {
  // Emptied first, so that a null image removes the earlier picture.
  ClearPuzzleImage = {};
  if (!image) return;
  ClearPuzzleImage.image = image;
  ClearPuzzleImage.sprite = image->sprite;
  ClearPuzzleImage.color = image->GetColor();
}

StagePicture StageRecord::ClearPuzzleImageDirectGet() {
  KeepPicture();
  return ClearPuzzleImage;
}

void StageRecord::KeepPicture() {
  if (const Image* live = ClearPuzzleImage.image.Get()) {
    ClearPuzzleImage.sprite = live->sprite;
    ClearPuzzleImage.color = live->GetColor();
  }
}

void Stage::Start() {
  SAMC =
      SceneObjectExtension::GetComponentInParentAndChildren<StageAndMissionClearManager>(Object());
  UnSelectBlock();

  Button* button = Object().FindOwn<Button>();
  btn = button;
  if (!button) return;
  // The button's own picture; a button set up without one shows through the image beside it.
  Image* image = button->targetGraphic.Get();
  if (!image) image = Object().FindOwn<Image>();
  button->SetEnabled(true);
  if (image) image->SetColor({1, 1, 1, 1});
  // Select_OK is read here once, so the store must have set it before Start; a later change does
  // not reach the button.
  if (!record_->Select_OK) {
    button->SetEnabled(false);
    if (image) image->SetColor({0.5019608f, 0.5019608f, 0.5019608f, 1});
  }
}

void Stage::OnClick() {
  if (StageAndMissionClearManager* store = SAMC.Get()) store->CurStageSet(record_->StageNumber);
}

}  // namespace qt
