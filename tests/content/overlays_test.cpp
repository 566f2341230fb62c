// The stage scene's overlays as the game builds them: the tutorial that holds the piece, the
// corner controls with the confirm dialog, and the vane turned by accepted moves.
#include <gtest/gtest.h>

#include <string>

#include "content/tutorial_names.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "game/presentation/bill_board_obsever.h"
#include "game/title/tutorial.h"
#include "stage_fixture.h"

namespace qt {
namespace {

using testing_stage::Layer;
using testing_stage::StageText;
using testing_stage::StageWorld;

// A floor of five by three with the piece at (2, 0, 2), so a roll to the left or right has floor
// to land on.
std::string Corridor(const char* tutorial = nullptr) {
  std::string text = StageText({{-1, "#####\n#####\n#####"}, {0, "..P..\n.....\n....."}});
  // In TOML a key after a table header belongs to that table, so the tutorial key goes in front of
  // the stage text.
  if (tutorial) text = "tutorial = \"" + std::string(tutorial) + "\"\n" + text;
  return text;
}

void Tap(StageWorld& w, const char* name) {
  SceneObject* o = w.engine.Find(name);
  // A failed ASSERT returns only from Tap; the calling test goes on.
  ASSERT_NE(o, nullptr) << name;
  Rect r = o->FindOwn<UiRect>()->ScreenRect();
  Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
  // Press and release fall in separate frames, and two more frames pass before the caller checks
  // the result.
  w.stepper.Press(at);
  w.stepper.Step();
  w.stepper.Release(at);
  w.stepper.Step(2);
}

TEST(StageOverlays, EveryTutorialNameHasAnOverlayThatHoldsThePieceUntilClosed) {
  for (std::string_view name : kTutorialNames) {
    StageWorld w;
    ASSERT_TRUE(w.Load(Corridor(std::string(name).c_str())));
    w.stepper.Step(2);
    SceneObject* overlay = w.engine.Find(name);
    ASSERT_NE(overlay, nullptr) << name;
    EXPECT_GE(overlay->FindBelow<Tutorial>()->AllPage(), 2) << name;
    EXPECT_TRUE(w.Move().RockMega) << name;
    w.Swipe('R');
    w.Settle();
    // The same swipe is made twice: held, it counts no move, and after closing it counts one, so
    // the hold and not the board stopped it.
    EXPECT_EQ(w.Moves(), 0) << name;
    Tap(w, "TutorialCloseButton");
    EXPECT_FALSE(overlay->ActiveInTree()) << name;
    EXPECT_FALSE(w.Move().RockMega) << name;
    w.Swipe('R');
    w.Settle();
    EXPECT_EQ(w.Moves(), 1) << name;
  }
}

TEST(StageOverlays, StageWithoutATutorialNamesNoneAndPlaysAtOnce) {
  StageWorld w;
  ASSERT_TRUE(w.Load(Corridor()));
  w.stepper.Step(2);
  EXPECT_EQ(w.engine.FindComponent<Tutorial>(), nullptr);
  EXPECT_FALSE(w.Move().RockMega);
}

TEST(StageOverlays, MenuAsksAndNoGivesThePieceBack) {
  StageWorld w;
  ASSERT_TRUE(w.Load(Corridor()));
  w.stepper.Step(2);
  Tap(w, "MenuButton");
  EXPECT_TRUE(w.Move().RockMega);
  // The button is found while the dialog is open and gone after No, so it stands for the dialog.
  ASSERT_NE(w.engine.Find("YesButton"), nullptr);
  w.Swipe('L');
  w.Settle();
  EXPECT_EQ(w.Moves(), 0);
  Tap(w, "NoButton");
  EXPECT_EQ(w.engine.Find("YesButton"), nullptr);
  w.Swipe('L');
  w.Settle();
  EXPECT_EQ(w.Moves(), 1);
}

TEST(StageOverlays, CornerControlsStayClearOfTheCountersOnPhoneShapes) {
  for (Vec2 screen : {Vec2{1170, 2532}, Vec2{1080, 2400}, Vec2{1080, 1920}, Vec2{1536, 2048}}) {
    StageWorld w;
    ASSERT_TRUE(w.Load(Corridor()));
    w.engine.GetInput().SetScreenSize(screen);
    w.stepper.Step(2);
    for (const char* control : {"MenuButton", "RetryStageButton"})
      for (const char* card : {"YourMoveCard", "DesignMoveCard"}) {
        Rect a = w.engine.Find(control)->FindOwn<UiRect>()->ScreenRect();
        Rect b = w.engine.Find(card)->FindOwn<UiRect>()->ScreenRect();
        // A gap on one axis is enough, and edges that just touch count as apart.
        bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                     b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << control << " over " << card << " at " << screen.x << "x" << screen.y;
        EXPECT_GE(a.x, 0);
        EXPECT_LE(a.y + a.height, screen.y);
      }
  }
}

TEST(StageOverlays, VaneTurnsWithAcceptedMovesOnly) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, "###\n###"}, {0, "P..\n..."}})));
  w.stepper.Step(2);
  BillBoardObsever* vane = w.Move().billBoardObsever.Get();
  ASSERT_NE(vane, nullptr);
  Vec3 before = vane->GetTransform().Forward();
  w.Swipe('L');  // off the board: refused
  w.Settle();
  // Within 0.00001 of 1 the vane can have turned by about 0.26 degrees at most, far less than one
  // accepted move turns it.
  EXPECT_NEAR(Dot(vane->GetTransform().Forward(), before), 1, 1e-5f);
  w.Swipe('R');
  w.Settle();
  // Still measured from the start, so both swipes together make 5 degrees, a dot product of about
  // 0.9962, and the refused one added nothing.
  EXPECT_NEAR(Dot(vane->GetTransform().Forward(), before), std::cos(5 * kDegToRad), 1e-5f);
}

}  // namespace
}  // namespace qt
