// The stage select's parts on small scenes: the paged strip (snapping, flick, clamps, arrows,
// the saved page), the stage buttons' looks, the page label, the stage's world label and the
// completion picture pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/shine.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/music.h"
#include "game/progress/array_prefs.h"
#include "game/progress/stage.h"
#include "game/progress/stage_and_mission_clear_manager.h"
#include "game/select/arrow.h"
#include "game/select/arrow_manager.h"
#include "game/select/dynamite_scroll_rect.h"
#include "game/select/home_image.h"
#include "game/select/stage_and_world_draw_xxx.h"
#include "game/select/stage_button_image.h"
#include "game/select/stage_page_image.h"

namespace qt {
namespace {

// A power of two, so adding up frame times in float stays exact. The tests below count frames to
// the very one on which a scroll or tween ends, which a step such as 1/60 could shift by one.
constexpr float kFrame = 1.0f / 64;  // half a second is exactly 32 frames
// Width of the viewport and of one grid cell alike. Page indices run 0, -1, -2 to the right, so
// index times kPage is the strip's x: page -2 rests at -2000.
constexpr float kPage = 1000;

// The samples are silent; the tests tell clips apart by name alone.
AudioClipPtr Clip(const std::string& name) {
  return AudioClip::FromFloat(name, 1, 1000, std::vector<float>(100, 0.0f));
}

SpritePtr NamedSprite(const std::string& name) {
  auto s = std::make_shared<Sprite>();
  s->name = name;
  return s;
}

// The number in the name is the index in the list, so a test that reads "face2" back knows that
// the code under test picked element 2.
std::vector<SpritePtr> Sprites(const std::string& prefix, int n) {
  std::vector<SpritePtr> out;
  for (int i = 0; i < n; ++i) out.push_back(NamedSprite(prefix + std::to_string(i)));
  return out;
}

// Pivot and anchors keep their defaults; a caller that needs another pivot sets it on the returned
// reference, as the page strip does.
UiRect& Rect(Engine& e, const std::string& name, Transform& parent, Vec2 at, Vec2 size) {
  SceneObject& o = e.CreateObject(name, &parent);
  UiRect& r = o.AddComponent<UiRect>();
  r.anchoredPosition = at;
  r.sizeOffset = size;
  return r;
}

// One engine per test, with a music player whose effects are named "se0" ... so that the
// sounds played can be counted, and a scene "StageSelect" built by `build`.
class SelectTest : public ::testing::Test {
 protected:
  // Must be declared before the stepper, whose initialiser uses it; members are built in this
  // order and destroyed in reverse.
  Engine engine;
  FrameStepper stepper{engine, kFrame};
  // Read when a scene loads, not when it is registered, so a test may replace it up to its call of
  // Open. Left empty, the scene holds just the music player.
  std::function<void(Engine&)> build;

  // The progress store and the music player keep static state that outlives an engine, so it is
  // cleared here before the scenes can load and again in TearDown.
  void SetUp() override {
    StageAndMissionClearManager::ResetClassData();
    Music::ResetForTests();
    for (const char* scene : {"StageSelect", "Stage1"})
      engine.RegisterScene(scene, [this](Engine& e) {
        if (build) build(e);
        // Last: the player moves itself to the survivors when it is created.
        SceneObject& player = e.CreateObject("MusicManager");
        auto& bgm = e.CreateObject("BGM", &player.GetTransform()).AddComponent<AudioSource>();
        auto& se = e.CreateObject("SE", &player.GetTransform()).AddComponent<AudioSource>();
        // Neither source may start by itself, so that a voice counted by Sounding was asked for by
        // the code under test.
        bgm.SetPlayOnCreate(false);
        se.SetPlayOnCreate(false);
        Music& music = player.AddComponent<Music>();
        for (int i = 0; i < 2; ++i)
          music.bgmLoopAudioClip.push_back(Clip("bgm" + std::to_string(i)));
        // Twelve effects, because the strip's page-turn sound is looked up as "se11", the last of
        // them.
        for (int i = 0; i < 12; ++i) music.audioClip.push_back(Clip("se" + std::to_string(i)));
        music.BGM_AudioSource = &bgm;
        music.SE_AudioSource = &se;
      });
  }
  // Runs while the engine still exists, since the fixture's members are destroyed after it.
  void TearDown() override {
    StageAndMissionClearManager::ResetClassData();
    Music::ResetForTests();
  }

