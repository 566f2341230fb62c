// The title's first frame is made without the pictures and words it does not show yet (the
// block icons, the buttons and the words under the black cover, the prompt while it is clear);
// no later frame may draw one of them blank or leave a word out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "content/sprite_painter.h"
#include "engine/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace qt {
namespace {

// Calls `visit` with every object of the active scene in an active tree.
template <typename Visit>
void ForEachActive(Engine& engine, Visit visit) {
  std::vector<SceneObject*> open(engine.ActiveScene().roots.begin(),
                                 engine.ActiveScene().roots.end());
  while (!open.empty()) {
    SceneObject* o = open.back();
    open.pop_back();
    if (!o->ActiveInTree()) continue;
    for (SceneObject* child : o->Children()) open.push_back(child);
    visit(*o);
  }
}

// Every image of the active scene that the frame draws: in an active tree, not clear, with a
// picture.
std::vector<const Image*> ShownImages(Engine& engine) {
  std::vector<const Image*> out;
  ForEachActive(engine, [&](SceneObject& o) {
    const Image* image = o.FindOwn<Image>();
    if (image && image->sprite && image->sprite->texture && image->GetColor().a > 0)
      out.push_back(image);
  });
  return out;
}

// The words of every text of the active scene that the frame draws: in an active tree, enabled
// and not clear.
std::vector<std::string> ShownTexts(Engine& engine) {
  std::vector<std::string> out;
  ForEachActive(engine, [&](SceneObject& o) {
    const Text* text = o.FindOwn<Text>();
    if (text && text->Enabled() && !text->text.empty() && text->GetColor().a > 0)
      out.push_back(text->text);
  });
  return out;
}

TEST(TitleScene, EveryPictureIsPaintedByTheFrameThatShowsIt) {
  Engine engine;
  RegisterGameScenes(engine, LoadGameContentLazily(engine, QT_STAGES_DIR));
  engine.LoadSceneNow(0);
  SceneObject* cover = engine.Find("BlackTaku");
  ASSERT_NE(cover, nullptr);
  const Image& black = *cover->FindOwn<Image>();
  bool promptSeen = false;
  for (int frame = 1; frame <= 150; ++frame) {  // the cover's second and the prompt's blink in
    SCOPED_TRACE("frame " + std::to_string(frame));
    engine.Frame(1.0f / 60);
    int blankIcons = 0;
    for (const Image* image : ShownImages(engine)) {
      const std::string& name = image->Object().Name();
      if (name == "StartPrompt") promptSeen = true;
      if (!image->sprite->texture->rgba.empty()) continue;
      if (name == "Icon" && frame == 1) {
        ++blankIcons;
        continue;
      }
      // A button's picture is one a run shares by its size: blank when the title is the run's
      // first scene, as in the game, and painted already when something made it before.
      if ((name == "StartButton" || name == "SettingsButton") && frame == 1) continue;
      ADD_FAILURE() << name << " is drawn blank";
    }
    std::vector<std::string> words = ShownTexts(engine);
    if (frame == 1) {
      EXPECT_EQ(blankIcons, 3) << "the icons wait for the second frame";
      EXPECT_TRUE(words.empty()) << "and so do the words";
      EXPECT_GT(black.GetColor().a, 0.95f) << "under a cover that all but hides them";
    } else {
      // The name twice, with its shadow.
      const struct {
        const char* text;
        long count;
      } expected[] = {{"QUARTERTURN", 2}, {"roll, join, unlock", 1}, {"Start", 1}, {"Settings", 1}};
      for (const auto& e : expected)
        EXPECT_EQ(std::count(words.begin(), words.end(), e.text), e.count) << e.text;
    }
  }
  EXPECT_TRUE(promptSeen);
  EXPECT_NEAR(black.GetColor().a, 0, 1e-3f) << "the cover is gone";
}

}  // namespace
}  // namespace qt
