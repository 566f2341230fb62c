#include "content/tutorial_overlay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/sprite_painter.h"
#include "content/tutorial_names.h"
#include "content/ui_kit.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/select/arrow.h"
#include "game/select/arrow_manager.h"
#include "game/title/tutorial.h"
#include "game/title/tutorial_object.h"

namespace qt {
namespace {

struct Page {
  const char* sentence;
  BoardDiagram diagram;
  // Where the pointer arrow points, as a fraction of the picture from its lower-left corner.
  Vec2 pointAt;
};

struct Overlay {
  std::string_view name;
  const char* heading;
  std::vector<Page> pages;
};

// One entry per name of kTutorialNames, in the same order.
const std::vector<Overlay>& Overlays() {
  static const std::vector<Overlay> overlays{
      {"basics",
       "How to play",
       {{"Swipe to roll your\nblock a quarter turn.",
         {5,
          5,
          "  .    .  ..P..  .    .  ",
          {{2, 2, 2, 0}, {2, 2, 4, 2}, {2, 2, 2, 4}, {2, 2, 0, 2}}},
         {0.5f, 0.5f}},
        {"MOVES counts your\nrolls. PAR is the\nnumber to beat.",
         {5, 3, "....O.###.P....", {{0, 2, 4, 2}, {4, 2, 4, 0}}},
         {0.9f, 0.83f}},
        {"Reach the goal within\npar to earn the star.",
         {4, 2, "..PO....", {{2, 0, 3, 0}}},
         {0.85f, 0.7f}}}},
      {"union",
       "Loose cubes",
       {{"Roll next to an orange\ncube and it joins\nyour block.",
         {5, 3, "......P.U......", {{1, 1, 2, 1}}},
         {0.7f, 0.5f}},
        {"Joined cubes roll with\nyou as one bigger\nblock.",
         {5, 3, "......PU.......", {{2, 1, 4, 1}}},
         {0.4f, 0.5f}}}},
      {"ghost",
       "Ghost cubes",
       {{"A ghost cube joins\nyou like any other\ncube.",
         {5, 3, "......P.G......", {{1, 1, 2, 1}}},
         {0.7f, 0.5f}},
        {"Then it fades almost\naway, but your block\nkeeps its shape.",
         {5, 3, "......Pg.......", {{2, 1, 4, 1}}},
         {0.4f, 0.5f}}}},
      {"keys",
       "Keys",
       {{"Pick up the key cube\nand carry it to\nthe keyhole.",
         {5, 3, ".H..O......KP..", {{1, 2, 1, 0}}},
         {0.3f, 0.83f}},
        {"With the key in its\nkeyhole, the goal\nopens. Go!",
         {5, 2, ".HPO.......", {{2, 0, 3, 0}}},
         {0.7f, 0.75f}}}},
      {"prohibited",
       "Red cells",
       {{"A red cell stops a\nroll just like a wall.",
         {5, 3, "......PX.......", {{1, 1, 2, 1}}},
         {0.5f, 0.5f}},
        {"Find a way round it\nto reach the goal.",
         {5, 3, "....O.PX.......", {{1, 1, 1, 0}, {1, 0, 4, 0}}},
         {0.9f, 0.83f}}}},
  };
  return overlays;
}

constexpr Color kInk{0.16f, 0.22f, 0.40f, 1};
constexpr Vec2 kPanel{900, 1180};
constexpr Vec2 kView{820, 780};
// Pages lie this far apart beyond their own width: there is no clipping, so the neighbours
// must fall outside the screen, the widest included: a phone held sideways shows the layout's
// height on 390 CSS pixels, 844 of width being about 4160 units, 2080 each side of the middle.
constexpr float kPageGap = 2400;

void AddPage(Engine& engine, Transform& strip, const Page& page, int number) {
  SceneObject& o = engine.CreateObject("Page" + std::to_string(number), &strip);
  o.AddComponent<UiRect>();
  Transform& t = o.GetTransform();

  SpritePtr picture = BoardDiagramSprite(page.diagram);
  Vec2 pixels{picture->pixels.width, picture->pixels.height};
  float fit = std::min(640 / pixels.x, 420 / pixels.y);
  Vec2 size = pixels * fit;
  // The picture fades in, then its pointer shows what the sentence is about.
  Image& diagram =
      MakeImage(engine, "Diagram", t, {0.5f, 1}, {0, -40 - size.y / 2}, size, {1, 1, 1, 1});
  diagram.sprite = picture;
  auto& fade = diagram.Object().AddComponent<TutorialObject>();
  fade.Alpha = true;
  fade.image = &diagram;
  Image& pointer = MakeImage(engine, "Pointer", diagram.GetTransform(),
                             {page.pointAt.x, page.pointAt.y}, {0, 70}, {84, 84}, {1, 1, 1, 1});
  pointer.sprite = ArrowSprite(3);
  pointer.pointerTarget = false;
  fade.Arrow = &pointer.Object();

  // The sentence slides up into place under the picture, then a small arrow nudges to turn on.
  // Three lines at most, of about 22 characters at the smallest text size.
  SceneObject& spot = engine.CreateObject("SentenceSpot", &t);
  MakeRect(spot, {0.5f, 0}, {0, 170}, {800, 220});
  Text& sentence =
      MakeLabel(engine, "Sentence", spot.GetTransform(), page.sentence, kSmallestText, kInk);
  UiRect* rect = sentence.Object().FindOwn<UiRect>();
  rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
  rect->sizeOffset = {800, 220};
  rect->anchoredPosition = {0, -120};
  auto& slide = sentence.Object().AddComponent<TutorialObject>();
  slide.Alpha = false;
}

Button& AddArrowButton(Engine& engine, Transform& panel, const char* name, bool right) {
  Image& image = MakeImage(engine, name, panel, {right ? 1.0f : 0.0f, 0.0f},
                           {right ? -95.0f : 95.0f, 110}, {150, 150}, {1, 1, 1, 1});
  image.sprite = ArrowSprite(right ? 0 : 2);
  Button& button = image.Object().AddComponent<Button>();
  button.targetGraphic = &image;
  image.Object().AddComponent<Arrow>().TrueRight = right;
  image.Object().AddComponent<KeyShortcut>().Bind(
      right ? std::initializer_list<Key>{Key::Right, Key::D}
            : std::initializer_list<Key>{Key::Left, Key::A});
  return button;
}

}  // namespace

SceneObject* BuildTutorialOverlay(Engine& engine, std::string_view name) {
  const auto& overlays = Overlays();
  auto it = std::find_if(overlays.begin(), overlays.end(),
                         [&](const Overlay& o) { return o.name == name; });
  if (it == overlays.end() || !IsTutorialName(name)) return nullptr;

  // The overlay is its own canvas above the stage's interface, named as stage files name it;
  // a dim veil over the whole screen keeps taps away from the controls below.
  SceneObject& root = MakeCanvas(engine, std::string(name), 50);
  MakeBackground(engine, root.GetTransform()).SetColor({0.05f, 0.08f, 0.2f, 0.55f});
  Transform& r = MakeSafeArea(engine, root);
  Image& panel =
      MakeImage(engine, "TutorialPanel", r, {0.5f, 0.5f}, {0, -40}, kPanel, {1, 1, 1, 0.97f});
  panel.sprite = RoundedSprite(kPanel, 110);
  Transform& p = panel.GetTransform();
  Text& heading = MakeLabel(engine, "TutorialHeading", p, it->heading, 76, kInk);
  heading.alignment = TextAlignment::TopCenter;
  heading.Object().FindOwn<UiRect>()->anchoredPosition = {0, -50};

  SceneObject& view = engine.CreateObject("TutorialView", &p);
  MakeRect(view, {0.5f, 0.5f}, {0, 30}, kView);
  SceneObject& strip = engine.CreateObject("TutorialContent", &view.GetTransform());
  UiRect& stripRect = strip.AddComponent<UiRect>();
  int pages = static_cast<int>(it->pages.size());
  stripRect.anchorMin = stripRect.anchorMax = {0, 1};
  stripRect.pivot = {0, 1};
  stripRect.sizeOffset = {static_cast<float>(pages) * (kView.x + kPageGap), kView.y};
  auto& grid = strip.AddComponent<GridLayout>();
  grid.cellSize = kView;
  grid.spacing = {kPageGap, 0};
  grid.columnRule = GridLayout::ColumnRule::Fixed;
  grid.fixedColumns = pages;
  for (int i = 0; i < pages; ++i)
    AddPage(engine, strip.GetTransform(), it->pages[static_cast<size_t>(i)], i + 1);

  // The arrows and the paging share the view's object, as the paging expects.
  auto& arrows = view.AddComponent<ArrowManager>();
  Tutorial& tutorial = view.AddComponent<Tutorial>();
  tutorial.content = &stripRect;
  tutorial.vertical = false;
  tutorial.inertia = false;
  Ref<Tutorial> paging = &tutorial;
  Button& right = AddArrowButton(engine, p, "TutorialRightArrow", true);
  Button& left = AddArrowButton(engine, p, "TutorialLeftArrow", false);
  arrows.Right = &right.Object();
  arrows.Left = &left.Object();
  right.onClick.Add([paging] {
    if (paging) paging->NextPage();
  });
  left.onClick.Add([paging] {
    if (paging) paging->BacktPage();
  });

  Button& close = MakeButton(engine, "TutorialCloseButton", p, {0.5f, 0}, {0, 110}, {480, 150},
                             "Got it!", {0.09f, 0.45f, 0.24f, 1});
  close.Object().AddComponent<KeyShortcut>().Bind({Key::Escape, Key::Enter, Key::Space});
  ObjectRef overlay = &root;
  close.onClick.Add([paging, overlay] {
    if (paging) paging->Close();
    if (SceneObject* o = overlay.Get()) o->SetActive(false);
  });
  return &root;
}

}  // namespace qt
