// Keys that press a button as a tap on its centre would: only when interactable and uncovered.
#include <gtest/gtest.h>

#include "engine/frame_stepper.h"
#include "engine/ui/button.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui_system.h"
#include "ui_test_scene.h"

namespace qt {
namespace {

using ui_test::MakeCanvas;
using ui_test::MakeImage;

class KeyShortcutTest : public ::testing::Test {
 protected:
  // The button is 200 x 100 at the centre of a 1080 x 1920 screen, so its centre is pixel (540,
  // 960). One frame runs after the load, before a test queues its first key.
  void SetUp() override {
    engine.GetInput().SetScreenSize({1080, 1920});
    engine.RegisterScene("S", [this](Engine& e) {
      SceneObject& canvas = MakeCanvas(e, "Canvas");
      Image& face = MakeImage(e, "Retry", canvas, {0, 0}, {200, 100});
      button = &face.Object().AddComponent<Button>();
      button->onClick.Add([this] { ++clicks; });
      face.Object().AddComponent<KeyShortcut>().Bind({Key::R, Key::Enter});
      // A dialog's full-screen blocker, on a canvas above; hidden until a case shows it.
      SceneObject& top = MakeCanvas(e, "DialogCanvas", 10);
      blocker = &MakeImage(e, "Blocker", top, {0, 0}, {1080, 1920}).Object();
      blocker->SetActive(false);
    });
    engine.LoadSceneNow("S");
    stepper.Step();
  }

  // Returns the clicks this one key added rather than the running total, so a result does not
  // depend on earlier presses in the same test.
  int Press(Key key) {
    int before = clicks;
    engine.GetInput().QueueKey(key);
    stepper.Step();
    return clicks - before;
  }

  Engine engine;
  FrameStepper stepper{engine};
  Ref<Button> button;
  SceneObject* blocker = nullptr;
  int clicks = 0;
};

TEST_F(KeyShortcutTest, BoundKeysClickOnceAndOthersDoNothing) {
  EXPECT_EQ(Press(Key::R), 1);
  EXPECT_EQ(Press(Key::Enter), 1);
  EXPECT_EQ(Press(Key::Z), 0);
  // This frame has no key queued, so the total must stay at 2, one for R and one for Enter.
  stepper.Step();
  EXPECT_EQ(clicks, 2) << "a press is one frame's";
}

TEST_F(KeyShortcutTest, ACoveredOrNonInteractableButtonDoesNotAnswer) {
  blocker->SetActive(true);
  EXPECT_EQ(Press(Key::R), 0) << "under a dialog";
  blocker->SetActive(false);
  button->interactable = false;
  EXPECT_EQ(Press(Key::R), 0);
  button->interactable = true;
  // The button is interactable again and the blocker is hidden, so only the position can stop the
  // key: the centre moves to x 540 + 5000 = 5540, past the 1080-pixel width.
  button->GetTransform().Object().FindOwn<UiRect>()->anchoredPosition = {5000, 0};
  EXPECT_EQ(Press(Key::R), 0) << "off screen";
}

TEST_F(KeyShortcutTest, ButtonAtFindsTheButtonThroughItsLabel) {
  SceneObject& label = engine.CreateObject("Label", &button->GetTransform());
  UiRect& r = label.AddComponent<UiRect>();
  r.sizeOffset = {100, 50};
  label.AddComponent<Image>();
  // The label's image lies over the button's centre, so the answer has to come from the label's
  // parent. The point (10, 10) is outside the button, which covers x 440..640 and y 910..1010.
  EXPECT_EQ(engine.Ui().ButtonAt(engine, {540, 960}), button.Get());
  EXPECT_EQ(engine.Ui().ButtonAt(engine, {10, 10}), nullptr);
  button->interactable = false;
  EXPECT_EQ(engine.Ui().ButtonAt(engine, {540, 960}), nullptr);
}

}  // namespace
}  // namespace qt
