#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/flow/music.h"
#include "game/flow/transition_screen.h"
#include "game/progress/array_prefs.h"
#include "game/progress/stage.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

using Store = StageAndMissionClearManager;

constexpr Color kOpen{1, 1, 1, 1};
constexpr Color kLocked{0.5019608f, 0.5019608f, 0.5019608f, 1};
const std::string kPrefix = "<StageAndMissionClearManager>";

// Marks the moment the ending object is created in the log, between the store's own lines.
class EndingProbe : public ComponentOf<EndingProbe> {
 protected:
  void OnCreate() override { LogDebug("ending created"); }
};

// Saved progress as an earlier run left it; stage numbers are 1-based.
struct SavedProgress {
  int count = 0;
  std::vector<int> open, cleared, missions, revealed;
};

std::vector<bool> Flags(int count, const std::vector<int>& stages) {
  std::vector<bool> out(static_cast<size_t>(count), false);
  for (int s : stages) out[static_cast<size_t>(s) - 1] = true;
  return out;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int s = first; s <= last; ++s) out.push_back(s);
  return out;
}

// Each test is one run of the program: a select screen of `buttonCount` stage buttons under a
// store, and stage scenes that hold a store of their own, as the real scenes do.
class ProgressTest : public ::testing::Test {
 protected:
  int buttonCount = 12;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<FrameStepper> stepper;
  ObjectRef endingTemplate;

  void SetUp() override { NewRun(12); }
  void TearDown() override { Forget(); }

  void Forget() {
    Store::ResetClassData();
    Music::ResetForTests();
    TransitionScreen::ResetForTests();
  }

  void NewRun(int buttons) {
    Forget();
    stepper.reset();
    engine.reset();
    engine = std::make_unique<Engine>();
    stepper = std::make_unique<FrameStepper>(*engine);
    buttonCount = buttons;

    SceneObject& ending = engine->CreateTemplate("Ending");
    ending.AddComponent<EndingProbe>();
    endingTemplate = &ending;

    engine->RegisterScene("StageSelect", [this](Engine& e) {
      SceneObject& root = e.CreateObject("StageSelectManager");
      root.AddComponent<Store>().ENDObject = endingTemplate;
      for (int i = 0; i < buttonCount; ++i) {
        SceneObject& b =
            e.CreateObject("StageButton" + std::to_string(i + 1), &root.GetTransform());
        Image& image = b.AddComponent<Image>();
        b.AddComponent<Button>().targetGraphic = &image;
        b.AddComponent<Stage>();
      }
    });
    for (int s = 1; s <= 60; ++s)
      engine->RegisterScene("Stage" + std::to_string(s),
                            [](Engine& e) { e.CreateObject("Progress").AddComponent<Store>(); });
  }

  void Visit(const std::string& scene) {
    engine->LoadSceneNow(scene);
    stepper->Step();  // the buttons' starts run in the first frame
  }

  std::vector<Stage*> Buttons() const {
    std::vector<Stage*> out;
    engine->FindComponents(out);
    return out;
  }
  Store& LoadedStore() const { return *engine->FindComponent<Store>(); }

  int CountEndings() const {
    int n = 0;
    engine->VisitLoaded([&](SceneObject& o) {
      if (o.Name() == "Ending") ++n;
      return true;
    });
    return n;
  }

  void Save(const SavedProgress& p) {
    PrefStore& prefs = engine->Prefs();
    ArrayPrefs::SetBoolArray(prefs, "Mission", Flags(p.count, p.missions));
    ArrayPrefs::SetBoolArray(prefs, "SelectOK", Flags(p.count, p.open));
    ArrayPrefs::SetBoolArray(prefs, "Stage", Flags(p.count, p.cleared));
    ArrayPrefs::SetLong(prefs, "StageCount", p.count);
    ArrayPrefs::SetBoolArray(prefs, "ClearEffect", Flags(p.count, p.revealed));
  }

