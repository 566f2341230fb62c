#include "game/progress/stage_and_mission_clear_manager.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/flow/music.h"
#include "game/flow/transition_screen.h"
#include "game/progress/array_prefs.h"
#include "game/progress/base64.h"

namespace qt {
namespace {

constexpr const char* kLogPrefix = "<StageAndMissionClearManager>";
// The full game has fifty stages; clearing the last one earns the ending.
constexpr int64_t kEndingStage = 50;

void Debug(const std::string& text) { LogDebug(kLogPrefix + text); }

bool At(const std::vector<bool>& values, size_t i) { return i < values.size() && values[i]; }

constexpr const char* kArrayKeys[] = {"Mission", "SelectOK", "Stage", "ClearEffect"};

// The boolean array under `key` in `entries`, or nothing when absent or unreadable.
std::optional<std::vector<bool>> ArrayIn(const PrefStore::EntryMap& entries, std::string_view key) {
  auto it = entries.find(key);
  if (it == entries.end()) return std::nullopt;
  const auto* text = std::get_if<std::string>(&it->second);
  if (!text) return std::nullopt;
  return ArrayPrefs::DecodeBoolArray(*text);
}

std::vector<bool> SavedArray(const PrefStore& prefs, std::string_view key) {
  return ArrayIn(prefs.Entries(), key).value_or(std::vector<bool>{});
}

// The record of stage `id`, or nothing (with an error line naming `operation`) when there is
// no such record.
StageRecord* RecordFor(const char* operation, int id) {
  auto& stages = StageAndMissionClearManager::Stages;
  if (id < 1 || static_cast<size_t>(id) > stages.size()) {
    LogError(std::string(kLogPrefix) + operation + ": stage " + std::to_string(id) +
             " is out of range 1.." + std::to_string(stages.size()));
    return nullptr;
  }
  return stages[static_cast<size_t>(id) - 1].get();
}

}  // namespace

std::vector<std::shared_ptr<StageRecord>> StageAndMissionClearManager::Stages;
int StageAndMissionClearManager::CurStage = -1;
bool StageAndMissionClearManager::LoadOK = false;
int StageAndMissionClearManager::CurWorld = 1;
bool StageAndMissionClearManager::Restored = false;

void StageAndMissionClearManager::ResetClassData() {
  Stages.clear();
  CurStage = -1;
  LoadOK = false;
  CurWorld = 1;
  Restored = false;
  Stage::Select_Block = true;
}

// --- Creation: adoption, restoration, numbering ------------------------------------------------

void StageAndMissionClearManager::OnCreate() {
  // Instances in stage scenes only serve the class-wide data.
  if (Object().GetEngine().ActiveScene().name != "StageSelect") return;

  const std::vector<Stage*> buttons = Buttons();
  PrefStore& prefs = Object().GetEngine().Prefs();
  prefs.SetMergePolicy(MergeSaved);
  if (LoadOK) {
    // A later visit: the fresh buttons take over what the records hold, and replace them.
    const size_t n = std::min(Stages.size(), buttons.size());
    for (size_t i = 0; i < n; ++i) {
      const StageRecord& old = *Stages[i];
      StageRecord& fresh = buttons[i]->Record();
      if (old.Mission_Clear) fresh.Mission_Clear = true;
      if (old.Select_OK) fresh.Select_OK = true;
      if (old.Stage_Clear) fresh.Stage_Clear = true;
      if (old.ImageEffect) fresh.ImageEffect = true;
      Stages[i] = buttons[i]->SharedRecord();
    }
    // Another copy of the game (a second tab) may have cleared stages meanwhile.
    prefs.Refresh();
    TakeInSaved(prefs);
  } else {
    Stages.clear();
    for (Stage* button : buttons) Stages.push_back(button->SharedRecord());
    if (!Stages.empty()) Stages[0]->Select_OK = true;
    prefs.Refresh();  // another copy may have saved since this one started
    const bool loaded = Load();
    Restored = true;
    if (!loaded) Save();
    LoadOK = true;
    Debug("読み込み完了");
  }
  OpenAfterClears();

  // A zero or negative world size would divide by zero; one stage per world is the least.
  const int perWorld = std::max(1, WorldinStageNum);
  for (size_t i = 0; i < Stages.size(); ++i) {
    Stages[i]->StageNumber = static_cast<int>(i) + 1;
    Stages[i]->World = static_cast<int>(i) / perWorld;
  }

  if (Stages.size() >= static_cast<size_t>(kEndingStage)) {
    const StageRecord& last = *Stages[kEndingStage - 1];
    if (last.Stage_Clear && !last.ImageEffect) CreateEnding();
  }
}

void StageAndMissionClearManager::TakeInSaved(const PrefStore& prefs) {
  const std::vector<bool> missions = SavedArray(prefs, "Mission");
  const std::vector<bool> selectable = SavedArray(prefs, "SelectOK");
  const std::vector<bool> cleared = SavedArray(prefs, "Stage");
  const std::vector<bool> revealed = SavedArray(prefs, "ClearEffect");
  for (size_t i = 0; i < Stages.size(); ++i) {
    StageRecord& record = *Stages[i];
    if (At(selectable, i)) record.Select_OK = true;
    if (At(missions, i)) record.Mission_Clear = true;
    if (At(cleared, i)) record.Stage_Clear = true;
    if (At(revealed, i)) record.ImageEffect = true;
  }
}

void StageAndMissionClearManager::OpenAfterClears() {
  for (size_t i = 0; i < Stages.size(); ++i) {
    if (!Stages[i]->Stage_Clear) continue;
    Stages[i]->Select_OK = true;
    if (i + 1 < Stages.size()) Stages[i + 1]->Select_OK = true;
  }
}

std::vector<Stage*> StageAndMissionClearManager::Buttons() const {
  std::vector<Stage*> out;
  Object().CollectBelow(out);
  return out;
}

void StageAndMissionClearManager::CreateEnding() {
  // The load and the visit may both ask for it; one ending per visit.
  if (endingCreated_) return;
  if (SceneObject* ending = ENDObject.Get()) {
    Object().GetEngine().CreateCopy(*ending);
    endingCreated_ = true;
  }
}

// --- Current stage and world -------------------------------------------------------------------

void StageAndMissionClearManager::CurStageSet(int ID) {
  StageRecord* record = RecordFor("CurStageSet", ID);
  if (!record) return;
  CurStage = ID;
  CurWorld = record->World;
}

std::shared_ptr<StageRecord> StageAndMissionClearManager::CurStageGet_Stage() {
  if (!RecordFor("CurStageGet_Stage", CurStage)) return nullptr;
  return Stages[static_cast<size_t>(CurStage) - 1];
}

int StageAndMissionClearManager::StageInWorld(int Stage) {
  CurWorld = Stage <= 10 ? 0 : (Stage - 11) / 10 + 1;
  return CurWorld;
}

void StageAndMissionClearManager::DirectSet_StageClear(int ID) {
  if (StageRecord* record = RecordFor("DirectSet_StageClear", ID)) record->Stage_Clear = true;
}

void StageAndMissionClearManager::DirectSet_MissionClear(int ID) {
  if (StageRecord* record = RecordFor("DirectSet_MissionClear", ID)) record->Mission_Clear = true;
}

void StageAndMissionClearManager::DirectSet_SelectOK(int ID) {
  if (StageRecord* record = RecordFor("DirectSet_SelectOK", ID)) record->Select_OK = true;
}

void StageAndMissionClearManager::DirectSet_ImageEffectOK(int ID) {
  if (StageRecord* record = RecordFor("DirectSet_ImageEffectOK", ID)) record->ImageEffect = true;
}

void StageAndMissionClearManager::Debug_AllSelectOK() {
  for (int id = 1; id <= StagesLength(); ++id) DirectSet_SelectOK(id);
}

// --- Scene changes -----------------------------------------------------------------------------

void StageAndMissionClearManager::GoScene(int Plus) {
  const int64_t next = static_cast<int64_t>(CurStage) + Plus;
  if (next < 1) {
    LogError(std::string(kLogPrefix) + "GoScene: stage " + std::to_string(next) +
             " is out of range 1.." + std::to_string(Stages.size()));
    return;
  }
  // Past the last stage the number stays beyond it; the select screen is the way out.
  CurStage = static_cast<int>(std::min<int64_t>(next, INT32_MAX));
  if (next > StagesLength()) {
    StartTransition("StageSelect");
    return;
  }

  // The select screen reopens on the page of this stage's world.
  ArrayPrefs::SetLong(Object().GetEngine().Prefs(), "CurPage",
                      -static_cast<int64_t>(Stages[static_cast<size_t>(CurStage) - 1]->World));
  Debug(std::to_string(CurStage));
  const int music = StageInWorld(CurStage) + 1;
  if (Music* player = Music::Instance()) {
    player->Play_BGM(music);
    player->SEsound(2);
  }
  StartTransition("Stage" + std::to_string(CurStage));
}

void StageAndMissionClearManager::StartTransition(const std::string& sceneName) {
  TransitionScreen* screen = TransitionScreen::Instance();
  if (!screen) return;
  Object().GetEngine().Steps().Start(*this, screen->LoadSceneWait(sceneName));
}

// --- Saved progress ----------------------------------------------------------------------------

void StageAndMissionClearManager::Save() {
  if (!LoadOK && !Restored) {
    LogError(std::string(kLogPrefix) +
             "Save: the saved progress has not been read in this run yet; nothing is written");
    return;
  }
  PrefStore& prefs = Object().GetEngine().Prefs();
  prefs.SetMergePolicy(MergeSaved);
  // An array is never shortened: a build with fewer stages writes back the elements past its
  // own stages as they were read, for the build that has them.
  const std::vector<bool> stored[] = {SavedArray(prefs, "Mission"), SavedArray(prefs, "SelectOK"),
                                      SavedArray(prefs, "Stage"), SavedArray(prefs, "ClearEffect")};
  const size_t n = Stages.size();
  size_t length = n;
  for (const std::vector<bool>& a : stored) length = std::max(length, a.size());
  std::vector<bool> missions(length), selectable(length), cleared(length), revealed(length);
  for (size_t i = 0; i < length; ++i) {
    if (i < n) {
      missions[i] = Stages[i]->Mission_Clear;
      selectable[i] = Stages[i]->Select_OK;
      cleared[i] = Stages[i]->Stage_Clear;
      revealed[i] = Stages[i]->ImageEffect;
    } else {
      missions[i] = At(stored[0], i);
      selectable[i] = At(stored[1], i);
      cleared[i] = At(stored[2], i);
      revealed[i] = At(stored[3], i);
    }
  }
  ArrayPrefs::SetBoolArray(prefs, "Mission", missions);
  ArrayPrefs::SetBoolArray(prefs, "SelectOK", selectable);
  ArrayPrefs::SetBoolArray(prefs, "Stage", cleared);
  ArrayPrefs::SetLong(prefs, "StageCount", static_cast<int64_t>(length));
  ArrayPrefs::SetBoolArray(prefs, "ClearEffect", revealed);
}

void StageAndMissionClearManager::MergeSaved(const PrefStore::EntryMap& stored,
                                             PrefStore::EntryMap& merged) {
  size_t longest = 0;
  for (const char* key : kArrayKeys) {
    const std::optional<std::vector<bool>> theirs = ArrayIn(stored, key);
    std::optional<std::vector<bool>> ours = ArrayIn(merged, key);
    if (theirs && ours) {
      if (ours->size() < theirs->size()) ours->resize(theirs->size(), false);
      for (size_t i = 0; i < theirs->size(); ++i)
        if ((*theirs)[i]) (*ours)[i] = true;
      if (ours->size() <= static_cast<size_t>(ArrayPrefs::kMaxElements))
        merged.insert_or_assign(key, Base64::Encode(ArrayPrefs::EncodeBoolArray(*ours)));
    } else if (theirs) {
      // Ours is unreadable or gone: what is stored is all there is.
      merged.insert_or_assign(key, stored.find(key)->second);
      ours = theirs;
    }
    if (ours) longest = std::max(longest, ours->size());
  }
  auto valid = [](int64_t count) { return count > 0 && count <= ArrayPrefs::kMaxElements; };
  const int64_t ourCount = ArrayPrefs::LongOf(merged, "StageCount");
  int64_t count = static_cast<int64_t>(longest);
  if (valid(ourCount)) count = std::max(count, ourCount);
  if (const int64_t theirCount = ArrayPrefs::LongOf(stored, "StageCount"); valid(theirCount))
    count = std::max(count, theirCount);
  if (count > 0 && count != ourCount) ArrayPrefs::SetLongIn(merged, "StageCount", count);
}

bool StageAndMissionClearManager::Load() {
  const size_t buttons = Buttons().size();
  Debug("Count:" + std::to_string(buttons));

  const PrefStore& prefs = Object().GetEngine().Prefs();
  const std::vector<bool> missions = ArrayPrefs::GetBoolArray(prefs, "Mission");
  const std::vector<bool> selectable = ArrayPrefs::GetBoolArray(prefs, "SelectOK");
  const std::vector<bool> cleared = ArrayPrefs::GetBoolArray(prefs, "Stage");
  int64_t saved = ArrayPrefs::GetLong(prefs, "StageCount");
  const std::vector<bool> revealed = ArrayPrefs::GetBoolArray(prefs, "ClearEffect");
  Debug(std::to_string(saved));
  if (saved <= 0) {
    // A count gone or damaged while the arrays are there: their own length is the count.
    size_t longest = 0;
    for (const auto* a : {&missions, &selectable, &cleared, &revealed})
      longest = std::max(longest, a->size());
    if (longest == 0) return false;
    LogError(std::string(kLogPrefix) + "StageCount " + std::to_string(saved) +
             " does not match the saved arrays; repaired to " + std::to_string(longest));
    saved = static_cast<int64_t>(longest);
  }

  // An array shorter than the count (one read as empty after damage) reads as false beyond its
  // end.
  const size_t n = std::min(static_cast<uint64_t>(saved), static_cast<uint64_t>(Stages.size()));
  for (size_t i = 0; i < n; ++i) {
    StageRecord& record = *Stages[i];
    if (At(selectable, i)) record.Select_OK = true;
    if (At(missions, i)) record.Mission_Clear = true;
    if (At(cleared, i)) record.Stage_Clear = true;
    if (At(revealed, i)) record.ImageEffect = true;
  }
  Debug("StageCountArray" + std::to_string(saved));

  // Stages added since the save: the first one opens when the old last stage had been cleared.
  if (static_cast<uint64_t>(saved) < buttons && static_cast<uint64_t>(saved) < Stages.size()) {
    const auto last = static_cast<size_t>(saved) - 1;
    if (Stages[last]->Stage_Clear) {
      Stages[last + 1]->Select_OK = true;
      if (saved == kEndingStage) CreateEnding();
    }
  }
  Debug("Load" + std::to_string(buttons));
  return true;
}

}  // namespace qt
