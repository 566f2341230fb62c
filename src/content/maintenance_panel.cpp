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

std::string Length(const AudioClipPtr& clip) {
  if (!clip || clip->SampleRate() <= 0) return "-";
  int seconds = static_cast<int>(std::min<int64_t>(clip->Frames() / clip->SampleRate(), 35999));
  char text[48];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

Text& Cell(Engine& engine, Transform& row, const char* name, float x, float width) {
  SceneObject& o = engine.CreateObject(name, &row);
  MakeRect(o, {0, 0.5f}, {x + width / 2, 0}, {width, 50});
  Text& t = o.AddComponent<Text>();
  t.fontSize = 34;
  t.alignment = TextAlignment::CenterLeft;
  t.SetColor(kInk);
  return t;
}

}  // namespace

void AddMaintenancePanel(Engine& engine, const GameAssets& assets) {
  SceneObject& canvas = MakeCanvas(engine, "MaintenanceCanvas", 200);
  Transform& safe = MakeSafeArea(engine, canvas);
  Image& panel = MakeImage(engine, "MaintenancePanel", safe, {0.5f, 0}, {0, 250}, {1000, 460},
                           {0.1f, 0.12f, 0.2f, 0.88f});
  panel.sprite = RoundedSprite({1000, 460}, 60, {1, 1, 1, 1});
  Transform& p = panel.GetTransform();

  Image& box = MakeImage(engine, "JumpField", p, {0, 1}, {230, -70}, {400, 100}, {1, 1, 1, 1});
  box.sprite = RoundedSprite({400, 100}, 30);
  InputField& field = box.Object().AddComponent<InputField>();
  field.maxCharacters = 8;
  Text& typed = MakeLabel(engine, "Typed", box.GetTransform(), "", 48, {0.1f, 0.12f, 0.2f, 1});
  Text& hint = MakeLabel(engine, "Placeholder", box.GetTransform(), "stage no.", 44,
                         {0.5f, 0.55f, 0.65f, 1});
  field.label = &typed;
  field.placeholder = &hint;
  InputManager& input = box.Object().AddComponent<InputManager>();
  Ref<InputManager> inputRef = &input;
  Button& jump = MakeButton(engine, "JumpButton", p, {0, 1}, {560, -70}, {220, 100}, "Jump",
                            {0.09f, 0.45f, 0.24f, 1});
  jump.Object().FindBelow<Text>()->fontSize = 44;
  jump.onClick.Add([inputRef] {
    if (inputRef) inputRef->Jump();
  });
  Button& echo = MakeButton(engine, "LogButton", p, {0, 1}, {820, -70}, {220, 100}, "Log",
                            {0.16f, 0.36f, 0.78f, 1});
  echo.Object().FindBelow<Text>()->fontSize = 44;
  echo.onClick.Add([inputRef] {
    if (inputRef) inputRef->InputLogger();
  });

  // One entry per music track: its world, its title and its length.
  SceneObject& list = engine.CreateObject("MusicList", &p);
  MakeRect(list, {0, 1}, {500, -290}, {960, 240});
  ItemManager& items = list.AddComponent<ItemManager>();
  const Music* music = assets.music ? assets.music->FindOwn<Music>() : nullptr;
  int count = music ? static_cast<int>(music->bgmLoopAudioClip.size()) : 0;
  for (int i = 0; i < count; ++i) {
    SceneObject& row = engine.CreateObject("Track" + std::to_string(i), &list.GetTransform());
    int column = i % 2, line = i / 2;
    MakeRect(row, {0, 1},
             {240 + static_cast<float>(column) * 480, -30 - static_cast<float>(line) * 56},
             {460, 52});
    Item& item = row.AddComponent<Item>();
    item.header = &Cell(engine, row.GetTransform(), "Header", 10, 130);
    item.title = &Cell(engine, row.GetTransform(), "Title", 140, 220);
    item.duration = &Cell(engine, row.GetTransform(), "Duration", 370, 90);
    const AudioClipPtr& clip = music->bgmLoopAudioClip[static_cast<size_t>(i)];
    item.SetInformation(i == 0 ? "Menu" : "World " + std::to_string(i), clip ? clip->Name() : "-",
                        Length(clip));
    items.items.push_back(&item);
  }
}

}  // namespace qt