  // Loads the scene and runs one frame, in which the components' starts take place. Tests that
  // count frames must allow for this one. A second call builds the scene anew, while the engine
  // and its preferences carry over.
  void Open(const char* scene = "StageSelect") {
    engine.LoadSceneNow(scene);
    stepper.Step();
  }

  // Voices from earlier in the test may still be in the list, so tests that play a sound
  // repeatedly compare the count before and after instead of expecting an absolute number.
  int Sounding(const std::string& clip) {
    const auto& voices = engine.Audio().Voices();
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [&](const Voice& v) {
      return v.clip && v.clip->Name() == clip;
    }));
  }
};

// A strip of `pages` pages 1000 units apart under a canvas, one page wide viewport, with the
// two arrows, and a button on the first page.
class StripTest : public SelectTest {
 protected:
  // Used while the scene is being built; a test that wants another number sets it before Open.
  int pages = 3;
  // This and the two arrows are null until Open has run the builder, which points them at the new
  // scene's objects each time.
  Ref<DynamiteScrollRect> strip;
  ObjectRef right, left;
  int clicks = 0;

  void SetUp() override {
    SelectTest::SetUp();
    build = [this](Engine& e) {
      SceneObject& canvas = e.CreateObject("Canvas");
      canvas.AddComponent<UiRect>();
      canvas.AddComponent<Canvas>();
      Transform& c = canvas.GetTransform();
      UiRect& stripRect = Rect(e, "Strip", c, {0, 0}, {1080, 1920});
      stripRect.Object().AddComponent<Image>().SetColor({1, 1, 1, 0});
      UiRect& view = Rect(e, "Viewport", stripRect.GetTransform(), {0, 0}, {kPage, kPage});
      UiRect& content = Rect(e, "Pages", stripRect.GetTransform(), {0, 0}, {kPage * pages, kPage});
      // Puts the pivot at the centre of the first page: with 3 pages it is 1/6 of 3000, that is
      // 500. An anchored x of 0 therefore centres page 0, and -1000 centres the next page.
      content.pivot = {0.5f / static_cast<float>(pages), 0.5f};
      auto& grid = content.Object().AddComponent<GridLayout>();
      grid.cellSize = {kPage, kPage};
      grid.columnRule = GridLayout::ColumnRule::Fixed;
      // As many columns as pages gives a single row. The grid places and sizes the pages, which is
      // why they are created with empty position and size.
      grid.fixedColumns = pages;
      for (int i = 0; i < pages; ++i) Rect(e, "Page", content.GetTransform(), {}, {});
      UiRect& b =
          Rect(e, "Stage01", content.Object().Children()[0]->GetTransform(), {}, {200, 200});
      b.Object().AddComponent<Image>();
      b.Object().AddComponent<Button>().onClick.Add([this] { ++clicks; });

      auto& arrows = stripRect.Object().AddComponent<ArrowManager>();
      auto& s = stripRect.Object().AddComponent<DynamiteScrollRect>();
      s.content = &content;
      s.viewport = &view;
      s.vertical = false;
      strip = &s;
      for (bool r : {true, false}) {
        // One pass makes the right arrow and one the left, 400 units either side of the centre,
        // and stores it in the matching field of the manager.
        UiRect& a =
            Rect(e, r ? "RightArrow" : "LeftArrow", c, {r ? 400.0f : -400.0f, 800}, {100, 100});
        a.Object().AddComponent<Image>().SetColor({1, 1, 1, 0});
        a.Object().AddComponent<Arrow>().TrueRight = r;
        (r ? arrows.Right : arrows.Left) = &a.Object();
      }
      right = arrows.Right;
      left = arrows.Left;
    };
  }