  // The store's debug lines (without their prefix) and the ending's, in order.
  static std::vector<std::string> StoreLines(const LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& line : log.Debug()) {
      if (line.rfind(kPrefix, 0) == 0) out.push_back(line.substr(kPrefix.size()));
      if (line == "ending created") out.push_back(line);
    }
    return out;
  }

  static Color ButtonColor(const Stage& s) { return s.btn->targetGraphic->GetColor(); }

  // Expects stages 1..lastOpen open and every other button locked.
  void ExpectOpenUpTo(int lastOpen) {
    const std::vector<Stage*> buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
      const bool open = static_cast<int>(i) < lastOpen;
      ASSERT_TRUE(buttons[i]->btn) << i;
      EXPECT_EQ(buttons[i]->btn->Enabled(), open) << "stage " << i + 1;
      EXPECT_EQ(ButtonColor(*buttons[i]), open ? kOpen : kLocked) << "stage " << i + 1;
    }
  }
};

TEST_F(ProgressTest, FirstRunOpensOnlyStageOneAndSavesAtOnce) {
  LogCapture log;
  Visit("StageSelect");

  ExpectOpenUpTo(1);
  const std::vector<Stage*> buttons = Buttons();
  ASSERT_EQ(Store::StagesLength(), 12);
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->StageNumber(), static_cast<int>(i) + 1);
    EXPECT_EQ(buttons[i]->World(), static_cast<int>(i) / 10);
    EXPECT_EQ(buttons[i]->SAMC.Get(), &LoadedStore());
  }
  EXPECT_EQ(StoreLines(log), (std::vector<std::string>{"Count:12", "0", "読み込み完了"}));

  const PrefStore& prefs = engine->Prefs();
  EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "SelectOK"), Flags(12, {1}));
  for (const char* key : {"Mission", "Stage", "ClearEffect"})
    EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, key), Flags(12, {})) << key;
  EXPECT_EQ(ArrayPrefs::GetLong(prefs, "StageCount"), 12);

  // A click makes the button's stage, and its world, the current ones.
  buttons[10]->OnClick();
  EXPECT_EQ(Store::CurStageGet(), 11);
  EXPECT_EQ(Store::CurWorldGet(), 1);
}

TEST_F(ProgressTest, ReturnVisitHandsTheRecordsToTheNewButtonsWithoutReadingStorage) {
  Visit("StageSelect");
  for (int s = 1; s <= 4; ++s) {  // as the goal does for each clear
    Store::DirectSet_StageClear(s);
    Store::DirectSet_SelectOK(s + 1);
  }
  LoadedStore().Save();
  Visit("Stage4");
  // Whatever the second visit shows must come from the records, not from storage.
  engine->Prefs().EraseAll();
  buttonCount = 14;

  LogCapture log;
  Visit("StageSelect");

  ExpectOpenUpTo(5);
  const std::vector<Stage*> buttons = Buttons();
  ASSERT_EQ(buttons.size(), 14u);
  ASSERT_EQ(Store::StagesLength(), 12);  // buttons beyond the records are not adopted
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(Store::Stages[i], buttons[i]->SharedRecord()) << i;
    EXPECT_EQ(buttons[i]->Get_StageClear(), i < 4) << i;
  }
  EXPECT_EQ(buttons[12]->StageNumber(), -1);
  EXPECT_TRUE(StoreLines(log).empty());
  EXPECT_TRUE(engine->Prefs().Entries().empty());
}

TEST_F(ProgressTest, RecordsStayReadableAfterTheSelectScreenIsGone) {
  Visit("StageSelect");
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "piece3";
  SceneObject& piece = engine->CreateObject("Piece3");  // a picture piece of the select screen
  Image& image = piece.AddComponent<Image>();
  image.sprite = sprite;
  image.SetColor({0, 0, 0, 1});
  Buttons()[2]->ClearPuzzleImageDirectSet(&image);
  Buttons()[2]->OnClick();
  // Coloured after registering, as the pieces are, in the frame that leaves the screen.
  image.SetColor({1, 1, 1, 1});
  engine->LoadScene("Stage3");
  stepper->Step(2);

  ASSERT_FALSE(engine->Find("StageButton3"));
  std::shared_ptr<StageRecord> record = Store::CurStageGet_Stage();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->StageNumber, 3);
  EXPECT_EQ(record->World, 0);
  LoadedStore().DirectSet_StageClear(3);
  EXPECT_TRUE(record->Get_StageClear());

  const StagePicture picture = record->ClearPuzzleImageDirectGet();
  EXPECT_FALSE(picture.image);
  EXPECT_EQ(picture.sprite, sprite);
  EXPECT_EQ(picture.color, (Color{1, 1, 1, 1}));
}

