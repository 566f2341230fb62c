#include "game/select/stage_and_world_draw_xxx.h"

#include "engine/ui/image.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

constexpr int kStagesPerWorld = 10;

// The picture at `index`, or nothing when there is none: a label left blank rather than a
// read past the end.
SpritePtr At(const std::vector<SpritePtr>& sprites, int index) {
  return index >= 0 && static_cast<size_t>(index) < sprites.size() ? sprites[index] : nullptr;
}

}  // namespace

void StageAndWorldDrawXXX::Start() {
  if (!SAMCM) return;
  const int w = StageAndMissionClearManager::CurWorldGet();
  if (Image* world = Worldimage.Get()) world->sprite = At(WorldNumber, w);
  const int s = StageAndMissionClearManager::CurStageGet();
  if (Image* stage = Stageimage.Get()) stage->sprite = At(StageNumber, s - kStagesPerWorld * w - 1);
}

}  // namespace qt
