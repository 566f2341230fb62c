// The clear result screen: slides in, shows moves against par, the mission star, the stage's
// picture fading in, and the buttons that fit the stage.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Image;
class UiRect;
class StageAndMissionClearManager;
class count;

class ClearUI : public ComponentOf<ClearUI> {
 public:
  Ref<count> YourMove;
  Ref<count> Design_Count;
  Ref<StageAndMissionClearManager> SAMC;
  Ref<UiRect> rt;
  ObjectRef Star;
  ObjectRef NewRetryButton;
  ObjectRef NewGoHomeButton;
  ObjectRef RetryButton;
  ObjectRef GoHomeButton;
  ObjectRef NextButton;
  Ref<Image> PuzzleFrame;
  Ref<Image> PuzzleImage;

 protected:
  void Start() override;

 private:
  bool MissionCleared() const;
};

}  // namespace qt