TEST_F(ProgressTest, ProgressOfFortyStagesOpensStageFortyOneOnlyWhenFortyWasCleared) {
  struct Case {
    bool fortyCleared;
    int lastOpen;
  };
  for (const Case c : {Case{true, 41}, Case{false, 40}}) {
    NewRun(50);
    Save({.count = 40,
          .open = Range(1, 40),
          .cleared = c.fortyCleared ? Range(1, 40) : Range(1, 39),
          .missions = {},
          .revealed = {}});
    LogCapture log;
    Visit("StageSelect");

    ExpectOpenUpTo(c.lastOpen);
    EXPECT_EQ(StoreLines(log), (std::vector<std::string>{"Count:50", "40", "StageCountArray40",
                                                         "Load50", "読み込み完了"}));
    EXPECT_EQ(CountEndings(), 0);
  }
}

TEST_F(ProgressTest, ProgressOfFiftyStagesLoadedIntoMoreOpensTheNextAndCreatesTheEnding) {
  NewRun(55);
  // The fiftieth picture has been revealed, so only the load itself creates the ending.
  Save({.count = 50,
        .open = Range(1, 50),
        .cleared = Range(1, 50),
        .missions = {},
        .revealed = Range(1, 50)});
  LogCapture log;
  Visit("StageSelect");

  ExpectOpenUpTo(51);
  EXPECT_EQ(CountEndings(), 1);
  EXPECT_EQ(StoreLines(log),
            (std::vector<std::string>{"Count:55", "50", "StageCountArray50", "ending created",
                                      "Load55", "読み込み完了"}));
}

TEST_F(ProgressTest, EndingAppearsWhileTheFiftiethIsClearedAndItsPictureNotRevealed) {
  struct Case {
    int stages;
    bool lastCleared;
    bool lastRevealed;
    int endings;
  };
  const Case cases[] = {
      {50, true, false, 1},
      {50, true, true, 0},
      {50, false, false, 0},
      {49, true, false, 0},  // no fiftieth record
  };
  for (const Case& c : cases) {
    NewRun(c.stages);
    Save({.count = c.stages,
          .open = Range(1, c.stages),
          .cleared = Range(1, c.lastCleared ? c.stages : c.stages - 1),
          .missions = {},
          .revealed = c.lastRevealed ? Range(1, c.stages) : Range(1, c.stages - 1)});
    Visit("StageSelect");
    EXPECT_EQ(CountEndings(), c.endings) << c.stages << c.lastCleared << c.lastRevealed;
    Visit("Stage1");
    Visit("StageSelect");  // every visit decides again
    EXPECT_EQ(CountEndings(), c.endings) << c.stages << c.lastCleared << c.lastRevealed;
  }
}

TEST_F(ProgressTest, RevealingTheFiftiethPictureEndsTheEnding) {
  NewRun(50);
  Save(
      {.count = 50, .open = Range(1, 50), .cleared = Range(1, 50), .missions = {}, .revealed = {}});
  Visit("StageSelect");
  EXPECT_EQ(CountEndings(), 1);
  Store::DirectSet_ImageEffectOK(50);
  Visit("Stage50");
  Visit("StageSelect");
  EXPECT_EQ(CountEndings(), 0);
}

TEST_F(ProgressTest, DamagedSavedProgressLoadsWhatCanBeRead) {
  PrefStore& prefs = engine->Prefs();
  prefs.WriteString("Mission", "not Base64!");
  ArrayPrefs::SetBoolArray(prefs, "SelectOK", {false, true, true});  // shorter than the count
  ArrayPrefs::SetBoolArray(prefs, "Stage", Flags(12, {1, 2}));
  ArrayPrefs::SetLong(prefs, "StageCount", 12);
  // "ClearEffect" absent

  LogCapture log;
  Visit("StageSelect");

  // Stage 1 stays open although its saved flag is false: loading only ever sets flags.
  ExpectOpenUpTo(3);
  for (int s = 1; s <= 12; ++s) {
    const StageRecord& r = *Store::Stages[static_cast<size_t>(s) - 1];
    EXPECT_EQ(r.Stage_Clear, s <= 2) << s;
    EXPECT_FALSE(r.Mission_Clear) << s;
    EXPECT_FALSE(r.ImageEffect) << s;
  }
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Corrupt preference file for Mission"});
  // Something was stored, so nothing is saved over it.
  EXPECT_EQ(prefs.ReadString("Mission"), "not Base64!");
  EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "SelectOK"), (std::vector<bool>{false, true, true}));
}

