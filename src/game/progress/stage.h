// One stage's progress record and the stage button on the select screen that shows it.
//
// The record's state is kept apart from the button (shared by pointer), so that the progress
// store can keep every record readable after the select screen, and with it the buttons, has
// been unloaded.
#pragma once

#include <memory>

#include "engine/assets.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class Button;
class Image;
class StageAndMissionClearManager;

// The completion picture assigned to a stage. The image lives on the select screen; its sprite
// and colour are kept here so that the clear screen can still show them once it is gone.
struct StagePicture {
  Ref<Image> image;  // empty once the select screen has been unloaded
  SpritePtr sprite;  // nothing while no picture has been assigned
  Color color;
};

struct StageRecord {
  bool Stage_Clear = false;
  bool Mission_Clear = false;
  bool Select_OK = false;
  bool ImageEffect = false;  // the completion picture has been revealed on the select screen
  StagePicture ClearPuzzleImage;
  int StageNumber = -1;  // 1-based, assigned by the store
  int World = 0;         // 0-based, assigned by the store

  void Set_StageClear() { Stage_Clear = true; }
  void Set_MissionClear() { Mission_Clear = true; }
  void Set_SelectOK() { Select_OK = true; }
  void ImageEffectOK() { ImageEffect = true; }
  bool Get_StageClear() const { return Stage_Clear; }
  bool Get_MissionClear() const { return Mission_Clear; }
  bool Get_SelectOK() const { return Select_OK; }
  bool Get_ImageEffectOK() const { return ImageEffect; }

  void ClearPuzzleImageDirectSet(const Image* image);
  // The picture as the image shows it now while it exists, otherwise as it was last seen.
  StagePicture ClearPuzzleImageDirectGet();
  // Takes the image's current sprite and colour, while it exists.
  void KeepPicture();
};

class Stage : public ComponentOf<Stage> {
 public:
  // Blocks nothing: every record's start clears it before anything reads it.
  static bool Select_Block;

  Ref<Button> btn;
  Ref<StageAndMissionClearManager> SAMC;

  Stage() : record_(std::make_shared<StageRecord>()) {}
  // A copy (from a template) gets a record of its own with the same values.
  Stage(const Stage& other)
      : ComponentOf<Stage>(other),
        btn(other.btn),
        SAMC(other.SAMC),
        record_(std::make_shared<StageRecord>(*other.record_)) {}

  void Set_StageClear() { record_->Set_StageClear(); }
  void Set_MissionClear() { record_->Set_MissionClear(); }
  void Set_SelectOK() { record_->Set_SelectOK(); }
  void ImageEffectOK() { record_->ImageEffectOK(); }
  bool Get_StageClear() const { return record_->Get_StageClear(); }
  bool Get_MissionClear() const { return record_->Get_MissionClear(); }
  bool Get_SelectOK() const { return record_->Get_SelectOK(); }
  bool Get_ImageEffectOK() const { return record_->Get_ImageEffectOK(); }
  int StageNumber() const { return record_->StageNumber; }
  int World() const { return record_->World; }

  static void SelectBlock() { Select_Block = false; }
  static void UnSelectBlock() { Select_Block = true; }

  void ClearPuzzleImageDirectSet(const Image* image) { record_->ClearPuzzleImageDirectSet(image); }
  StagePicture ClearPuzzleImageDirectGet() { return record_->ClearPuzzleImageDirectGet(); }

  // Makes this stage the current one. Bound to the button's click in scene data.
  void OnClick();

  StageRecord& Record() { return *record_; }
  const StageRecord& Record() const { return *record_; }
  const std::shared_ptr<StageRecord>& SharedRecord() const { return record_; }

 protected:
  void Start() override;
  // Scene loads happen after this step, so the picture kept is the one shown last.
  void AfterFrame() override { record_->KeepPicture(); }

 private:
  std::shared_ptr<StageRecord> record_;
};

}  // namespace qt
