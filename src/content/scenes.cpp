#include "content/scenes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "content/flow_templates.h"
#include "content/maintenance_panel.h"
#include "content/settings_extras.h"
#include "content/sprite_painter.h"
#include "content/stage_scene.h"
#include "content/stage_select_scene.h"
#include "content/ui_kit.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/scene_change_template.h"
#include "game/progress/stage_and_mission_clear_manager.h"
#include "game/title/title.h"

namespace qt {
namespace {

constexpr Color kInk{0.18f, 0.22f, 0.34f, 1};
// Deep enough that the white labels stand out at better than 4.5 : 1 (6.4 : 1).
constexpr Color kButton{0.10f, 0.34f, 0.80f, 1};

std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Keeps a label's alpha at its image's: the title's prompt is an image (it is what blinks),
// and its words fade with it.
class AlphaFollower : public ComponentOf<AlphaFollower> {
 public:
  Ref<Image> source;
  Ref<Text> target;

 protected:
  void AfterFrame() override {
    if (!source || !target) return;
    Color c = target->GetColor();
    c.a = source->GetColor().a;
    target->SetColor(c);
  }
};

// Whether the frame ending now comes after the first `hiddenFrames`, counted in `framesRun`.
bool HiddenFramesOver(int hiddenFrames, int& framesRun) {
  if (framesRun >= hiddenFrames) return true;
  ++framesRun;
  return false;
}

// Paints the put-off picture of its object's image (see PutOffPainting) at the end of the frame
// in which the image is first seen, before that frame is drawn: once `hiddenFrames` frames
// have run and while the image is not clear. In the web build idle moments paint it sooner.
class PaintWhenSeen : public ComponentOf<PaintWhenSeen> {
 public:
  int hiddenFrames = 0;

 protected:
  void AfterFrame() override {
    if (done_ || !HiddenFramesOver(hiddenFrames, framesRun_)) return;
    const Image* image = Object().FindOwn<Image>();
    if (image && image->sprite) {
      if (image->GetColor().a <= 0) return;  // clear: not seen yet
      PaintIfPending(*image->sprite);
    }
    done_ = true;
  }

 private:
  int framesRun_ = 0;
  bool done_ = false;
};

// Leaves its object's text (and the texts below it) out of the first `hiddenFrames` frames,
// which show them through the title's black cover at under 4 %: the font and its glyphs'
// distance fields are then made for the frame after, not before the first frame.
class ShowWhenSeen : public ComponentOf<ShowWhenSeen> {
 public:
  int hiddenFrames = 1;

  // Hides the texts at and below `object` until then.
  static void Add(SceneObject& object) {
    std::vector<Text*> texts;
    object.CollectBelow(texts, true);
    for (Text* text : texts) text->SetEnabled(false);
    object.AddComponent<ShowWhenSeen>();
  }

 protected:
  void AfterFrame() override {
    if (done_ || !HiddenFramesOver(hiddenFrames, framesRun_)) return;
    std::vector<Text*> texts;
    Object().CollectBelow(texts, true);
    for (Text* text : texts) text->SetEnabled(true);
    done_ = true;
  }

