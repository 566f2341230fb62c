#include "content/stage_select_scene.h"

#include <cstdio>
#include <string>

#include "content/flow_templates.h"
#include "content/picture_reveal.h"
#include "content/select_art.h"
#include "content/settings_extras.h"
#include "content/sprite_painter.h"
#include "content/ui_kit.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/rect_clip.h"
#include "engine/ui/shine.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/progress/stage.h"
#include "game/progress/stage_and_mission_clear_manager.h"
#include "game/select/arrow.h"
#include "game/select/arrow_manager.h"
#include "game/select/dynamite_scroll_rect.h"
#include "game/select/home_image.h"
#include "game/select/stage_button_image.h"
#include "game/select/stage_page_image.h"
#include "game/select/stage_start_key.h"

namespace qt {
namespace {

constexpr Color kInk{0.18f, 0.22f, 0.34f, 1};
// Page geometry, in canvas units. A page is as wide as the reference canvas; what it shows
// stays inside the narrowest phone canvas (about 960 units at 412 x 915 CSS pixels).
constexpr float kPageWidth = 1080;
constexpr float kPageHeight = 1700;
constexpr float kPiece = 172;
constexpr Vec2 kPictureCentre{0, 260};
constexpr float kMedalRow = -40;
constexpr float kButtonRows[2] = {-270, -480};
constexpr float kButtonSize = 168;
// 32 pixels between buttons: 9 points on a 320 x 568 phone, room for a finger.
constexpr float kButtonStep = 200;

std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

struct PageParts {
  std::vector<HomeImage*> pictures;
  ObjectRef ribbon;
};

// The world's picture frame with an empty slot per piece, the pieces and medals tied to the
// stages of `stages` (the page's buttons, in order), and the ribbon of a complete world.
PageParts BuildPicture(Engine& engine, Transform& page, int world,
                       const std::vector<Stage*>& stages) {
  PageParts parts;
  const Color tint = WorldColor(world);
  const Vec2 pictureSize{kPiece * kPieceColumns, kPiece * kPieceRows};
  Image& frame = MakeImage(engine, "PictureFrame", page, {0.5f, 0.5f}, kPictureCentre,
                           pictureSize + Vec2{56, 56}, {1, 1, 1, 1});
  frame.sprite = RoundedSprite(pictureSize + Vec2{56, 56}, 56, tint);
  frame.pointerTarget = false;
  Image& inset = MakeImage(engine, "PictureInset", page, {0.5f, 0.5f}, kPictureCentre,
                           pictureSize + Vec2{8, 8}, Darker(tint, 0.55f));
  inset.pointerTarget = false;
  // Empty slots: a faint tile with the stage's number, so that an unfinished picture reads as
  // a set of places still to fill.
  for (int k = 0; k < kPieceColumns * kPieceRows; ++k) {
    const Vec2 at = kPictureCentre + Vec2{(static_cast<float>(k % kPieceColumns) - 2) * kPiece,
                                          (k / kPieceColumns == 0 ? 0.5f : -0.5f) * kPiece};
    Image& slot = MakeImage(engine, "Slot", page, {0.5f, 0.5f}, at, {kPiece - 8, kPiece - 8},
                            {1, 1, 1, 0.16f});
    slot.sprite = RoundedSprite({kPiece - 8, kPiece - 8}, 30);
    slot.pointerTarget = false;
    Text& number = MakeLabel(engine, "SlotNumber", slot.GetTransform(),
                             std::to_string(world * 10 + k + 1), kSmallestText, {1, 1, 1, 0.45f});
    (void)number;
  }
  // Mission medals first: a stage's record keeps the picture registered last, which must be
  // its stage-clear piece (the clear screen shows it).
  for (size_t k = 0; k < stages.size(); ++k) {
    const float x = (static_cast<float>(k) - 4.5f) * 88;
    Image& medal = MakeImage(engine, "Mission" + TwoDigits(world * 10 + static_cast<int>(k) + 1),
                             page, {0.5f, 0.5f}, {x, kMedalRow}, {74, 74}, {0, 0, 0, 1});
    medal.sprite = MissionMedalSprite();
    medal.pointerTarget = false;
    auto& piece = medal.Object().AddComponent<HomeImage>();
    piece.stage = stages[k];
    piece.MissionClear0_or_StageClear1 = false;
  }
  for (size_t k = 0; k < stages.size(); ++k) {
    const int i = static_cast<int>(k);
    const Vec2 at = kPictureCentre + Vec2{(static_cast<float>(i % kPieceColumns) - 2) * kPiece,
                                          (i / kPieceColumns == 0 ? 0.5f : -0.5f) * kPiece};
    Image& picture = MakeImage(engine, "Picture" + TwoDigits(world * 10 + i + 1), page,
                               {0.5f, 0.5f}, at, {kPiece, kPiece}, {0, 0, 0, 0});
    picture.sprite = WorldPieceSprite(world, i);
    picture.pointerTarget = false;
    auto& piece = picture.Object().AddComponent<HomeImage>();
    piece.stage = stages[k];
    piece.MissionClear0_or_StageClear1 = true;
    parts.pictures.push_back(&piece);
  }
  Image& ribbon =
      MakeImage(engine, "CompleteRibbon", page, {0.5f, 0.5f},
                kPictureCentre + Vec2{0, -pictureSize.y / 2 - 6}, {720, 110}, {1, 1, 1, 1});
  ribbon.sprite = RoundedSprite({720, 110}, 55, {1.0f, 0.80f, 0.25f, 1});
  ribbon.pointerTarget = false;
  MakeLabel(engine, "RibbonText", ribbon.GetTransform(), "WORLD COMPLETE!", kSmallestText,
            {0.45f, 0.22f, 0.05f, 1});
  ribbon.Object().SetActive(false);
  parts.ribbon = &ribbon.Object();
  return parts;
}

Stage& BuildStageButton(Engine& engine, Transform& page, int number, int slot,
                        Ref<StageAndMissionClearManager> store) {
  const float x = (static_cast<float>(slot % 5) - 2) * kButtonStep;
  const float y = kButtonRows[slot / 5];
  Button& button = MakeButton(engine, "Stage" + TwoDigits(number), page, {0.5f, 0.5f}, {x, y},
                              {kButtonSize, kButtonSize}, std::to_string(number), {1, 1, 1, 1});
  const std::vector<SpritePtr> faces = StageButtonSprites();
  if (Image* face = button.targetGraphic.Get()) face->sprite = faces[0];
  SceneObject& o = button.Object();
  if (Text* label = o.FindBelow<Text>()) {
    label->fontSize = kSmallestText;
    // A little below the middle: the tile's corner mark sits above.
    label->Object().FindOwn<UiRect>()->anchoredPosition = {-4, -8};
  }
  Stage& stage = o.AddComponent<Stage>();
  auto& shine = o.AddComponent<Shine>();
  shine.color = {1, 1, 0.9f, 0.55f};
  shine.interval = 2.2f;
  o.AddComponent<StageButtonImage>().Sprites = faces;
  Ref<Stage> stageRef = &stage;
  button.onClick.Add([stageRef] {
    if (stageRef) stageRef->OnClick();
  });
  button.onClick.Add([store] {
    if (store) store->GoScene(0);
  });
  return stage;
}

Button& BuildArrow(Engine& engine, Transform& parent, bool right) {
  Image& image = MakeImage(engine, right ? "RightArrow" : "LeftArrow", parent, {0.5f, 1},
                           {right ? 330.0f : -330.0f, -300}, {150, 150}, {1, 1, 1, 1});
  image.sprite = ArrowSprite(right);
  Button& button = image.Object().AddComponent<Button>();
  button.targetGraphic = &image;
  image.Object().AddComponent<Arrow>().TrueRight = right;
  return button;
}

}  // namespace

void BuildStageSelect(Engine& engine, const GameAssets& assets, int stageCount) {
  AddFadeAndMusicCreator(engine, assets.music, assets.transition);
  AddBackKey(engine, "Title");
  SceneObject& canvas = MakeCanvas(engine, "Canvas", 0);
  Transform& c = canvas.GetTransform();
  MakeBackground(engine, c).sprite =
      GradientSprite({0.97f, 0.98f, 1, 1}, {0.88f, 0.94f, 1, 1}, {0.70f, 0.84f, 1, 1});

  // The store adopts the stage buttons below it, page by page, in order.
  SceneObject& storeObject = engine.CreateObject("StageAndMissionClearManager", &c);
  MakeFill(storeObject);
  auto& store = storeObject.AddComponent<StageAndMissionClearManager>();
  store.ENDObject = assets.ending;
  auto& reveal = storeObject.AddComponent<PictureReveal>();
  Ref<StageAndMissionClearManager> storeRef = &store;

  // The strip takes drags anywhere on the screen; its viewport is exactly one page, so that
  // the scroll view's bounds are the first and the last page. The pages show only inside the
  // portrait area: on a screen wider than the layout the neighbouring pages would otherwise
  // stand whole at the sides, and their buttons would take taps there.
  SceneObject& stripObject = engine.CreateObject("StageStrip", &storeObject.GetTransform());
  MakeFill(stripObject);
  Image& dragArea = stripObject.AddComponent<Image>();
  dragArea.SetColor({1, 1, 1, 0});
  Transform& shown = MakeSafeArea(engine, stripObject);
  shown.Object().AddComponent<RectClip>();
  SceneObject& viewport = engine.CreateObject("Viewport", &shown);
  MakeRect(viewport, {0.5f, 0.5f}, {0, 0}, {kPageWidth, kPageHeight});
  const int pages = (stageCount + kStagesPerWorld - 1) / kStagesPerWorld;
  SceneObject& contentObject = engine.CreateObject("Pages", &shown);
  UiRect& content = MakeRect(contentObject, {0.5f, 0.5f}, {0, 0},
                             {kPageWidth * static_cast<float>(std::max(pages, 1)), kPageHeight});
  // The pivot at the first page's centre: anchored x 0 shows page 0 in the middle.
  content.pivot = {0.5f / static_cast<float>(std::max(pages, 1)), 0.5f};
  auto& grid = contentObject.AddComponent<GridLayout>();
  grid.cellSize = {kPageWidth, kPageHeight};
  grid.columnRule = GridLayout::ColumnRule::Fixed;
  grid.fixedColumns = std::max(pages, 1);

  auto& arrows = stripObject.AddComponent<ArrowManager>();
  auto& strip = stripObject.AddComponent<DynamiteScrollRect>();
  strip.content = &content;
  strip.viewport = viewport.FindOwn<UiRect>();
  strip.vertical = false;
  strip.edgeRule = ScrollView::EdgeRule::Spring;
  Ref<DynamiteScrollRect> stripRef = &strip;
  stripObject.AddComponent<StageStartKey>().pages = stripRef;

  for (int w = 0; w < pages; ++w) {
    SceneObject& page =
        engine.CreateObject("World" + std::to_string(w + 1), &contentObject.GetTransform());
    page.AddComponent<UiRect>();
    Transform& p = page.GetTransform();
    Text& name =
        MakeLabel(engine, "WorldName", p, WorldName(w), kSmallestText, Darker(WorldColor(w), 0.6f));
    name.Object().FindOwn<UiRect>()->anchoredPosition = {0, 535};
    std::vector<Stage*> stages;
    for (int k = 0; k < kStagesPerWorld && w * kStagesPerWorld + k < stageCount; ++k)
      stages.push_back(&BuildStageButton(engine, p, w * kStagesPerWorld + k + 1, k, storeRef));
    PageParts parts = BuildPicture(engine, p, w, stages);
    for (HomeImage* piece : parts.pictures) reveal.pieces.push_back(piece);
    reveal.ribbons.push_back(parts.ribbon);
  }

  // Above the strip, in the portrait area: the heading, the page arrows and the page number.
  Transform& area = MakeSafeArea(engine, canvas);
  UiRect& heading = *MakeLabel(engine, "Heading", area, "Choose a stage", 76, kInk).GetUiRect();
  heading.anchorMin = {0, 1};
  heading.anchorMax = {1, 1};
  heading.sizeOffset = {0, 120};
  heading.anchoredPosition = {0, -150};
  SceneObject& header = engine.CreateObject("PageHeader", &area);
  MakeFill(header);
  Image& badge = MakeImage(engine, "PageBadge", header.GetTransform(), {0.5f, 1}, {0, -300},
                           {420, 140}, {1, 1, 1, 1});
  badge.sprite = RoundedSprite({420, 140}, 70, {1, 1, 1, 1});
  badge.pointerTarget = false;
  Text& world = MakeLabel(engine, "WorldWord", badge.GetTransform(), "WORLD", kSmallestText, kInk);
  world.Object().FindOwn<UiRect>()->anchoredPosition = {-55, 4};
  Image& number = MakeImage(engine, "PageNumber", badge.GetTransform(), {0.5f, 0.5f}, {140, 4},
                            {70, 100}, {1, 1, 1, 1});
  number.pointerTarget = false;
  auto& label = number.Object().AddComponent<StagePageImage>();
  label.DSR = stripRef;
  label.image = &number;
  for (int i = 0; i < std::max(pages, 1); ++i) label.Number.push_back(NumberSprite(i + 1));

  Button& right = BuildArrow(engine, header.GetTransform(), true);
  Button& left = BuildArrow(engine, header.GetTransform(), false);
  // The keyboard's arrows turn the pages as the arrow buttons do (only while they are shown).
  right.Object().AddComponent<KeyShortcut>().Bind({Key::Right, Key::D});
  left.Object().AddComponent<KeyShortcut>().Bind({Key::Left, Key::A});
  right.onClick.Add([stripRef] {
    if (stripRef) stripRef->NextPage();
  });
  left.onClick.Add([stripRef] {
    if (stripRef) stripRef->BacktPage();
  });
  arrows.Right = &right.Object();
  arrows.Left = &left.Object();

  // Short enough for one line at the smallest size on the narrowest layout, above the
  // settings button.
  Text& hint = MakeLabel(engine, "Hint", area, "Swipe for more worlds", kSmallestText,
                         {0.30f, 0.36f, 0.52f, 1});
  UiRect& hintRect = *hint.GetUiRect();
  hintRect.anchorMin = {0, 0};
  hintRect.anchorMax = {1, 0};
  hintRect.sizeOffset = {0, 80};
  hintRect.anchoredPosition = {0, 260};
  AddSettingsPanel(engine);
}

}  // namespace qt