TEST_F(ProgressTest, ACopiedStageButtonKeepsARecordOfItsOwn) {
  Visit("StageSelect");
  SceneObject& model = engine->CreateTemplate("StageButton");
  model.AddComponent<Stage>().Set_SelectOK();
  Stage& a = *engine->CreateCopy(model).FindOwn<Stage>();
  Stage& b = *engine->CreateCopy(model).FindOwn<Stage>();
  a.Set_StageClear();
  EXPECT_TRUE(b.Get_SelectOK());
  EXPECT_FALSE(b.Get_StageClear());
  EXPECT_FALSE(model.FindOwn<Stage>()->Get_StageClear());
}

TEST(StageInWorld, CountsWorldsByFixedTensAndMakesThemCurrent) {
  struct Case {
    int stage;
    int world;
  };
  for (const Case c : {Case{1, 0}, Case{10, 0}, Case{11, 1}, Case{20, 1}, Case{21, 2}, Case{50, 4},
                       Case{51, 5}, Case{-3, 0}}) {
    Store::CurWorld = 99;
    EXPECT_EQ(Store::StageInWorld(c.stage), c.world) << c.stage;
    EXPECT_EQ(Store::CurWorldGet(), c.world) << c.stage;
  }
  Store::ResetClassData();
}

TEST_F(ProgressTest, NumbersOutsideTheRecordsAreReportedAndChangeNothing) {
  // Before any visit of the select screen there are no records at all.
  {
    LogCapture log;
    Store::DirectSet_StageClear(1);
    EXPECT_FALSE(Store::CurStageGet_Stage());
    EXPECT_EQ(log.Errors().size(), 2u);
  }

  Visit("StageSelect");
  Store::CurStageSet(5);
  struct Operation {
    const char* name;
    std::function<void(int)> call;
  };
  const Operation operations[] = {
      {"CurStageSet", [](int id) { Store::CurStageSet(id); }},
      {"CurStageGet_Stage",
       [](int id) {
         Store::CurStage = id;
         EXPECT_FALSE(Store::CurStageGet_Stage());
         Store::CurStage = 5;
       }},
      {"DirectSet_StageClear", [](int id) { Store::DirectSet_StageClear(id); }},
      {"DirectSet_MissionClear", [](int id) { Store::DirectSet_MissionClear(id); }},
      {"DirectSet_SelectOK", [](int id) { Store::DirectSet_SelectOK(id); }},
      {"DirectSet_ImageEffectOK", [](int id) { Store::DirectSet_ImageEffectOK(id); }},
  };
  auto snapshot = [] {
    std::vector<bool> flags;
    for (const auto& r : Store::Stages)
      for (bool f : {r->Stage_Clear, r->Mission_Clear, r->Select_OK, r->ImageEffect})
        flags.push_back(f);
    return flags;
  };
  const std::vector<bool> before = snapshot();
  for (const Operation& op : operations)
    for (int id : {0, -1, 13, 1 << 30}) {
      LogCapture log;
      op.call(id);
      ASSERT_EQ(log.Errors().size(), 1u) << op.name << " " << id;
      EXPECT_NE(log.Errors()[0].find(op.name), std::string::npos) << log.Errors()[0];
      EXPECT_NE(log.Errors()[0].find(std::to_string(id)), std::string::npos) << log.Errors()[0];
      EXPECT_EQ(snapshot(), before) << op.name << " " << id;
      EXPECT_EQ(Store::CurStageGet(), 5);
      EXPECT_EQ(Store::CurWorldGet(), 0);
    }

  // Moving before the first stage neither changes the stage nor starts a scene change.
  Store::CurStage = 1;
  LogCapture log;
  LoadedStore().GoScene(-1);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(Store::CurStageGet(), 1);
  EXPECT_EQ(engine->Steps().Running(), 0u);
}

