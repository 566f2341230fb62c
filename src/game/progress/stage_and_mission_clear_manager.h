// The progress store: one record per stage for the whole run, the current stage and world,
// saving and loading, and the way into a stage scene by number.
//
// Its data is class-wide, so that the instance on the stage select screen and those in stage
// scenes see the same records, and the records outlive the select screen that first held them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "game/progress/stage.h"

namespace qt {

class StageAndMissionClearManager : public ComponentOf<StageAndMissionClearManager> {
 public:
  // --- Class-wide, living until the program ends ----------------------------------------------
  static std::vector<std::shared_ptr<StageRecord>> Stages;  // index i holds stage i + 1
  static int CurStage;                                      // 1-based
  static bool LoadOK;   // the records have been adopted and restored in this run
  static int CurWorld;  // 0-based

  // --- Per instance --------------------------------------------------------------------------
  int WorldinStageNum = 10;  // stages per world when numbering the records
  ObjectRef ENDObject;       // template of the ending object

  // Back to the state at program start. Only for tests and tools, which run many engines in
  // one process; the game itself never forgets its records.
  static void ResetClassData();

  // Stage numbers are 1-based. A number outside 1..StagesLength writes one error-log line and
  // changes nothing.
  static void CurStageSet(int ID);
  static int CurStageGet() { return CurStage; }
  // Nothing (and one error-log line) when the current stage has no record.
  static std::shared_ptr<StageRecord> CurStageGet_Stage();
  static int CurWorldGet() { return CurWorld; }
  // The world of a stage number by fixed tens; also becomes the current world.
  static int StageInWorld(int Stage);
  static int StagesLength() { return static_cast<int>(Stages.size()); }

  static void DirectSet_StageClear(int ID);
  static void DirectSet_MissionClear(int ID);
  static void DirectSet_SelectOK(int ID);
  static void DirectSet_ImageEffectOK(int ID);
  // Opens every stage. For maintenance; the game flow never calls it.
  static void Debug_AllSelectOK();

  // Moves the current stage by `Plus` and enters its scene, or the select screen past the
  // last stage. Bound to buttons in scene data.
  void GoScene(int Plus);

  // Writes nothing (one error-log line) until the records have been restored in this run:
  // records not yet read would be saved over the progress they were meant to hold.
  void Save();
  // False when no progress was stored.
  bool Load();

  // How saved progress merges when another copy of the program saved meanwhile (the store's
  // merge policy): nothing unclears a stage, so every flag set in either is kept, arrays keep
  // the longer length, and the count covers them.
  static void MergeSaved(const PrefStore::EntryMap& stored, PrefStore::EntryMap& merged);

 protected:
  void OnCreate() override;

 private:
  // The stage buttons under this store, in hierarchy order.
  std::vector<Stage*> Buttons() const;
  void CreateEnding();
  // Sets every flag that the saved arrays in `prefs` hold for the records; nothing is logged.
  static void TakeInSaved(const PrefStore& prefs);
  // A cleared stage, and the stage after it, can be selected whatever else was saved.
  static void OpenAfterClears();

  static bool Restored;         // Load has run in this run (Save may write)
  bool endingCreated_ = false;  // by this instance, on this visit
  void StartTransition(const std::string& sceneName);
};

}  // namespace qt