  UiRect& Content() { return *strip->content; }
  float X() { return Content().anchoredPosition.x; }
  // Stands in for a whole drag: it puts the strip where the finger would have left it and reports
  // the end with the last pointer move. 0.4 pages left means x = -400, and a negative deltaX is a
  // move towards later pages. No pointer events are involved.
  void EndDrag(float pagesLeft, float deltaX) {
    Content().anchoredPosition.x = -pagesLeft * kPage;
    UiPointer data;
    data.delta = {deltaX, 0};
    strip->OnDragEnd(data);
  }
  // 40 frames are 0.625 s, enough for a scroll, which takes 32.
  void Settle() { stepper.Step(40); }
  // The arrows shown, as "RL", "R-", "-L" or "--".
  std::string Arrows() {
    return std::string(right->ActiveFlag() ? "R" : "-") + (left->ActiveFlag() ? "L" : "-");
  }
};

// The strip rounds to the nearest page, and a last move of 5 px or more adds a step only if that
// page is the one of the previous drag end. With 2.1 pages and +12 px from page -2, rounding gives
// -2, the flick makes it -1, and the change of page sounds. With 0.6 pages and -30 px from page 0,
// rounding has already reached -1, so no step is added.
TEST_F(StripTest, ADragEndSnapsToAPageAndAQuickFlickTurnsOne) {
  const struct {
    const char* what;
    int previous;  // page index of the last drag end
    float pagesLeft, deltaX;
    int page;
    bool sound;
  } cases[] = {
      {"0.4 page with a -4 px last move stays", 0, 0.4f, -4, 0, false},
      {"0.4 page with a -5 px last move turns", 0, 0.4f, -5, -1, true},
      {"0.4 page with a +5 px last move is clamped at the first page", 0, 0.4f, 5, 0, false},
      {"0.6 page reaches the next page, no flick on top", 0, 0.6f, -30, -1, true},
      {"an exact half rounds to the even page 0", 0, 0.5f, 0, 0, false},
      {"1.5 pages round to the even page -2", 0, 1.5f, 0, -2, true},
      {"a flick past the last page is clamped, no sound there", -2, 2.0f, -20, -2, false},
      {"a rightward flick from the last page turns back", -2, 2.1f, 12, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    // The saved page of the previous case survives in the preferences and is where Open puts the
    // strip, so both indices are set by hand to the case's own start.
    strip->prevPageIndex = c.previous;
    strip->pageIndex = c.previous;
    const int before = Sounding("se11");
    EndDrag(c.pagesLeft, c.deltaX);
    EXPECT_EQ(strip->pageIndex, c.page);
    EXPECT_EQ(strip->prevPageIndex, c.page);
    EXPECT_EQ(Sounding("se11") - before, c.sound ? 1 : 0);
    // Snapping back to the same page is a scroll too, so this holds for the cases that do not turn
    // a page. Dragging is off until the scroll ends.
    EXPECT_TRUE(strip->IsScrolling());
    EXPECT_FALSE(strip->horizontal);
    EXPECT_EQ(Arrows(), "--") << "hidden while scrolling";
    Settle();
    EXPECT_FLOAT_EQ(X(), static_cast<float>(c.page) * kPage);
    // The label's page counts upwards from 0, whereas the strip's index and the saved value are
    // zero or negative.
    EXPECT_EQ(strip->CurPage(), -c.page);
    EXPECT_EQ(ArrayPrefs::GetLong(engine.Prefs(), "CurPage"), c.page);
    EXPECT_TRUE(strip->horizontal);
  }
}

// From 0.7 pages the strip runs from -700 to -1000. After 31 frames, 0.484 s, it is still short of
// the page; frame 32 completes it, and with it the label's page, the arrows and the log line.
TEST_F(StripTest, AScrollCompletesOnTimeAndLogsItsPage) {
  Open();
  LogCapture log;
  EndDrag(0.7f, 0);
  EXPECT_EQ(strip->CurPage(), 0) << "the label waits for the scroll";
  stepper.Step(31);
  EXPECT_TRUE(strip->IsScrolling());
  EXPECT_GT(X(), -kPage);
  stepper.Step();
  EXPECT_FALSE(strip->IsScrolling());
  EXPECT_FLOAT_EQ(X(), -kPage);
  EXPECT_EQ(strip->CurPage(), 1);
  EXPECT_EQ(Arrows(), "RL");
  const std::vector<std::string> lines = log.Debug();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "<DynamiteScrollRect>:「スクロール終了ですわ!」:-1"),
      lines.end());
}