TEST_F(ProgressTest, SaveBeforeTheRecordsAreReadWritesNothing) {
  // Twelve stages cleared; stage 13 entered without a visit of the select screen, and cleared.
  Save(
      {.count = 12, .open = Range(1, 12), .cleared = Range(1, 12), .missions = {}, .revealed = {}});
  const auto before = engine->Prefs().Entries();
  Visit("Stage13");
  LogCapture log;
  Store::DirectSet_StageClear(13);
  Store::DirectSet_SelectOK(14);
  LoadedStore().Save();
  EXPECT_EQ(engine->Prefs().Entries(), before);
  ASSERT_EQ(log.Errors().size(), 3u) << "two out-of-range lines and the refused save";
  EXPECT_NE(log.Errors()[2].find("nothing is written"), std::string::npos) << log.Errors()[2];

  // The next visit reads the twelve clears as they were.
  Visit("StageSelect");
  ExpectOpenUpTo(12);
  EXPECT_EQ(ArrayPrefs::GetBoolArray(engine->Prefs(), "Stage"), Flags(12, Range(1, 12)));
}

// Saved progress that is damaged in one way, and what of it must come through a visit.
TEST_F(ProgressTest, DamagedSavedProgressLosesNothingThatWasIntact) {
  struct Case {
    const char* name;
    std::function<void(PrefStore&)> damage;
    int lastOpen;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"both StageCount entries removed",
       [](PrefStore& p) {
         p.Erase("StageCount_lowBits");
         p.Erase("StageCount_highBits");
       },
       13,
       {kPrefix + "StageCount 0 does not match the saved arrays; repaired to 12"}},
      {"StageCount_highBits = -1",
       [](PrefStore& p) { p.WriteInt("StageCount_highBits", -1); },
       13,
       {kPrefix + "StageCount -4294967284 does not match the saved arrays; repaired to 12"}},
      {"SelectOK damaged",
       [](PrefStore& p) { p.WriteString("SelectOK", "AjI!AAD/"); },
       13,
       {"Corrupt preference file for SelectOK"}},
      {"SelectOK says only stage 1",
       [](PrefStore& p) { ArrayPrefs::SetBoolArray(p, "SelectOK", Flags(12, {1})); },
       13,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun(12);
    Save({.count = 12,
          .open = Range(1, 12),
          .cleared = Range(1, 12),
          .missions = Range(1, 12),
          .revealed = {}});
    c.damage(engine->Prefs());
    LogCapture log;
    Visit("StageSelect");
    ExpectOpenUpTo(c.lastOpen);
    for (int s = 1; s <= 12; ++s) EXPECT_TRUE(Store::Stages[s - 1]->Stage_Clear) << s;
    EXPECT_EQ(log.Errors(), c.errors);
    // The next save writes the repaired state whole.
    LoadedStore().Save();
    EXPECT_EQ(ArrayPrefs::GetLong(engine->Prefs(), "StageCount"), 12);
    EXPECT_EQ(ArrayPrefs::GetBoolArray(engine->Prefs(), "Stage"), Flags(12, Range(1, 12)));
  }
}

TEST_F(ProgressTest, ABuildWithFewerStagesNeverShortensTheSave) {
  NewRun(30);
  Save({.count = 50,
        .open = Range(1, 46),
        .cleared = Range(1, 45),
        .missions = Range(1, 45),
        .revealed = Range(1, 40)});
  Visit("StageSelect");
  ExpectOpenUpTo(30);
  LoadedStore().Save();  // as after a clear
  const PrefStore& prefs = engine->Prefs();
  EXPECT_EQ(ArrayPrefs::GetLong(prefs, "StageCount"), 50);
  EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "Stage"), Flags(50, Range(1, 45)));
  EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "Mission"), Flags(50, Range(1, 45)));
  EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "SelectOK"), Flags(50, Range(1, 46)));
  EXPECT_EQ(ArrayPrefs::GetBoolArray(prefs, "ClearEffect"), Flags(50, Range(1, 40)));

  // The fifty-stage build finds every clear again.
  auto kept = engine->Prefs().Entries();
  NewRun(50);
  for (const auto& [key, value] : kept) {
    if (auto* i = std::get_if<int32_t>(&value))
      engine->Prefs().WriteInt(key, *i);
    else
      engine->Prefs().WriteString(key, std::get<std::string>(value));
  }
  Visit("StageSelect");
  ExpectOpenUpTo(46);
}

