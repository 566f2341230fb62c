/*
 * Sends presses, releases, taps and typed text through whole frames and checks which button or
 * input field reacts. Buttons log their names in `clicks` when clicked, and fields log their name
 * and final text in `ended`, so a test compares these lists with what it expects. Input is queued
 * first and takes effect in the next step, which is why steps separate the stages of a gesture.
 * Table tests build fresh buttons for each case and destroy them afterwards, so that overlapping
 * leftovers cannot take a later tap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/frame_stepper.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_clip.h"
#include "engine/ui/text.h"
#include "engine/ui_system.h"
#include "ui_test_scene.h"

namespace qt {
namespace {

using ui_test::MakeCanvas;
using ui_test::MakeImage;

// Screen 1080 x 1920 at scale 1, so canvas units are pixels; the canvas centre is (540, 960).
class UiPointerTest : public testing::Test {
 protected:
  // The button and its graphic sit on the same object. The click handler copies `name`, since it
  // runs long after this call has returned.
  Button& MakeButton(const std::string& name, SceneObject& parent, Vec2 center,
                     Vec2 size = {200, 100}) {
    Image& image = MakeImage(engine, name, parent, center, size);
    Button& b = image.Object().AddComponent<Button>();
    b.targetGraphic = &image;
    b.onClick.Add([this, name] { clicks.push_back(name); });
    return b;
  }
  static Vec2 Screen(Vec2 canvasOffset) { return Vec2{540, 960} + canvasOffset; }

  // Declared before the engine: its teardown still reports (a focused field ends its edit).
  std::vector<std::string> clicks, ended;
  Engine engine;
  FrameStepper stepper{engine};
  SceneObject& canvas = MakeCanvas(engine, "Canvas");
};

TEST_F(UiPointerTest, ClickNeedsPressAndReleaseOverAnUsableButton) {
  struct Case {
    const char* name;
    Vec2 press, release;
    // Both hooks may be null, in which case the button is left as built.
    std::function<void(Button&)> before;       // before the press
    std::function<void(Button&)> duringPress;  // between press and release
    bool clicked;
  };
  // The button reaches 100 units to either side of its centre and 50 up and down. Two different
  // points lie on it, so a click does not require the pointer to stay still; x 300 is well past
  // the right edge.
  const Vec2 on{10, 10}, alsoOn{-90, 40}, off{300, 0};
  const Case cases[] = {
      {"press and release on it", on, alsoOn, nullptr, nullptr, true},
      {"released elsewhere", on, off, nullptr, nullptr, false},
      {"pressed elsewhere", off, on, nullptr, nullptr, false},
      {"not interactable", on, on, [](Button& b) { b.interactable = false; }, nullptr, false},
      {"disabled", on, on, [](Button& b) { b.SetEnabled(false); }, nullptr, false},
      {"inactive", on, on, [](Button& b) { b.Object().SetActive(false); }, nullptr, false},
      {"made non-interactable while held", on, on, nullptr,
       [](Button& b) { b.interactable = false; }, false},
      {"disabled while held", on, on, nullptr, [](Button& b) { b.SetEnabled(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Button& b = MakeButton("B", canvas, {0, 0});
    clicks.clear();
    stepper.Step();
    if (c.before) c.before(b);
    stepper.Press(Screen(c.press));
    // The press gets a frame of its own, so that a change made by duringPress falls between the
    // press and the release.
    stepper.Step();
    if (c.duringPress) c.duringPress(b);
    stepper.Release(Screen(c.release));
    stepper.Step();
    EXPECT_EQ(clicks.size(), c.clicked ? 1u : 0u);
    engine.Destroy(b.Object());
    stepper.Step();
  }
}

TEST_F(UiPointerTest, TopmostPointerTargetTakesThePress) {
  struct Case {
    const char* name;
    std::function<void(Engine&, Button& first, Button& second)> setup;
    const char* winner;
  };
  const Case cases[] = {
      {"later sibling is above", nullptr, "second"},
      {"child is above its parent's later sibling",
       [](Engine&, Button& first, Button& second) {
         // `first` moves under `second`; its own child image covers the spot.
         first.GetTransform().SetParent(&second.GetTransform());
       },
       "first"},
      {"a graphic that is not a pointer target lets the pointer through",
       [](Engine&, Button&, Button& second) { second.targetGraphic->pointerTarget = false; },
       "first"},
      {"a disabled graphic lets the pointer through",
       [](Engine&, Button&, Button& second) { second.targetGraphic->SetEnabled(false); }, "first"},
      {"a canvas with a lower sort order is below, even when later in the hierarchy",
       [](Engine& e, Button&, Button& second) {
         // The first canvas has the default sort order of 0, so -1 puts this one beneath it
         // although it was created later.
         SceneObject& lower = MakeCanvas(e, "Lower", -1);
         second.GetTransform().SetParent(&lower.GetTransform(), false);
       },
       "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& root = ui_test::MakeRect(engine, "Root", canvas, {}, {1080, 1920}).Object();
    Button& first = MakeButton("first", root, {0, 0});
    Button& second = MakeButton("second", root, {50, 20});
    if (c.setup) c.setup(engine, first, second);
    clicks.clear();
    // (60, 30) lies on both buttons: the first covers x -100..100 and y -50..50, the second x
    // -50..150 and y -30..70. Stacking alone therefore decides the winner.
    stepper.Tap(Screen({60, 30}));
    EXPECT_EQ(clicks, std::vector<std::string>{c.winner});
    engine.Destroy(root);
    // In the sort-order case `second` was moved out of `root`, so destroying `root` does not
    // remove it; it goes with its own canvas.
    if (SceneObject* lower = engine.Find("Lower")) engine.Destroy(*lower);
    stepper.Step();
  }
}

TEST_F(UiPointerTest, AClipLetsThePointerReachWhatItHoldsOnlyInsideIt) {
  // "first" lies under a clip covering x -200..0 (canvas offsets); "second" sits in the clip
  // across x -100..100, so that its right half lies outside it. An inner clip, where a case
  // puts one, covers x -50..150.
  struct Case {
    const char* name;
    Vec2 tap;
    bool clipEnabled, inner;
    const char* winner;
  };
  const Case cases[] = {
      {"inside the clip", {-50, 0}, true, false, "second"},
      {"outside the clip, over the clipped button", {50, 0}, true, false, "first"},
      {"a disabled clip clips nothing", {50, 0}, false, false, "second"},
      {"clips nest: inside both", {-25, 0}, true, true, "second"},
      {"clips nest: inside the outer one only", {-75, 0}, true, true, "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& root = ui_test::MakeRect(engine, "Root", canvas, {}, {1080, 1920}).Object();
    MakeButton("first", root, {0, 0}, {400, 200});
    UiRect& clip = ui_test::MakeRect(engine, "Clip", root, {-100, 0}, {200, 200});
    // The clip component is present in all the cases, and the case for a disabled one switches it
    // off instead of leaving it out.
    clip.Object().AddComponent<RectClip>().SetEnabled(c.clipEnabled);
    SceneObject* holder = &clip.Object();
    // The offset depends on the parent, so that the button always lands in the same place: -100 +
    // 100 = 0 under the outer clip, and -100 + 150 - 50 = 0 under the inner one. With both clips
    // on, the part of it that can be reached is x -50..0, which holds the tap at -25 but not the
    // one at -75.
    Vec2 at{100, 0};  // "second"'s centre from its parent's
    if (c.inner) {
      UiRect& inner = ui_test::MakeRect(engine, "Inner", clip.Object(), {150, 0}, {200, 200});
      inner.Object().AddComponent<RectClip>();
      holder = &inner.Object();
      at = {-50, 0};
    }
    MakeButton("second", *holder, at);
    clicks.clear();
    stepper.Tap(Screen(c.tap));
    EXPECT_EQ(clicks, std::vector<std::string>{c.winner});
    engine.Destroy(root);
    stepper.Step();
  }
}

TEST_F(UiPointerTest, LabelOnAButtonPassesTheClickToIt) {
  Button& b = MakeButton("B", canvas, {0, 0});
  // The label is as large as the button and lies above it, so the tap hits the label first and the
  // click has to travel up to the parent.
  SceneObject& label = ui_test::MakeRect(engine, "Label", b.Object(), {}, {200, 100}).Object();
  label.AddComponent<Text>().pointerTarget = true;  // even when it takes the pointer itself
  stepper.Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, std::vector<std::string>{"B"});
}

class InputFieldTest : public UiPointerTest {
 protected:
  // The log entry joins name and text, so "a:12" shows both which field ended its edit and what it
  // held then.
  InputField& MakeField(const std::string& name, Vec2 center) {
    InputField& f =
        MakeImage(engine, name, canvas, center, {300, 80}).Object().AddComponent<InputField>();
    f.onEditEnd.Add([this, name](const std::string& text) { ended.push_back(name + ":" + text); });
    return f;
  }
};

TEST_F(InputFieldTest, PressFocusesAndPressElsewhereUnfocuses) {
  InputField& a = MakeField("a", {0, 200});
  InputField& b = MakeField("b", {0, -200});
  stepper.Step();
  // Text typed while nothing is focused is dropped, not saved up: once `a` gets the focus and "12"
  // is typed, it holds "12" and not "112".
  engine.Ui().TypeText("1");
  stepper.Step();
  EXPECT_EQ(a.text, "") << "no field has the focus yet";

  stepper.Tap(Screen({0, 200}));
  EXPECT_TRUE(a.IsFocused());
  engine.Ui().TypeText("12");
  stepper.Step();
  EXPECT_EQ(a.text, "12");

  stepper.Tap(Screen({0, -200}));
  EXPECT_FALSE(a.IsFocused());
  EXPECT_TRUE(b.IsFocused());
  // Focusing `b` ends the edit of `a`, which reports once with its final text.
  EXPECT_EQ(ended, std::vector<std::string>{"a:12"});

  // The fields reach 150 units to either side and lie 200 above and below the centre, so (400, 0)
  // misses both.
  stepper.Tap(Screen({400, 0}));  // over nothing
  EXPECT_FALSE(b.IsFocused());
  engine.Ui().TypeText("3");
  stepper.Step();
  EXPECT_EQ(a.text, "12");
  EXPECT_EQ(b.text, "");
  // The edit of `b` is reported with an empty text too, although nothing was typed into it.
  EXPECT_EQ(ended, (std::vector<std::string>{"a:12", "b:"}));
}

TEST_F(InputFieldTest, ShowsTextOrPlaceholder) {
  InputField& f = MakeField("f", {0, 0});
  f.label =
      &ui_test::MakeRect(engine, "Text", f.Object(), {}, {300, 80}).Object().AddComponent<Text>();
  f.placeholder =
      &ui_test::MakeRect(engine, "Hint", f.Object(), {}, {300, 80}).Object().AddComponent<Text>();
  f.Focus();
  stepper.Step();
  // Focus alone does not hide the placeholder; it stays while the text is empty.
  EXPECT_TRUE(f.placeholder->Enabled());
  engine.Ui().TypeText("7");
  stepper.Step();
  EXPECT_EQ(f.label->text, "7");
  EXPECT_FALSE(f.placeholder->Enabled());

  // A text longer than the field shows its end after an ellipsis, on one line that fits.
  const std::string code = "Ab3dEf6hIj9lMn2pQr5tUv8xYz0123456789";
  f.label->fontSize = 40;
  f.text = code;
  stepper.Step();
  const std::string shown = f.label->text;
  // The ellipsis as UTF-8, three bytes long. The sizes below count bytes, so its length has to be
  // taken off before the tail is compared.
  const std::string ellipsis = "\xe2\x80\xa6";
  // Stops the test here if the label is too short, since the substr calls below need at least the
  // ellipsis to be there.
  ASSERT_GT(shown.size(), ellipsis.size());
  EXPECT_EQ(shown.substr(0, ellipsis.size()), ellipsis);
  // The code is plain ASCII, so bytes and characters agree. A label of 15 bytes, for example,
  // would leave a tail of 12, compared with the 36-character code from index 24 on.
  EXPECT_EQ(code.substr(code.size() - (shown.size() - ellipsis.size())),
            shown.substr(ellipsis.size()))
      << "the end of the text";
  // The upper bound is the label's width of 300. The lower one keeps the field from cutting away
  // far more than it needs to.
  EXPECT_LE(Font::Default().MeasureLine(shown, 40), 300);
  EXPECT_GT(Font::Default().MeasureLine(shown, 40), 250) << "as much as fits";
  EXPECT_EQ(f.text, code) << "the field keeps the whole text";
  f.text = "12";
  stepper.Step();
  EXPECT_EQ(f.label->text, "12");
}

TEST_F(InputFieldTest, TypingEditsByCharacter) {
  struct Case {
    const char* typed;
    int limit;
    const char* text;
    bool stillFocused;
  };
  // A limit of 0 means no limit. In the first case the text goes a, ab, a, ac as the backspace
  // removes the b. In the third, "a" and the accented letter already make two characters, although
  // they take three bytes, so z is refused. Whatever follows a newline is lost, and a tab adds
  // nothing and leaves the focus alone.
  const Case cases[] = {
      {"ab\bc", 0, "ac", true},
      {"\xC3\xA9\xC3\xA9\b", 0, "\xC3\xA9", true},  // a two-byte character goes whole
      {"a\xC3\xA9z", 2, "a\xC3\xA9", true},         // the limit counts characters
      {"1\n2", 0, "1", false},                      // a newline ends the edit
      {"\t5", 0, "5", true},
  };
  InputField& f = MakeField("f", {0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    f.text.clear();
    f.maxCharacters = c.limit;
    // The same field serves all the cases, and the newline case leaves it without focus, so the
    // focus is set again each time.
    f.Focus();
    engine.Ui().TypeText(c.typed);
    stepper.Step();
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.IsFocused(), c.stillFocused);
  }
}

}  // namespace
}  // namespace qt