 private:
  int framesRun_ = 0;
  bool done_ = false;
};

// The maintenance panel, for development builds started with it.
void AddMaintenance(Engine& engine, const GameContent& content) {
  if (content.maintenance) AddMaintenancePanel(engine, content.assets);
}

void BuildTitle(Engine& engine, const GameContent& content) {
  AddFadeAndMusicCreator(engine, content.assets.music, content.assets.transition);
  AddMaintenance(engine, content);
  SceneObject& canvas = MakeCanvas(engine, "Canvas", 0);
  MakeBackground(engine, canvas.GetTransform()).sprite =
      GradientSprite({0.90f, 0.97f, 1, 1}, {0.62f, 0.84f, 1, 1}, {0.36f, 0.66f, 0.98f, 1});
  Transform& c = MakeSafeArea(engine, canvas);
  // The game's blocks as a row of icons over the name, which has a soft drop shadow.
  const struct {
    FaceMark mark;
    Color color;
  } icons[] = {{FaceMark::Plus, {1.0f, 0.60f, 0.18f, 1}},
               {FaceMark::Piece, {0.24f, 0.56f, 1.0f, 1}},
               {FaceMark::Key, {1.0f, 0.80f, 0.16f, 1}}};
  // The first frame shows them through the black cover at under 4 %: they are painted for the
  // second.
  for (int i = 0; i < 3; ++i) {
    Image& icon = MakeImage(engine, "Icon", c, {0.5f, 0.5f}, {static_cast<float>(i - 1) * 200, 560},
                            {170, 170}, {1, 1, 1, 1});
    PutOffPainting later;
    icon.sprite = BlockIconSprite(icons[i].mark, icons[i].color);
    icon.Object().AddComponent<PaintWhenSeen>().hiddenFrames = 1;
    icon.pointerTarget = false;
  }
  // So are the words and the buttons: their glyphs and pictures are made for the second frame.
  Text& shadow =
      MakeLabel(engine, "TitleShadow", c, "QUARTERTURN", 120, {0.1f, 0.2f, 0.45f, 0.25f});
  shadow.Object().FindOwn<UiRect>()->anchoredPosition = {6, 294};
  ShowWhenSeen::Add(shadow.Object());
  Text& title = MakeLabel(engine, "Title", c, "QUARTERTURN", 120, kInk);
  title.Object().FindOwn<UiRect>()->anchoredPosition = {0, 300};
  ShowWhenSeen::Add(title.Object());
  Text& tagline = MakeLabel(engine, "Tagline", c, "roll, join, unlock", kSmallestText,
                            {0.25f, 0.35f, 0.55f, 1});
  tagline.Object().FindOwn<UiRect>()->anchoredPosition = {0, 170};
  ShowWhenSeen::Add(tagline.Object());
  Button& start = [&]() -> Button& {
    PutOffPainting later;
    return MakeButton(engine, "StartButton", c, {0.5f, 0.5f}, {0, -400}, {560, 180}, "Start",
                      kButton);
  }();
  start.Object().AddComponent<PaintWhenSeen>().hiddenFrames = 1;
  ShowWhenSeen::Add(start.Object());
  start.Object().AddComponent<KeyShortcut>().Bind({Key::Enter, Key::Space});
  auto& change = start.Object().AddComponent<SceneChangeTemplate>();
  change.JumpSceneName = "StageSelect";
  Ref<SceneChangeTemplate> changeRef = &change;
  start.onClick.Add([changeRef] {
    if (changeRef) changeRef->Jump();
  });

  // The prompt under the button, blinking once the cover is gone.
  Image& prompt =
      MakeImage(engine, "StartPrompt", c, {0.5f, 0.5f}, {0, -610}, {720, 130}, {1, 1, 1, 0});
  {
    // Clear until the cover is gone: painted when it starts to show.
    PutOffPainting later;
    prompt.sprite = RoundedSprite({720, 130}, 65, {0.88f, 0.95f, 1, 1});
  }
  prompt.Object().AddComponent<PaintWhenSeen>();
  prompt.pointerTarget = false;
  Text& words = MakeLabel(engine, "PromptText", prompt.GetTransform(), "Tap Start to play",
                          kSmallestText, {0.20f, 0.35f, 0.65f, 0});
  auto& follower = prompt.Object().AddComponent<AlphaFollower>();
  follower.source = &prompt;
  follower.target = &words;

  {
    PutOffPainting later;
    AddSettingsPanel(engine);
  }
  if (SceneObject* settings = engine.Find("SettingsButton")) {
    settings->AddComponent<PaintWhenSeen>().hiddenFrames = 1;
    ShowWhenSeen::Add(*settings);
  }

  // The black cover on a canvas of its own above everything; it lets touches through, so that
  // once faded it is as if it were not there.
  SceneObject& coverCanvas = MakeCanvas(engine, "CoverCanvas", 50);
  Image& cover = MakeBackground(engine, coverCanvas.GetTransform());
  cover.Object().SetName("BlackTaku");
  cover.SetColor({0, 0, 0, 1});
  cover.pointerTarget = false;

  auto& title_ = engine.CreateObject("Title").AddComponent<Title>();
  title_.BlackTaku = &cover;
  title_.button = &prompt;
  title_.StartButton = &start;
}

// A stage whose file was rejected: the reason on screen and in the log, and a way back.
void BuildRejectedStage(Engine& engine, const GameContent& content, const std::string& error) {
  LogError("Stage file rejected: " + error);
  AddFadeAndMusicCreator(engine, content.assets.music, content.assets.transition);
  AddBackKey(engine, "StageSelect");
  SceneObject& canvas = MakeCanvas(engine, "Canvas", 0);
  Transform& c = MakeSafeArea(engine, canvas);
  MakeLabel(engine, "Error", c, "This stage could not be loaded:\n" + error, kSmallestText, kInk);
  Button& home =
      MakeButton(engine, "GoHomeButton", c, {0.5f, 0}, {0, 300}, {400, 160}, "Home", kButton);
  home.Object().AddComponent<KeyShortcut>().Bind({Key::Enter, Key::Space});
  Ref<SceneChangeTemplate> change = &home.Object().AddComponent<SceneChangeTemplate>();
  home.onClick.Add([change] {
    if (change) change->GoHome();
  });
}

}  // namespace

std::shared_ptr<GameContent> LoadGameContent(Engine& engine, const std::string& stagesDir,
                                             int stageCount) {
  auto content = std::make_shared<GameContent>();
  content->assets = MakeGameAssets(engine);
  // A rejected file costs only its own stage, which shows why when it is entered.
  for (int n = 1; n <= stageCount; ++n) {
    content->stages.push_back(puzzle::LoadStageFile(stagesDir + "/" + TwoDigits(n) + ".stage"));
    if (!content->stages.back()) LogError("Stage file rejected: " + content->stages.back().error);
  }
  return content;
}

std::shared_ptr<GameContent> LoadGameContentLazily(Engine& engine, const std::string& stagesDir,
                                                   int stageCount) {
  auto content = std::make_shared<GameContent>();
  content->assets = MakeFlowAssets(engine);
  content->stageAssetsEngine = &engine;
  content->stages.resize(static_cast<size_t>(std::max(stageCount, 0)));
  for (int n = 1; n <= stageCount; ++n)
    content->unreadStages.push_back(stagesDir + "/" + TwoDigits(n) + ".stage");
  return content;
}

const GameAssets& GameContent::StageAssets() const {
  while (MakeStep()) {
  }
  return assets;
}

const puzzle::StageResult& GameContent::Stage(size_t i) const {
  if (i < unreadStages.size() && !unreadStages[i].empty()) {
    stages[i] = readStage ? readStage(unreadStages[i]) : puzzle::LoadStageFile(unreadStages[i]);
    unreadStages[i].clear();
  }
  return stages[i];
}

bool GameContent::MakeStep() const {
  if (!stageAssetsEngine) return false;
  if (!MakeStageAssetsStep(*stageAssetsEngine, assets)) stageAssetsEngine = nullptr;
  return stageAssetsEngine != nullptr;
}

void RegisterGameScenes(Engine& engine, std::shared_ptr<const GameContent> content) {
  engine.RegisterScene("Title", [content](Engine& e) { BuildTitle(e, *content); });
  engine.RegisterScene("StageSelect", [content](Engine& e) {
    BuildStageSelect(e, content->assets, static_cast<int>(content->stages.size()));
    AddMaintenance(e, *content);
  });
  for (size_t i = 0; i < content->stages.size(); ++i)
    engine.RegisterScene("Stage" + std::to_string(i + 1), [content, i](Engine& e) {
      const puzzle::StageResult& stage = content->Stage(i);
      if (stage) {
        BuildStageScene(e, *stage.stage, content->StageAssets());
      } else {
        BuildRejectedStage(e, *content, stage.error);
      }
    });
}

void VisitStageSelect(Engine& engine) { engine.LoadSceneNow("StageSelect"); }

void OpenStageDirectly(Engine& engine, int number) {
  VisitStageSelect(engine);
  engine.Frame(1.0f / 60.0f);
  engine.Frame(1.0f / 60.0f);
  EnterStage(engine, number);
}

void EnterStage(Engine& engine, int number) {
  StageAndMissionClearManager::CurStageSet(number);
  if (auto* store = engine.FindComponent<StageAndMissionClearManager>()) store->GoScene(0);
}

}  // namespace qt