TEST_F(ProgressTest, TheEndingIsCreatedOncePerVisitWhenTheLoadAlsoAsksForIt) {
  NewRun(55);
  Save({.count = 50,
        .open = Range(1, 50),
        .cleared = Range(1, 50),
        .missions = {},
        .revealed = Range(1, 49)});  // the fiftieth picture not yet revealed
  Visit("StageSelect");
  EXPECT_EQ(CountEndings(), 1);
  Visit("Stage1");
  Visit("StageSelect");
  EXPECT_EQ(CountEndings(), 1);
}

// A store on a backing that other stores share, written and read as the file and browser
// stores do: merge on write, take in on refresh.
class SharedPrefs final : public PrefStore {
 public:
  explicit SharedPrefs(std::shared_ptr<EntryMap> backing) : backing_(std::move(backing)) {
    Replace(*backing_);
  }
  void Refresh() override { TakeIn(*backing_); }

 protected:
  bool Persist() override {
    EntryMap merged = MergedWith(*backing_);
    *backing_ = merged;
    Written(std::move(merged));
    return true;
  }

 private:
  std::shared_ptr<EntryMap> backing_;
};

// Two copies of the game on one store: what one saves, the other never takes back, and the
// other sees it on its next visit of the select screen.
class TwoCopiesTest : public ProgressTest {
 protected:
  std::shared_ptr<PrefStore::EntryMap> backing = std::make_shared<PrefStore::EntryMap>();
  // One run on the shared store, its store opened now.
  void SharedRun(std::unique_ptr<SharedPrefs> prefs) {
    NewRun(50);
    engine->SetPrefs(std::move(prefs));
  }
  std::unique_ptr<SharedPrefs> Open() { return std::make_unique<SharedPrefs>(backing); }
  void Clear(int stage) {
    Store::DirectSet_StageClear(stage);
    Store::DirectSet_SelectOK(stage + 1);
    engine->FindComponent<Store>()->Save();
    stepper->Step();
  }
  std::vector<bool> StoredCleared() { return ArrayPrefs::GetBoolArray(*Open(), "Stage"); }
};

TEST_F(TwoCopiesTest, ACopyOpenedEarlierNeverRevertsTheOthersClears) {
  SharedRun(Open());
  Visit("StageSelect");
  for (int s = 1; s <= 12; ++s) Clear(s);
  auto b = Open();  // copy B starts: twelve cleared

  // Copy A clears stage 13.
  Clear(13);
  ASSERT_EQ(StoredCleared(), Flags(50, Range(1, 13)));

  // Copy B visits the select screen and enters a stage: it writes "CurPage".
  SharedRun(std::move(b));
  Visit("StageSelect");
  Store::CurStageSet(3);
  LoadedStore().GoScene(0);
  stepper->Step();
  EXPECT_EQ(StoredCleared(), Flags(50, Range(1, 13)));
  EXPECT_EQ(ArrayPrefs::GetLong(*Open(), "CurPage"), 0);

  // B clears stage 20 (as a jump would): both copies' clears are kept.
  Clear(20);
  std::vector<bool> both = Flags(50, Range(1, 13));
  both[19] = true;
  EXPECT_EQ(StoredCleared(), both);

  // A third run sees them all.
  SharedRun(Open());
  Visit("StageSelect");
  EXPECT_TRUE(Store::Stages[12]->Stage_Clear);
  EXPECT_TRUE(Store::Stages[19]->Stage_Clear);
  EXPECT_TRUE(Store::Stages[20]->Select_OK);
}