// Two separate guards are checked: a scroll in progress, and the lock set by ScrollRock. In both
// cases the indices must stay as they were, or the strip would rest on one page and remember
// another.
TEST_F(StripTest, ADragEndDuringAScrollOrWhileLockedDoesNothing) {
  Open();
  strip->NextPage();
  stepper.Step(5);
  const float during = X();
  UiPointer flick;
  flick.delta = {-40, 0};
  strip->OnDragEnd(flick);
  EXPECT_EQ(strip->pageIndex, -1);
  EXPECT_EQ(strip->prevPageIndex, 0);
  EXPECT_FLOAT_EQ(X(), during);
  Settle();
  EXPECT_FLOAT_EQ(X(), -kPage) << "the running scroll completes normally";

  strip->ScrollRock();
  // EndDrag moves the content itself, so the locked strip does stand at -1800 here; what must not
  // happen is a new page or a scroll.
  EndDrag(1.8f, -40);
  EXPECT_EQ(strip->pageIndex, -1);
  EXPECT_FALSE(strip->IsScrolling());
  strip->ScrollUnRock();
  EXPECT_TRUE(strip->horizontal);
}

// NextPage changes pageIndex but not prevPageIndex, which is set at a drag end. At 1.1 pages
// rounding gives -1, which differs from the remembered 0: the -30 px flick is therefore ignored,
// yet the change sounds although the page on screen stays the same.
TEST_F(StripTest, AfterNextPageAShortDragSnapsBackWithASound) {
  Open();
  strip->NextPage();
  Settle();
  ASSERT_EQ(strip->prevPageIndex, 0);
  const int before = Sounding("se11");
  EndDrag(1.1f, -30);  // the last drag end was on page 0: no flick step
  EXPECT_EQ(strip->pageIndex, -1);
  EXPECT_EQ(Sounding("se11") - before, 1);
  EXPECT_EQ(strip->prevPageIndex, -1);
}

TEST_F(StripTest, ArrowsShowOnlyTowardsExistingPages) {
  Open();
  EXPECT_EQ(Arrows(), "R-");
  strip->NextPage();
  Settle();
  EXPECT_EQ(Arrows(), "RL");
  // From the middle page this lands on index -2, the last of three, where the right arrow has
  // nothing to point to.
  strip->PageJump(3);
  Settle();
  EXPECT_EQ(strip->pageIndex, -2);
  EXPECT_EQ(Arrows(), "-L");
  strip->BacktPage();
  Settle();
  EXPECT_EQ(Arrows(), "RL");
}

TEST_F(StripTest, ASinglePageHidesBothArrows) {
  pages = 1;
  Open();
  EXPECT_EQ(Arrows(), "--");
  // The flick would lead to page -1, but with one page both limits are 0.
  EndDrag(0.3f, -50);
  EXPECT_EQ(strip->pageIndex, 0);
}

// The preference has to be written before Open, because the strip reads it as it starts. It then
// jumps there without a scroll and without the page-turn sound.
TEST_F(StripTest, TheSavedPageOpensAtOnceAndTheMenuMusicStarts) {
  ArrayPrefs::SetLong(engine.Prefs(), "CurPage", -2);
  Open();
  EXPECT_FALSE(strip->IsScrolling());
  EXPECT_FLOAT_EQ(X(), -2 * kPage);
  EXPECT_EQ(strip->CurPage(), 2);
  EXPECT_EQ(Arrows(), "-L");
  EXPECT_EQ(Sounding("bgm0"), 1);
  EXPECT_EQ(Sounding("se11"), 0);
}

