// Enter or Space on the stage select screen presses the stage button a player most likely
// came for: on the page shown, the newest open stage not cleared yet (the next one to play);
// where every open stage of the page is cleared, its newest open one; nothing on a page whose
// stages are all locked. Only when the button would take a tap at its centre now, and not
// while the pages scroll (the page shown is still the one being left).
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class DynamiteScrollRect;
class Stage;

class StageStartKey : public ComponentOf<StageStartKey> {
 public:
  Ref<DynamiteScrollRect> pages;

  // The stage of `stages` that the keys press on 0-based page `page`, or null.
  static Stage* Choose(const std::vector<Stage*>& stages, int page);

 protected:
  void OnFrame() override;

 private:
  std::vector<Stage*> scratch_;
};

}  // namespace qt