TEST_F(TwoCopiesTest, TheNextVisitOfTheSelectScreenShowsTheOthersClears) {
  SharedRun(Open());
  Visit("StageSelect");
  Clear(1);
  // Another copy writes stage 2's clear meanwhile.
  {
    auto other = Open();
    ArrayPrefs::SetBoolArray(*other, "Stage", Flags(50, {1, 2}));
    ArrayPrefs::SetBoolArray(*other, "SelectOK", Flags(50, {1, 2, 3}));
    other->EndFrame();
  }
  Visit("Stage1");
  Visit("StageSelect");
  EXPECT_TRUE(Store::Stages[1]->Stage_Clear);
  ExpectOpenUpTo(3);
}

// The music player and the transition screen that every scene makes sure of.
class GoSceneTest : public ProgressTest {
 protected:
  std::vector<AudioClipPtr> tracks;
  AudioSource* bgm = nullptr;
  AudioSource* se = nullptr;

  void AddFlow() {
    SceneObject& player = engine->CreateObject("MusicManager");
    Music& music = player.AddComponent<Music>();
    bgm = &player.AddComponent<AudioSource>();
    se = &player.AddComponent<AudioSource>();
    music.BGM_AudioSource = bgm;
    music.SE_AudioSource = se;
    for (int i = 0; i < 6; ++i)
      tracks.push_back(
          AudioClip::FromFloat("bgm" + std::to_string(i), 1, 100, std::vector<float>(1000, 0.1f)));
    music.bgmLoopAudioClip = tracks;
    // Only effect 2 makes a sound, so a voice on the effect source shows that it was played.
    music.audioClip.assign(8, nullptr);
    music.audioClip[2] = AudioClip::FromFloat("se2", 1, 100, std::vector<float>(1000, 0.1f));
    engine->CreateObject("FadeCanvas").AddComponent<TransitionScreen>();
    stepper->Step();
  }

  bool StepUntilScene(const std::string& name) {
    return stepper->StepUntil([&] { return engine->ActiveScene().name == name; }, 180);
  }
};

TEST_F(GoSceneTest, PastTheLastStageGoesBackToTheSelectScreen) {
  NewRun(50);
  Visit("StageSelect");
  AddFlow();
  Store::CurStageSet(50);
  Visit("Stage50");

  LogCapture log;
  LoadedStore().GoScene(1);
  EXPECT_EQ(Store::CurStageGet(), 51);
  EXPECT_FALSE(engine->Prefs().Contains("CurPage_lowBits"));
  ASSERT_TRUE(StepUntilScene("StageSelect"));
  EXPECT_EQ(Store::CurStageGet(), 51);
  EXPECT_EQ(se->VoiceCount(), 0);
  for (const std::string& line : StoreLines(log)) EXPECT_EQ(line.find("51"), std::string::npos);
}

TEST_F(GoSceneTest, EntersTheStageWithItsWorldsPageAndMusic) {
  NewRun(50);
  Visit("StageSelect");
  AddFlow();
  ASSERT_EQ(bgm->Clip(), tracks[0]);
  Buttons()[22]->OnClick();

  LogCapture log;
  LoadedStore().GoScene(0);
  EXPECT_EQ(ArrayPrefs::GetLong(engine->Prefs(), "CurPage"), -2);
  EXPECT_EQ(bgm->Clip(), tracks[3]);
  EXPECT_EQ(se->VoiceCount(), 1);
  EXPECT_EQ(Store::CurWorldGet(), 2);
  EXPECT_EQ(StoreLines(log), std::vector<std::string>{"23"});
  ASSERT_TRUE(StepUntilScene("Stage23"));
  EXPECT_EQ(Store::CurStageGet(), 23);
}

TEST_F(GoSceneTest, WithoutTheFlowObjectsNothingBreaks) {
  Visit("StageSelect");
  Store::CurStageSet(10);
  LoadedStore().GoScene(1);
  EXPECT_EQ(Store::CurStageGet(), 11);
  EXPECT_EQ(ArrayPrefs::GetLong(engine->Prefs(), "CurPage"), -1);
  EXPECT_EQ(Store::CurWorldGet(), 1);
  stepper->Step(60);
  EXPECT_EQ(engine->ActiveScene().name, "StageSelect");
}

}  // namespace
}  // namespace qt