// Three pages allow x from -2000 to 0. The position is set directly, with no drag, and one frame
// is enough to bring 250 back to 0 and -2600 back to -2000.
TEST_F(StripTest, TheStripIsKeptWithinItsPagesEveryFrame) {
  Open();
  for (float x : {250.0f, -2600.0f}) {
    Content().anchoredPosition.x = x;
    stepper.Step();
    EXPECT_FLOAT_EQ(X(), x > 0 ? 0 : -2 * kPage);
  }
}

// Unlike EndDrag, this sends a pointer through the canvas, so it checks how the button and the
// strip around it share one gesture.
TEST_F(StripTest, ATapThatMovesLittleIsAClickAndALongerOneADrag) {
  Open();
  // The button sits at the screen's centre (page 0, centred), screen pixels.
  const Vec2 centre{540, 960};
  stepper.Drag(centre, centre + Vec2{-8, 0}, 2);
  EXPECT_EQ(clicks, 1) << "under the drag threshold";
  stepper.Drag(centre, centre + Vec2{-40, 0}, 4);
  EXPECT_EQ(clicks, 1) << "a drag takes the gesture over";
  EXPECT_TRUE(strip->IsScrolling()) << "and its end snaps the strip";
}

// --- Stage buttons, labels and picture pieces -----------------------------------------------

// Stage buttons with a record in each state, and pieces tied to them.
class StageLooksTest : public SelectTest {
 protected:
  // The order matters, as the tests fill the four flags by position.
  struct State {
    bool open, cleared, mission, revealed;
  };
  std::vector<State> states;
  // The builder appends to these lists and does not empty them. A test may open the scene once;
  // after a second Open the low indices would still refer to the first scene's objects.
  std::vector<Ref<Stage>> stages;
  std::vector<Ref<HomeImage>> stagePieces, missionPieces;

  // Merely installs the builder. The states are read when Open runs it.
  void Build() {
    build = [this](Engine& e) {
      SceneObject& root = e.CreateObject("Store");
      root.AddComponent<StageAndMissionClearManager>();
      for (size_t i = 0; i < states.size(); ++i) {
        SceneObject& b = e.CreateObject("Stage" + std::to_string(i + 1), &root.GetTransform());
        b.AddComponent<UiRect>();
        Image& face = b.AddComponent<Image>();
        b.AddComponent<Button>().targetGraphic = &face;
        Stage& stage = b.AddComponent<Stage>();
        // The records are filled before the first frame, so that the buttons' looks and the pieces
        // find the wanted state when they start.
        stage.Record().Select_OK = states[i].open;
        stage.Record().Stage_Clear = states[i].cleared;
        stage.Record().Mission_Clear = states[i].mission;
        stage.Record().ImageEffect = states[i].revealed;
        b.AddComponent<Shine>();
        b.AddComponent<StageButtonImage>().Sprites = Sprites("face", 3);
        stages.push_back(&stage);
      }
      // Medals first, pictures second: a stage keeps the piece that registered last, and the state
      // test expects that to be the picture.
      for (bool stageClear : {false, true})
        for (size_t i = 0; i < states.size(); ++i) {
          SceneObject& o = e.CreateObject("Piece", &root.GetTransform());
          o.AddComponent<UiRect>();
          o.AddComponent<Image>().sprite = NamedSprite(stageClear ? "picture" : "medal");
          auto& piece = o.AddComponent<HomeImage>();
          piece.stage = stages[i];
          piece.MissionClear0_or_StageClear1 = stageClear;
          (stageClear ? stagePieces : missionPieces).push_back(&piece);
        }
    };
  }
  const std::string& Face(size_t i) { return stages[i]->btn->targetGraphic->sprite->name; }
  bool Shining(size_t i) { return stages[i]->Object().FindOwn<Shine>()->Enabled(); }
  // Maps an angle of 0 to 360 onto -180 to 180, so that a tilt of 350 degrees reads as -10 and its
  // absolute value measures the swing to either side.
  float Turn(size_t i) {
    float z = stages[i]->GetTransform().LocalEulerAngles().z;
    return z > 180 ? z - 360 : z;
  }
  static Color ColorOf(const Ref<HomeImage>& piece) { return piece->image->GetColor(); }
};

