/*
 * Drives the overlay components in scenes built in code: a yes/no dialog, a paged tutorial, a
 * stage-jump field, a one-press button and a row of labels. A scene is loaded through the fixture,
 * frames are stepped so that the components start, and their methods are called directly or
 * through the pointer; the checks then read fields, log lines and counts of sounding clips.
 * Components are looked up by object name, so the names in the builders and in the lookups must
 * agree. Voice counts depend on the frame clock, because a 0.2 s clip lasts little more than three
 * frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/yes_no_button.h"
#include "game/player/player_move4.h"
#include "game/presentation/button_clear.h"
#include "game/presentation/input_manager.h"
#include "game/presentation/item.h"
#include "game/select/arrow.h"
#include "game/select/arrow_manager.h"
#include "game/title/tutorial.h"
#include "game/title/tutorial_object.h"
#include "overlay_fixture.h"

namespace qt {
namespace {

using testing_overlay::OverlayScene;

// A controller that takes no steps of its own: only its lock is under test here.
void AddHeldPiece(Engine& e) {
  // The name must match the one that Piece() looks up. Although the component is disabled, the
  // overlays are still expected to find it and set its RockMega.
  e.CreateObject("Player 1").AddComponent<PlayerMove4>().SetEnabled(false);
}

class OverlayTest : public OverlayScene {
 protected:
  // Dereferences both lookups unchecked, so the loaded scene must have called AddHeldPiece.
  PlayerMove4& Piece() { return *engine.Find("Player 1")->FindOwn<PlayerMove4>(); }
};

TEST_F(OverlayTest, ConfirmDialogHoldsThePieceUntilNo) {
  Load([](Engine& e) {
    AddHeldPiece(e);
    e.CreateObject("Dialog").AddComponent<YesNoButton>();
  });
  stepper.Step();
  YesNoButton& dialog = *engine.Find("Dialog")->FindOwn<YesNoButton>();
  // open, No: 5 then 7, and free again
  dialog.Active();
  // RockMega is the lock: Active() sets it, No clears it and Yes leaves it set.
  EXPECT_TRUE(Piece().RockMega);
  EXPECT_EQ(Sounding(5), 1);
  dialog.NoOnClick();
  EXPECT_FALSE(Piece().RockMega);
  EXPECT_EQ(Sounding(7), 1);
  EXPECT_TRUE(dialog.IsNo);
  EXPECT_EQ(Lines("NO"), 1);
  // open, Yes: stays held
  dialog.Active();
  dialog.YesOnClick();
  EXPECT_TRUE(Piece().RockMega);
  EXPECT_TRUE(dialog.IsYes);
  // The answer of the earlier round must not linger, so IsNo reads false again after a Yes.
  EXPECT_FALSE(dialog.IsNo);
  EXPECT_EQ(Lines("YES"), 1);
  // open twice, one No releases
  dialog.Active();
  // The lock is a flag and not a count: the Yes above left it set, Active() set it again, and a
  // single No still clears it.
  dialog.NoOnClick();
  EXPECT_FALSE(Piece().RockMega);
  // Three calls of Active() give three voices. No frame has run since the one Step() above, so the
  // clips of the first two rounds still count.
  EXPECT_EQ(Sounding(5), 3);
}

// A tutorial of `pages` pages 800 wide with 200 between them, its two arrows, and on its
// first page one element that fades in and one that slides in, each with its pointer.
void BuildTutorial(Engine& e, int pages) {
  // Both ArrowManager and Tutorial go on this object, and Paging() finds the Tutorial by this
  // name.
  SceneObject& view = e.CreateObject("View");
  view.AddComponent<UiRect>().sizeOffset = {800, 600};
  SceneObject& strip = e.CreateObject("Strip", &view.GetTransform());
  UiRect& stripRect = strip.AddComponent<UiRect>();
  // With anchors and pivot in the top left corner, the strip's anchored x is 0 on the first page
  // and falls by 1000 for each page after it.
  stripRect.anchorMin = stripRect.anchorMax = stripRect.pivot = {0, 1};
  // A page takes 800 of cell and 200 of spacing, so two pages make a strip 2000 wide with a step
  // of 1000, the pageWidth the tests expect.
  stripRect.sizeOffset = {1000.0f * static_cast<float>(pages), 600};
  auto& grid = strip.AddComponent<GridLayout>();
  grid.cellSize = {800, 600};
  grid.spacing = {200, 0};
  grid.columnRule = GridLayout::ColumnRule::Fixed;
  // One column for each page keeps all pages in a single row.
  grid.fixedColumns = pages;
  std::vector<SceneObject*> made;
  for (int i = 0; i < pages; ++i) {
    SceneObject& page = e.CreateObject("Page", &strip.GetTransform());
    page.AddComponent<UiRect>();
    made.push_back(&page);
  }
  // Both elements hang on the first page, so `pages` must be at least 1.
  SceneObject& fade = e.CreateObject("Fade", &made[0]->GetTransform());
  fade.AddComponent<UiRect>();
  auto& fading = fade.AddComponent<TutorialObject>();
  // Alpha picks the fade, and image is what gets faded; the sliding element below leaves both at
  // their defaults.
  fading.Alpha = true;
  fading.image = &fade.AddComponent<Image>();
  fading.Arrow = &e.CreateObject("FadePointer", &fade.GetTransform());
  SceneObject& slide = e.CreateObject("Slide", &made[0]->GetTransform());
  slide.AddComponent<UiRect>().anchoredPosition = {0, -300};
  auto& sliding = slide.AddComponent<TutorialObject>();
  sliding.Arrow = &e.CreateObject("SlidePointer", &slide.GetTransform());

  auto& arrows = view.AddComponent<ArrowManager>();
  // The conditional at the end of the body names a field to assign to: the first turn fills
  // arrows.Right, the second arrows.Left, each with the matching TrueRight.
  for (bool right : {true, false}) {
    SceneObject& a = e.CreateObject(right ? "Right" : "Left");
    a.AddComponent<UiRect>();
    a.AddComponent<Image>();
    a.AddComponent<Arrow>().TrueRight = right;
    (right ? arrows.Right : arrows.Left) = &a;
  }
  Tutorial& t = view.AddComponent<Tutorial>();
  // Paging moves this strip, which is why ContentX() reads its position.
  t.content = &stripRect;
}

class TutorialTest : public OverlayTest {
 protected:
  Tutorial& Paging() { return *engine.Find("View")->FindOwn<Tutorial>(); }
  // An object counts as shown when Find returns it. Left is created in every tutorial scene, yet
  // the tests expect null for it while the first page is open.
  bool Shown(const char* name) {
    SceneObject* o = engine.Find(name);
    return o != nullptr;
  }
  float ContentX() { return Paging().content->AnchoredPosition().x; }
  // Fills in just the pointer's last movement, the value that decides between a flick and a plain
  // release.
  UiPointer DragEnd(float dx) {
    UiPointer p;
    p.delta = {dx, 0};
    return p;
  }
};

TEST_F(TutorialTest, HoldsThePieceFromItsStartUntilClose) {
  Load([](Engine& e) {
    AddHeldPiece(e);
    BuildTutorial(e, 2);
  });
  EXPECT_FALSE(Piece().RockMega);  // not before its start
  // Load() runs no frame, so this step is what starts the tutorial and takes the lock.
  stepper.Step();
  EXPECT_TRUE(Piece().RockMega);
  EXPECT_TRUE(Shown("Right"));
  EXPECT_FALSE(Shown("Left"));
  Paging().Close();
  EXPECT_FALSE(Piece().RockMega);
  EXPECT_EQ(Sounding(2), 1);
  EXPECT_FALSE(Shown("Right"));
  EXPECT_FALSE(Shown("Left"));
}

TEST_F(TutorialTest, WorksWithoutAPiece) {
  // With no "Player 1" in the scene, both the start and Close() have to cope with finding no
  // controller.
  Load([](Engine& e) { BuildTutorial(e, 2); });
  stepper.Step();
  Paging().Close();
  EXPECT_EQ(Sounding(2), 1);
}

TEST_F(TutorialTest, PageJumpToTheSecondPageShowsOnlyTheLeftArrowAndSavesNothing) {
  Load([](Engine& e) { BuildTutorial(e, 2); });
  stepper.Step();
  EXPECT_EQ(Paging().pageWidth, 1000);
  // PageJump counts from 1, while pageIndex runs 0, -1, -2, so that index times page width is the
  // content's x: page 2 gives index -1 and x -1000.
  Paging().PageJump(2);
  EXPECT_EQ(Paging().pageIndex, -1);
  EXPECT_EQ(Sounding(11), 0);  // no sound for this jump
  // The index changes at once but the content scrolls over several frames; 0.6 s is enough for it
  // to arrive and log its closing line.
  stepper.StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(ContentX(), -1000);
  EXPECT_TRUE(Shown("Left"));
  EXPECT_FALSE(Shown("Right"));
  EXPECT_EQ(Lines("<DynamiteScrollRect>:「スクロール終了ですわ!」:-1"), 1);
  EXPECT_FALSE(engine.Prefs().Contains("CurPage"));
}

TEST_F(TutorialTest, DragEndsSnapToAPageWithTheFlickRule) {
  // Without a flick the nearest page wins: -600 goes to -1, and the tie at -500 stays on 0. At
  // -400 a last movement of -4 falls back to 0, while -5 is already a flick and turns the page. A
  // flick adds nothing where rounding has turned the page, as in {-600, -30}. The result stays
  // within the three pages, so -2000 with a flick gives -2 and 300 gives 0. Effect 11 sounds when
  // the page differs from the starting page 0.
  const struct {
    float contentX;  // where the drag left the content, page width 1000
    float lastMove;  // the pointer's last movement
    int page;
    int sounds;
  } cases[] = {{-400, -4, 0, 0}, {-400, -5, -1, 1},   {-600, 0, -1, 1}, {-600, -30, -1, 1},
               {-500, 0, 0, 0},  {-2000, -30, -2, 1}, {300, 40, 0, 0}};
  for (const auto& c : cases) {
    // A fresh scene puts pageIndex back to 0, the page every expected value is counted from.
    Load([](Engine& e) { BuildTutorial(e, 3); });
    stepper.Step();
    Paging().content->SetAnchoredPosition({c.contentX, 0});
    Paging().OnDragEnd(DragEnd(c.lastMove));
    EXPECT_EQ(Paging().pageIndex, c.page) << c.contentX << " " << c.lastMove;
    EXPECT_EQ(Sounding(11), c.sounds) << c.contentX << " " << c.lastMove;
    stepper.StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(ContentX(), 1000.0f * static_cast<float>(c.page));
    for (int i = 0; i < 20; ++i) stepper.Step();  // let the sounds end before the next case
  }
}

TEST_F(TutorialTest, ElementsFadeOrSlideInThenShowTheirPointers) {
  Load([](Engine& e) { BuildTutorial(e, 2); });
  stepper.Step();
  EXPECT_EQ(Sounding(7), 2);  // one for each element, in the same frame
  Image& fade = *engine.Find("Fade")->FindOwn<Image>();
  UiRect& slide = *engine.Find("Slide")->FindOwn<UiRect>();
  // One frame into the fade the image is still almost transparent, and neither pointer may appear
  // before its own element is done.
  EXPECT_LT(fade.GetColor().a, 0.1f);
  EXPECT_FALSE(Shown("FadePointer"));
  EXPECT_FALSE(Shown("SlidePointer"));
  stepper.StepSeconds(0.75f);  // the slide has arrived
  EXPECT_EQ(slide.AnchoredPosition(), (Vec2{0, 0}));
  EXPECT_TRUE(Shown("SlidePointer"));
  EXPECT_FALSE(Shown("FadePointer"));
  EXPECT_LT(fade.GetColor().a, 1);
  stepper.StepSeconds(1.8f);  // 2.5 s and a frame
  EXPECT_EQ(fade.GetColor().a, 1);
  EXPECT_TRUE(Shown("FadePointer"));
}

TEST_F(TutorialTest, ReopeningStartsAgainOnTheFirstPage) {
  // The first visit ends on page -1; the second load must not inherit that index or the scrolled
  // position.
  for (int visit = 0; visit < 2; ++visit) {
    Load([](Engine& e) { BuildTutorial(e, 2); });
    stepper.Step();
    EXPECT_EQ(Paging().pageIndex, 0);
    EXPECT_EQ(ContentX(), 0);
    Paging().NextPage();
    stepper.StepSeconds(0.6f);
    EXPECT_EQ(Paging().pageIndex, -1);
  }
}

// A field with its InputManager, as the maintenance panel has it, and scenes to jump to.
class JumpTest : public OverlayScene {
 protected:
  // The base SetUp comes first because it resets Music. The empty scenes give a jump something to
  // load, and the closing step lets InputManager start, after which the field has the focus.
  void SetUp() override {
    OverlayScene::SetUp();
    for (const char* name : {"StageSelect", "Stage12"}) engine.RegisterScene(name, [](Engine&) {});
    Load([](Engine& e) {
      SceneObject& o = e.CreateObject("JumpField");
      o.AddComponent<UiRect>();
      o.AddComponent<InputField>();
      o.AddComponent<InputManager>();
    });
    stepper.Step();
  }
  InputField& Field() { return *engine.Find("JumpField")->FindOwn<InputField>(); }
  InputManager& Manager() { return *engine.Find("JumpField")->FindOwn<InputManager>(); }
};

TEST_F(JumpTest, AStageNumberLoadsThatStageAtOnce) {
  EXPECT_TRUE(Field().IsFocused());
  Field().text = "12";
  Manager().Jump();
  EXPECT_EQ(Lines("Stage12"), 1);
  // Jump() leaves the current scene in place until the next frame, so the field can still be read
  // here; after the step below, the empty Stage12 has no JumpField.
  EXPECT_EQ(Field().text, "");
  EXPECT_TRUE(Field().IsFocused());
  stepper.Step();
  EXPECT_EQ(engine.ActiveScene().name, "Stage12");
}

TEST_F(JumpTest, TextThatNamesNoStageLoadsNothingAndWritesOneError) {
  // "0" and "51" lie just outside the accepted numbers, and "012" shows that a leading zero is
  // refused. "Select" would complete the name of the registered scene StageSelect, so a match with
  // an existing scene is not enough.
  for (const char* text : {"", "0", "51", "abc", "1; x", "Select", "012", "-1"}) {
    // The log keeps growing over the cases, so each one compares with the count taken just before
    // it.
    size_t errors = log.Errors().size();
    Field().text = text;
    Manager().Jump();
    EXPECT_EQ(log.Errors().size(), errors + 1) << text;
    EXPECT_EQ(Field().text, "") << text;
    stepper.Step();
    EXPECT_EQ(engine.ActiveScene().name, "Stage1") << text;
  }
}

TEST_F(JumpTest, LoggerEchoesTheFieldEvenWhenEmpty) {
  Field().text = "hello";
  Manager().InputLogger();
  // The first call logs "hello" and empties the field, so the second logs an empty line.
  Manager().InputLogger();
  EXPECT_EQ(Lines("hello"), 1);
  EXPECT_EQ(Lines(""), 1);
  EXPECT_TRUE(Field().IsFocused());
}

TEST_F(OverlayTest, ClearedButtonIgnoresTheSecondPressAndItemFillsItsLabels) {
  Load([](Engine& e) {
    SceneObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<UiRect>();
    canvas.AddComponent<Canvas>();
    SceneObject& b = e.CreateObject("Button", &canvas.GetTransform());
    b.AddComponent<UiRect>();
    b.AddComponent<Image>();
    b.AddComponent<Button>();
    b.AddComponent<ButtonClear>();
    SceneObject& row = e.CreateObject("Row");
    Item& item = row.AddComponent<Item>();
    item.header = &e.CreateObject("H", &row.GetTransform()).AddComponent<Text>();
    item.title = &e.CreateObject("T", &row.GetTransform()).AddComponent<Text>();
    item.duration = &e.CreateObject("D", &row.GetTransform()).AddComponent<Text>();
  });
  stepper.Step();
  Button& button = *engine.Find("Button")->FindOwn<Button>();
  int clicks = 0;
  // The handler keeps a Ref and tests it before use, so it does not rely on the component still
  // being there when the click arrives.
  Ref<ButtonClear> once = engine.Find("Button")->FindOwn<ButtonClear>();
  button.onClick.Add([&clicks, once] {
    if (once) once->OnClick();
    ++clicks;
  });
  Rect r = button.Object().FindOwn<UiRect>()->ScreenRect();
  Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  // Press and release each get a frame of their own, which makes two full clicks. The first makes
  // the button non-interactable, so the second does not reach onClick and the counter stays at 1.
  for (int i = 0; i < 2; ++i) {
    stepper.Press(centre);
    stepper.Step();
    stepper.Release(centre);
    stepper.Step();
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button.IsInteractable());
  Item& item = *engine.Find("Row")->FindOwn<Item>();
  item.SetInformation("World 1", "Meadow", "1:04");
  EXPECT_EQ(item.header->text, "World 1");
  EXPECT_EQ(item.title->text, "Meadow");
  EXPECT_EQ(item.duration->text, "1:04");
}

}  // namespace
}  // namespace qt
