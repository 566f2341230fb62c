/*
 * Builds the panel's controls and its track list once, while the scene is being built. The buttons
 * act through handles to the input manager and the list object, and the rows are filled from the
 * Music component on the music template, so the template has to exist before this runs for the
 * list to have entries.
 */
#include "content/maintenance_panel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "content/sprite_painter.h"
#include "content/ui_kit.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/music.h"
#include "game/presentation/input_manager.h"
#include "game/presentation/item.h"
#include "game/presentation/item_manager.h"

namespace qt {
namespace {

constexpr Color kInk{0.9f, 0.95f, 1, 1};

// Formats whole minutes and seconds, dropping any fraction: 125.9 seconds reads "2:05". A null
// clip or one without a sample rate gives "-".
std::string Length(const AudioClipPtr& clip) {
  if (!clip || clip->SampleRate() <= 0) return "-";
  // The cap is applied in 64 bits, before the cast to int, so a huge frame count cannot overflow;
  // the longest text is "599:59".
  int seconds = static_cast<int>(std::min<int64_t>(clip->Frames() / clip->SampleRate(), 35999));
  char text[48];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

// Takes x as the cell's left edge and places the rectangle by its centre: x 20 with width 280 is
// centred at 160 and ends at 300.
Text& Cell(Engine& engine, Transform& row, const char* name, float x, float width) {
  SceneObject& o = engine.CreateObject(name, &row);
  MakeRect(o, {0, 0.5f}, {x + width / 2, 0}, {width, 80});
  Text& t = o.AddComponent<Text>();
  t.fontSize = kSmallestText;
  t.alignment = TextAlignment::CenterLeft;
  t.SetColor(kInk);
  return t;
}

}  // namespace

void AddMaintenancePanel(Engine& engine, const GameAssets& assets) {
  SceneObject& canvas = MakeCanvas(engine, "MaintenanceCanvas", 200);
  Transform& safe = MakeSafeArea(engine, canvas);
  // One row of finger-sized controls at the bottom of the screen; the list of music tracks,
  // one line each, opens above it from its own button, so that the panel covers no more of the
  // screen than it must. All of it at the smallest text size.
  Image& panel = MakeImage(engine, "MaintenancePanel", safe, {0.5f, 0}, {0, 125}, {1040, 190},
                           {0.1f, 0.12f, 0.2f, 0.88f});
  panel.sprite = RoundedSprite({1040, 190}, 60, {1, 1, 1, 1});
  Transform& p = panel.GetTransform();

  Image& box = MakeImage(engine, "JumpField", p, {0, 0.5f}, {180, 0}, {320, 150}, {1, 1, 1, 1});
  box.sprite = RoundedSprite({320, 150}, 36);
  InputField& field = box.Object().AddComponent<InputField>();
  field.maxCharacters = 8;
  Text& typed =
      MakeLabel(engine, "Typed", box.GetTransform(), "", kSmallestText, {0.1f, 0.12f, 0.2f, 1});
  Text& hint = MakeLabel(engine, "Placeholder", box.GetTransform(), "stage", kSmallestText,
                         {0.40f, 0.43f, 0.51f, 1});
  field.label = &typed;
  field.placeholder = &hint;
  InputManager& input = box.Object().AddComponent<InputManager>();
  // The click handlers keep this handle instead of a raw pointer, so a press after the component
  // is gone does nothing.
  Ref<InputManager> inputRef = &input;
  Button& jump = MakeButton(engine, "JumpButton", p, {0, 0.5f}, {470, 0}, {200, 150}, "Jump",
                            {0.09f, 0.45f, 0.24f, 1});
  jump.onClick.Add([inputRef] {
    if (inputRef) inputRef->Jump();
  });
  Button& echo = MakeButton(engine, "LogButton", p, {0, 0.5f}, {685, 0}, {170, 150}, "Log",
                            {0.16f, 0.36f, 0.78f, 1});
  echo.onClick.Add([inputRef] {
    if (inputRef) inputRef->InputLogger();
  });
  Button& tracks = MakeButton(engine, "TracksButton", p, {0, 0.5f}, {910, 0}, {200, 150}, "List",
                              {0.30f, 0.36f, 0.52f, 1});

  // One entry per music track: its world, its title and its length.
  Image& listPanel = MakeImage(engine, "MusicList", p, {0.5f, 1}, {0, 300}, {1040, 540},
                               {0.1f, 0.12f, 0.2f, 0.88f});
  listPanel.sprite = RoundedSprite({1040, 540}, 60, {1, 1, 1, 1});
  SceneObject& list = listPanel.Object();
  ItemManager& items = list.AddComponent<ItemManager>();
  ObjectRef listRef = &list;
  // Flips the list's own active flag, so the same button opens and closes it.
  tracks.onClick.Add([listRef] {
    if (SceneObject* l = listRef.Get()) l->SetActive(!l->ActiveFlag());
  });
  const Music* music = assets.music ? assets.music->FindOwn<Music>() : nullptr;
  // Without a music template, or a Music component on it, the count is 0 and the list opens empty.
  int count = music ? static_cast<int>(music->bgmLoopAudioClip.size()) : 0;
  for (int i = 0; i < count; ++i) {
    SceneObject& row = engine.CreateObject("Track" + std::to_string(i), &list.GetTransform());
    // Rows are 84 high and 85 apart, measured down from the panel's top. Row 0 spans 15 to 99 and
    // row 5 ends at 524 of the 540, so a seventh track would need a taller panel.
    MakeRect(row, {0, 1}, {520, -57 - static_cast<float>(i) * 85}, {960, 84});
    Item& item = row.AddComponent<Item>();
    item.header = &Cell(engine, row.GetTransform(), "Header", 20, 280);
    item.title = &Cell(engine, row.GetTransform(), "Title", 320, 420);
    item.duration = &Cell(engine, row.GetTransform(), "Duration", 760, 180);
    const AudioClipPtr& clip = music->bgmLoopAudioClip[static_cast<size_t>(i)];
    // Index 0 is the menu's track, so the index of each later one is also its world's number
    // counted from 1. A null clip still gets a row, with "-" for title and length.
    item.SetInformation(i == 0 ? "Menu" : "World " + std::to_string(i), clip ? clip->Name() : "-",
                        Length(clip));
    items.items.push_back(&item);
  }
  // The list starts closed, so the first press of its button opens it.
  list.SetActive(false);
}

}  // namespace qt