void ExpectColor(Color actual, Color expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-4f);
  EXPECT_NEAR(actual.g, expected.g, 1e-4f);
  EXPECT_NEAR(actual.b, expected.b, 1e-4f);
  EXPECT_NEAR(actual.a, expected.a, 1e-4f);
}

// The face index is the number of clears, 0 to 2, and the shine needs both. An unearned medal
// shows as a black silhouette, while the picture of an uncleared stage is fully transparent.
TEST_F(StageLooksTest, ButtonsShowTheirStateAndPiecesTheirColours) {
  // Open (stage 1 always is); locked; cleared without mission; both cleared; both cleared,
  // picture already shown.
  states = {{true, false, false, false},
            {false, false, false, false},
            {true, true, false, false},
            {true, true, true, false},
            {true, true, true, true}};
  Build();
  Open();
  const struct {
    const char* face;
    bool shine;
    Color button, picture, medal;
  } expected[] = {
      {"face0", false, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}},
      {"face0", false, {0.5019608f, 0.5019608f, 0.5019608f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}},
      {"face1", false, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}},
      {"face2", true, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {"face2", true, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
  };
  for (size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE("stage " + std::to_string(i + 1));
    EXPECT_EQ(Face(i), expected[i].face);
    EXPECT_EQ(Shining(i), expected[i].shine);
    ExpectColor(stages[i]->btn->targetGraphic->GetColor(), expected[i].button);
    EXPECT_EQ(stages[i]->btn->Enabled(), states[i].open);
    ExpectColor(ColorOf(stagePieces[i]), expected[i].picture);
    ExpectColor(ColorOf(missionPieces[i]), expected[i].medal);
    // A cleared stage's picture counts as shown from now on; the stage-clear piece, made
    // after the medal, is the picture the record keeps.
    EXPECT_EQ(stages[i]->Get_ImageEffectOK(), states[i].cleared);
    EXPECT_EQ(stages[i]->ClearPuzzleImageDirectGet().image.Get(), stagePieces[i]->image.Get());
  }
}

// One cycle is 192 frames: 128 of rest, then 64 of wobble. Open ran the first, so the watches end
// at frames 128, 192, 319 and 383; the third stops one short of the second rest's end.
TEST_F(StageLooksTest, AClearedButtonHoldsTwoSecondsThenWobblesForOne) {
  states = {{true, true, false, false}, {true, true, true, false}};
  Build();
  Open();
  float largest = 0;
  auto watch = [&](int frames) {  // 64 frames a second
    // Cleared at the start of a watch, so the value read afterwards belongs to that stretch alone.
    largest = 0;
    for (int f = 0; f < frames; ++f) {
      stepper.Step();
      largest = std::max(largest, std::abs(Turn(0)));
      EXPECT_NEAR(Turn(1), 0, 1e-3f) << "a mission-cleared button does not wobble";
    }
  };
  watch(127);  // the first frame already advanced the tweens once
  EXPECT_NEAR(largest, 0, 1e-3f) << "held still for 2 s";
  watch(64);
  EXPECT_GT(largest, 10) << "then wobbles";
  EXPECT_LT(largest, 45.5f);
  EXPECT_NEAR(Turn(0), 0, 1e-3f) << "and is back at rest at 3 s";
  watch(127);
  EXPECT_NEAR(largest, 0, 1e-3f) << "holds again";
  watch(64);
  EXPECT_GT(largest, 10) << "and wobbles again: the loop repeats";
}

