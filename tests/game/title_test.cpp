// The title's timeline: the cover fades off in a second, the start button takes no press until
// then, and the prompt blinks 0.7 s in, 0.5 s held, 0.7 s out, again and again.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/title/title.h"

namespace qt {
namespace {

// At this step 0.7 s is 14 frames and 0.5 s is 10, so each blink phase ends on a frame and its end
// value can be checked exactly.
constexpr float kFrame = 0.05f;  // 20 frames a second: the timeline's steps fall on frames

class TitleTest : public ::testing::Test {
 protected:
  // Must stay declared above stepper, whose initialiser takes the engine.
  Engine engine;
  FrameStepper stepper{engine, kFrame};
  Ref<Image> cover, prompt;
  Ref<Button> start;
  int presses = 0;

  // Builds the smallest scene Title can drive. The builder lambda keeps references to the cover,
  // prompt and button so the test can watch what Title does to them.
  void SetUp() override {
    engine.RegisterScene("Title", [this](Engine& e) {
      SceneObject& canvas = e.CreateObject("Canvas");
      canvas.AddComponent<UiRect>().sizeOffset = {1080, 1920};
      canvas.AddComponent<Canvas>();
      SceneObject& b = e.CreateObject("StartButton", &canvas.GetTransform());
      b.AddComponent<UiRect>().sizeOffset = {400, 200};
      Image& face = b.AddComponent<Image>();
      Button& button = b.AddComponent<Button>();
      button.targetGraphic = &face;
      button.onClick.Add([this] { ++presses; });
      SceneObject& p = e.CreateObject("Prompt", &canvas.GetTransform());
      p.AddComponent<UiRect>();
      Image& promptImage = p.AddComponent<Image>();
      promptImage.pointerTarget = false;
      p.SetActive(false);
      SceneObject& black = e.CreateObject("BlackTaku", &canvas.GetTransform());
      black.AddComponent<UiRect>().sizeOffset = {1080, 1920};
      Image& coverImage = black.AddComponent<Image>();
      coverImage.SetColor({0, 0, 0, 1});
      // The cover spans the whole canvas, so as a pointer target it could take the taps meant for
      // the button below.
      coverImage.pointerTarget = false;
      black.SetActive(false);
      auto& title = e.CreateObject("Title").AddComponent<Title>();
      title.BlackTaku = &coverImage;
      title.button = &promptImage;
      title.StartButton = &button;
      cover = &coverImage;
      prompt = &promptImage;
      start = &button;
    });
    engine.LoadSceneNow("Title");
  }

  // Steps until game time reaches an absolute moment, not a duration. The 1e-4 slack absorbs float
  // rounding in the summed 0.05 s steps, which could otherwise cost one frame too many.
  void StepTo(float seconds) {
    while (engine.GetTime().gameTime < seconds - 1e-4) stepper.Step();
  }
  float PromptAlpha() { return prompt->GetColor().a; }
};

TEST_F(TitleTest, TheStartWaitsForTheCoverAndThePromptBlinksForEver) {
  // Half of the 1080 by 1920 canvas, where the tests expect the start button to be hit.
  const Vec2 centre{540, 960};
  stepper.Step();
  EXPECT_EQ(engine.GetTime().targetFramesPerSecond, Title::kFrameRate);
  EXPECT_TRUE(cover->Object().ActiveFlag());
  EXPECT_FALSE(start->Enabled());
  stepper.Tap(centre);
  StepTo(0.8f);
  stepper.Tap(centre);  // pressed and released by 0.9 s
  EXPECT_EQ(presses, 0) << "presses during the first second do nothing";
  EXPECT_GT(cover->GetColor().a, 0);
  EXPECT_FALSE(prompt->Object().ActiveFlag());
  EXPECT_EQ(PromptAlpha(), 0);

  StepTo(1.0f);
  EXPECT_EQ(cover->GetColor().a, 0);
  EXPECT_EQ(PromptAlpha(), 0) << "the blink starts from clear";
  EXPECT_TRUE(cover->Object().ActiveFlag()) << "the cover stays, fully clear";
  EXPECT_TRUE(start->Enabled());
  EXPECT_TRUE(prompt->Object().ActiveFlag());
  stepper.Tap(centre);
  EXPECT_EQ(presses, 1);

  // One blink cycle of 1.9 s from 1.0 s, then the same again.
  for (float cycle : {1.0f, 2.9f}) {
    // The second cycle starts at 1.0 + 1.9 = 2.9 s. In the first, the checks fall at 1.7, 2.2,
    // 2.55 and 2.9 s; 2.55 is halfway through the fade out from 2.2 to 2.9.
    SCOPED_TRACE(cycle);
    StepTo(cycle + 0.7f);
    EXPECT_FLOAT_EQ(PromptAlpha(), 1);
    StepTo(cycle + 1.2f);
    EXPECT_FLOAT_EQ(PromptAlpha(), 1) << "held";
    StepTo(cycle + 1.55f);
    EXPECT_GT(PromptAlpha(), 0);
    EXPECT_LT(PromptAlpha(), 1) << "fading out";
    StepTo(cycle + 1.9f);
    EXPECT_NEAR(PromptAlpha(), 0, 1e-4f);
  }
}

}  // namespace
}  // namespace qt
