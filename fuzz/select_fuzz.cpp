// A whole visit of the stage select screen on a fuzzed store: the first byte picks how many
// stages the build has, the rest is the preference file's text. The screen is visited, a stage
// is entered and cleared as the goal clears it, and the screen is visited again, with the
// automation hooks read on the way. Nothing the store held may be lost: every flag set in the
// saved arrays before the visit is still set in them after the clear's save.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation.h"
#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/log.h"
#include "game/flow/music.h"
#include "game/flow/transition_screen.h"
#include "game/progress/stage_and_mission_clear_manager.h"
#include "platform/storage/file_prefs.h"
#include "saved_arrays.h"

namespace {

using qt::PrefStore;
using Store = qt::StageAndMissionClearManager;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static qt::LogCapture quiet;  // the store's lines go nowhere, not to stderr
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  const int stageCount = 1 + data[0] % qt::kStageCount;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  PrefStore::EntryMap entries;
  std::string reason;
  qt::FilePrefs::Parse(text, entries, reason);

  Store::ResetClassData();
  qt::Music::ResetForTests();
  qt::TransitionScreen::ResetForTests();
  qt::Engine engine;
  auto prefs = std::make_unique<qt::MemoryPrefs>();
  for (const auto& [key, value] : entries) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
      prefs->WriteInt(key, *i);
    } else {
      prefs->WriteString(key, std::get<std::string>(value));
    }
  }
  engine.SetPrefs(std::move(prefs));
  engine.GetInput().SetScreenSize({390, 844});
  qt::FrameStepper stepper(engine);
  auto content = qt::LoadGameContent(engine, QT_STAGES_DIR, stageCount);
  qt::RegisterGameScenes(engine, content);

  qt::VisitStageSelect(engine);
  stepper.Step(2);
  qt::AutomationState(engine);
  qt::AutomationProgress(engine.Prefs());

  const int stage = 1 + (size > 1 ? data[1] : 0) % std::max(1, Store::StagesLength());
  if (Store::StagesLength() > 0) {
    qt::EnterStage(engine, stage);
    stepper.StepUntil([&] { return engine.ActiveScene().name != "StageSelect"; }, 90);
    qt::AutomationState(engine);
    // The goal's bookkeeping of a clear, then its save.
    Store::DirectSet_StageClear(stage);
    Store::DirectSet_MissionClear(stage);
    if (stage < Store::StagesLength()) Store::DirectSet_SelectOK(stage + 1);
    if (Store* store = engine.FindComponent<Store>()) store->Save();
    stepper.Step();
    for (const char* key : fuzz::kSavedArrays) {
      const std::vector<bool> before = fuzz::SavedArray(entries, key);
      const std::vector<bool> after = fuzz::SavedArray(engine.Prefs().Entries(), key);
      for (size_t i = 0; i < before.size(); ++i)
        if (before[i] && !(i < after.size() && after[i])) std::abort();
    }
    qt::VisitStageSelect(engine);
    stepper.Step(2);
    qt::AutomationState(engine);
  }
  Store::ResetClassData();
  return 0;
}