// The stage is not cleared, so the piece starts hidden, and the effect is run by hand. It counts
// as animating before a frame has passed.
TEST_F(StageLooksTest, ARevealFadesAHiddenPieceInOverHalfASecond) {
  states = {{true, false, false, false}};
  Build();
  Open();
  HomeImage& piece = *stagePieces[0];
  ExpectColor(piece.image->GetColor(), {0, 0, 0, 0});
  engine.Steps().Start(piece, piece.ImageEffect());
  EXPECT_TRUE(piece.IsAnim());
  // 16 of 32 frames: 1 - (1 - 0.5)² = 0.75 of the alpha. The colour stays black during the fade
  // and is white once it has ended.
  stepper.Step(16);
  // Half way, out-quadratic: a black silhouette three quarters there.
  ExpectColor(piece.image->GetColor(), {0, 0, 0, 0.75f});
  EXPECT_TRUE(piece.IsAnim());
  stepper.Step(16);
  ExpectColor(piece.image->GetColor(), {1, 1, 1, 1});
  EXPECT_FALSE(piece.IsAnim());
}

// The page label reads the strip's page from the first frame on.
TEST_F(StripTest, ThePageLabelShowsTheSavedPageFromTheFirstFrame) {
  // A copy is needed because build is replaced next; calling build from inside its own replacement
  // would recurse without end.
  auto strips = build;
  Ref<Image> shown;
  build = [&, strips](Engine& e) {
    // Comes first, since it sets the strip that the label is given below.
    strips(e);
    SceneObject& o = e.CreateObject("PageNumber");
    o.AddComponent<UiRect>();
    Image& image = o.AddComponent<Image>();
    auto& label = o.AddComponent<StagePageImage>();
    label.DSR = strip;
    label.Number = Sprites("page", 3);
    label.image = &image;
    shown = &image;
  };
  ArrayPrefs::SetLong(engine.Prefs(), "CurPage", -2);
  Open();
  ASSERT_TRUE(shown->sprite);
  EXPECT_EQ(shown->sprite->name, "page2");
  strip->BacktPage();
  // 10 of the scroll's 32 frames, so the strip is still between pages 2 and 1.
  stepper.Step(10);
  EXPECT_EQ(shown->sprite->name, "page2") << "unchanged while the page scrolls";
  Settle();
  EXPECT_EQ(shown->sprite->name, "page1");
}

TEST_F(SelectTest, TheStageLabelShowsWorldAndStageInWorld) {
  // No select screen is visited here, so the shared records are made by hand, ten to a world: i =
  // 22 is stage 23 in world 2.
  for (int i = 0; i < 50; ++i) {
    auto record = std::make_shared<StageRecord>();
    record->StageNumber = i + 1;
    record->World = i / 10;
    StageAndMissionClearManager::Stages.push_back(record);
  }
  Ref<StageAndWorldDrawXXX> label;
  build = [&](Engine& e) {
    SceneObject& o = e.CreateObject("StageWorldLabel");
    auto& draw = o.AddComponent<StageAndWorldDrawXXX>();
    draw.SAMCM = &o.AddComponent<StageAndMissionClearManager>();
    draw.WorldNumber = Sprites("world", 5);
    draw.StageNumber = Sprites("stage", 10);
    draw.Worldimage = &e.CreateObject("World", &o.GetTransform()).AddComponent<Image>();
    draw.Stageimage = &e.CreateObject("Stage", &o.GetTransform()).AddComponent<Image>();
    label = &draw;
  };
  // Both sprite lists count from 0. Stage 23 is index 22, giving world 22 / 10 = 2 and place 22 %
  // 10 = 2; stage 50 is index 49, giving 4 and 9.
  const struct {
    int stage;
    const char* world;
    const char* inWorld;
  } cases[] = {{1, "world0", "stage0"},
               {10, "world0", "stage9"},
               {11, "world1", "stage0"},
               {23, "world2", "stage2"},
               {50, "world4", "stage9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    // Set before the scene opens, as the label takes the current stage when it starts. The records
    // must exist by then, because a number outside them is refused.
    StageAndMissionClearManager::CurStageSet(c.stage);
    Open("Stage1");  // a stage scene: its store only serves the records
    EXPECT_EQ(label->Worldimage->sprite->name, c.world);
    EXPECT_EQ(label->Stageimage->sprite->name, c.inWorld);
  }
}

}  // namespace
}  // namespace qt
