/*
 * Builds JSON text from the running game on request and keeps nothing between calls, so each
 * answer shows the moment it was asked. The exported functions look objects up by name or by
 * component, and the helpers turn what they find into cells, indices or screen rectangles.
 * Rectangles start in screen pixels, pass through CanvasFit into CSS pixels and are then shifted
 * by the canvas origin. A lookup that finds nothing ends as null, -1 or false rather than an
 * error. Keys appear in the order they are first assigned, because the JSON type is the ordered
 * one.
 */
#include "app/automation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "content/tutorial_names.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/mesh_renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui_system.h"
#include "game/assist/hint_tally.h"
#include "game/assist/stage_hint.h"
#include "game/board/block.h"
#include "game/board/player_block_list.h"
#include "game/flow/music.h"
#include "game/flow/sound_settings.h"
#include "game/flow/transition_screen.h"
#include "game/player/player_move4.h"
#include "game/progress/array_prefs.h"
#include "game/progress/count.h"
#include "game/progress/stage_and_mission_clear_manager.h"
#include "game/select/dynamite_scroll_rect.h"
#include "game/title/tutorial.h"
#include "platform/web/canvas_fit.h"
#include "render/text_layout.h"

namespace qt {
namespace {

using Json = nlohmann::ordered_json;

// Names and log lines are bytes; text that is not UTF-8 must not stop the dump.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Rounds to the nearest whole coordinate, so float noise such as 2.9999998 reads as 3. Halves go
// to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
Json Cell(Vec3 v) {
  auto r = [](float c) { return static_cast<int>(RoundHalfEven(static_cast<double>(c))); };
  return Json::array({r(v.x), r(v.y), r(v.z)});
}

// The result is an index into bgmLoopAudioClip. A clip that plays but is not in that list also
// gives -1, and one listed twice gives its first index.
int MusicPlaying() {
  Music* music = Music::Instance();
  if (!music) return -1;
  const AudioSource* source = music->BGM_AudioSource.Get();
  if (!source || !source->IsPlaying() || !source->Clip()) return -1;
  const auto& tracks = music->bgmLoopAudioClip;
  auto it = std::find(tracks.begin(), tracks.end(), source->Clip());
  return it == tracks.end() ? -1 : static_cast<int>(it - tracks.begin());
}

// The stage select screen keeps its page under "CurPage" as 0 or minus the page index, both
// when the player settles on a page and when the screen opens.
int StageSelectPage(Engine& engine) {
  // The scene is tested first because the stored page says nothing about which screen is open.
  if (engine.ActiveScene().name != "StageSelect") return -1;
  int64_t stored = ArrayPrefs::GetLong(engine.Prefs(), "CurPage");
  // Pages are stored negated, so -3 returns 3. A positive value names no page and reads as the
  // first one.
  if (stored > 0) return 0;
  // A damaged value below any page (down to INT64_MIN, whose negation overflows) reads as the
  // farthest page there can be.
  return stored < -static_cast<int64_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(-stored);
}

// The screen rectangle of an object that is not UI: the projection of the unit boxes of its
// renderers (and those of its active descendants), or of its own position when it has none.
std::optional<Rect> ProjectedBounds(const SceneObject& object) {
  const Camera* camera = Camera::Main();
  if (!camera) return std::nullopt;
  // The box starts inside out, so x0 > x1 later means that no point has been added.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  auto add = [&](Vec3 world) {
    Vec3 s = camera->WorldToScreen(world);
    if (s.z <= 0) return;  // behind the camera
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
    y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
  };
  // Bits 0, 1 and 2 of i pick the signs of x, y and z: i = 5 gives +x, -y, +z. All eight corners
  // are needed, since after rotation and projection any of them may be the outermost.
  auto addBox = [&](const Transform& t, Vec3 half) {
    Mat4 m = t.LocalToWorld();
    for (int i = 0; i < 8; ++i)
      add(m.TransformPoint(
          {i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z}));
  };
  // A lambda cannot name itself, so it receives itself as `self` to recurse. An inactive object
  // ends the walk for its whole subtree.
  auto visit = [&](auto& self, const SceneObject& o) -> void {
    if (!o.ActiveInTree()) return;
    if (const auto* mesh = o.FindOwn<MeshRenderer>(); mesh && mesh->Enabled()) {
      // These are half extents: a capsule spans 2 units in height, the other meshes 1.
      float tall = mesh->Mesh() == MeshKind::Capsule ? 1.0f : 0.5f;
      addBox(o.GetTransform(), {0.5f, tall, 0.5f});
    }
    if (const auto* sprite = o.FindOwn<SpriteRenderer>(); sprite && sprite->Enabled()) {
      Vec2 size = sprite->Size();
      addBox(o.GetTransform(), {size.x / 2, size.y / 2, 0});
    }
    for (const SceneObject* child : o.Children()) self(self, *child);
  };
  visit(visit, object);
  // With no usable corner, the object's position becomes a rectangle of zero size: a point at
  // (120, 80) gives {120, 80, 0, 0}. If that point is behind the camera too, the box is still
  // inside out and the next line reports no bounds.
  if (x0 > x1) add(object.GetTransform().Position());
  if (x0 > x1) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The name of the tutorial overlay on screen: the overlay's root bears it.
Json OpenTutorial(const Engine& engine) {
  // Climbs from the Tutorial component's object towards the root and stops at the first known
  // tutorial name. Without a component, or without such a name on the way up, the result is JSON
  // null.
  const Tutorial* tutorial = engine.FindComponent<Tutorial>();
  for (const SceneObject* o = tutorial ? &tutorial->Object() : nullptr; o; o = o->Parent())
    if (IsTutorialName(o->Name())) return o->Name();
  return nullptr;
}

}  // namespace

std::string AutomationState(Engine& engine) {
  Json j;
  j["scene"] = engine.ActiveScene().name;
  j["sceneIndex"] = engine.ActiveScene().listIndex;
  const PlayerMove4* move = nullptr;
  // Both the object and its own PlayerMove4 must exist for the stage keys to be filled; otherwise
  // they take the null branch below.
  if (const SceneObject* player = engine.Find("Player 1")) move = player->FindOwn<PlayerMove4>();
  if (move) {
    // A missing counter gives null, which a reader can tell apart from a count of 0.
    const count* moves = move->Trouble_Count.Get();
    j["moves"] = moves ? Json(moves->nam) : Json();
    const SceneObject* parObject = engine.Find("DesignMove");
    const count* par = parObject ? parObject->FindOwn<count>() : nullptr;
    j["par"] = par ? Json(par->nam) : Json();
    const Transform& t = move->GetTransform();
    j["root"] = Cell(t.Position());
    // The root's cell opens the list and the blocks follow in the piece's order, skipping empty
    // references. Cells that coincide are not merged.
    Json cubes = Json::array({Cell(t.Position())});
    if (const PlayerBlockList* piece = move->playerBlockList.Get())
      for (const Ref<Block>& b : piece->blocks)
        if (b) cubes.push_back(Cell(b->GetTransform().Position()));
    j["cubes"] = cubes;
    j["isMove"] = move->ismove;
    j["goal"] = move->GoalHan;
    j["cleared"] = move->IsSettledGoal;
    j["curStage"] = StageAndMissionClearManager::CurStageGet();
    j["held"] = move->RockMega;
    j["tutorial"] = OpenTutorial(engine);
    const StageHint* hint = engine.FindComponent<StageHint>();
    std::optional<char> last = hint ? hint->LastHint() : std::nullopt;
    // The letter is wrapped in a string because a bare char would be stored as a number, 'A' as
    // 65.
    j["hint"] = last ? Json(std::string(1, *last)) : Json();
    j["hints"] = HintTally::Used(StageAndMissionClearManager::CurStageGet());
  } else {
    // Writes the same keys in the same order as the branch above, so the output keeps one shape in
    // every scene. A key added there has to be added here as well.
    for (const char* key : {"moves", "par", "root", "cubes", "isMove", "goal", "cleared",
                            "curStage", "held", "tutorial", "hint", "hints"})
      j[key] = nullptr;
  }
  j["curPage"] = StageSelectPage(engine);
  // The strip's own page index (0, -1, ...) and whether a page scroll is animating; null
  // outside the stage select screen.
  const DynamiteScrollRect* strip = engine.ActiveScene().name == "StageSelect"
                                        ? engine.FindComponent<DynamiteScrollRect>()
                                        : nullptr;
  j["pageIndex"] = strip ? Json(strip->pageIndex) : Json();
  j["scrolling"] = strip ? Json(strip->IsScrolling()) : Json();
  const TransitionScreen* fade = TransitionScreen::Instance();
  j["fading"] = fade && fade->IsFade();
  j["music"] = MusicPlaying();
  j["musicOn"] = SoundSettings::MusicOn(engine.Prefs());
  j["effectsOn"] = SoundSettings::EffectsOn(engine.Prefs());
  return Dump(j);
}

// The answer is itself JSON: a found text comes back in quotes, so a label reading null differs
// from the bare null of a failed lookup. An input field's text wins over a Text on the same
// object, and only then are direct children named "Label" tried.
std::string AutomationText(const Engine& engine, std::string_view name) {
  const SceneObject* object = engine.Find(name);
  if (!object) return "null";
  if (const InputField* field = object->FindOwn<InputField>()) return Dump(Json(field->text));
  if (const Text* text = object->FindOwn<Text>()) return Dump(Json(text->text));
  for (const SceneObject* child : object->Children())
    if (const Text* text = child->FindOwn<Text>(); text && child->Name() == "Label")
      return Dump(Json(text->text));
  return "null";
}

std::string AutomationFind(const Engine& engine, std::string_view name, const CanvasFit& fit,
                           Vec2 canvasOrigin) {
  const SceneObject* object = engine.Find(name);
  if (!object) return "null";
  std::optional<Rect> screen = UiSystem::ScreenRectOf(*object);
  // Only an object without a UI rectangle goes through the camera.
  if (!screen) screen = ProjectedBounds(*object);
  Json j;
  if (screen) {
    Rect css = fit.ScreenToCss(*screen);
    // Only the corner moves by the canvas origin, never the size: a CSS x of 40 on a canvas
    // starting at 15 gives 55.
    j["x"] = css.x + canvasOrigin.x;
    j["y"] = css.y + canvasOrigin.y;
    j["width"] = css.width;
    j["height"] = css.height;
  } else {
    j["x"] = j["y"] = j["width"] = j["height"] = nullptr;
  }
  j["active"] = object->ActiveInTree();
  const Button* button = object->FindOwn<Button>();
  // An object without a Button reports false here, not null.
  j["interactable"] = button != nullptr && button->IsInteractable();
  return Dump(j);
}

std::string AutomationTexts(const Engine& engine, const CanvasFit& fit, Vec2 canvasOrigin) {
  auto cssRect = [&](Rect screen) {
    Rect css = fit.ScreenToCss(screen);
    return Json{{"x", css.x + canvasOrigin.x},
                {"y", css.y + canvasOrigin.y},
                {"width", css.width},
                {"height", css.height}};
  };
  const Font& font = Font::Default();
  // Text is sized by the font's pixel height, while a browser counts the em square. With an em of
  // 40 and a pixel height of 50 the factor is 0.8, so text 25 pixels high has an em of 20, or 10
  // in CSS pixels at 2 screen pixels each.
  const float emPerPixelHeight = font.EmSize() / font.PixelHeight();
  const float cssPerPixel = 1 / fit.PixelsPerCss().y;
  std::vector<render::GlyphQuad> glyphs;
  Json list = Json::array();
  // The same layout the renderer draws with; a glyph's quad carries the distance field's
  // padding around its ink.
  UiSystem::VisitInDrawOrder(engine, [&](Graphic& graphic, const Rect* clip) {
    const auto* text = dynamic_cast<const Text*>(&graphic);
    const UiRect* rect = graphic.GetUiRect();
    if (!text || !rect || text->text.empty()) return;
    // A label its clip leaves nothing of is not drawn (a neighbouring page of the select).
    if (clip && clip->Intersection(rect->ScreenRect()).width <= 0) return;
    UiFrame frame = rect->Frame();
    render::TextLayoutDesc desc;
    // The absolute value keeps the size positive for a label flipped vertically: font size 24 at
    // scale -1.5 gives 36.
    desc.pixelSize = static_cast<float>(text->fontSize) * std::abs(frame.scale.y);
    desc.box = rect->ScreenRect();
    desc.alignment = text->alignment;
    glyphs.clear();
    render::LayoutText(font, text->text, desc, glyphs);
    // Scales the distance field's spread to the drawn size: spread 4 at size 25 and pixel height
    // 50 pads by 2, so a quad 20 wide holds ink 16 wide.
    const float pad = font.Spread() * desc.pixelSize / font.PixelHeight();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const render::GlyphQuad& g : glyphs) {
      x0 = std::min(x0, g.screen.x + pad), y0 = std::min(y0, g.screen.y + pad);
      x1 = std::max(x1, g.screen.x + g.screen.width - pad);
      y1 = std::max(y1, g.screen.y + g.screen.height - pad);
    }
    Json j;
    j["name"] = graphic.Object().Name();
    j["text"] = text->text;
    j["fontSize"] = desc.pixelSize * cssPerPixel * emPerPixelHeight;
    j["alpha"] = text->GetColor().a;
    // Fails when the layout produced no glyphs, and also when the quads are no larger than their
    // padding leaves room for.
    if (x0 <= x1 && y0 <= y1) {
      Json ink = cssRect({x0, y0, x1 - x0, y1 - y0});
      for (const char* key : {"x", "y", "width", "height"}) j[key] = ink[key];
    } else {
      j["x"] = j["y"] = j["width"] = j["height"] = nullptr;
    }
    j["box"] = cssRect(desc.box);
    // A label with no parent, or whose parent has no UI rectangle, gets null here.
    const SceneObject* parent = graphic.Object().Parent();
    std::optional<Rect> parentRect = parent ? UiSystem::ScreenRectOf(*parent) : std::nullopt;
    j["parent"] = parentRect ? cssRect(*parentRect) : Json();
    list.push_back(std::move(j));
  });
  return Dump(list);
}

// The `bool` loop variable makes each entry a JSON true or false, whatever element type the
// container yields.
std::string AutomationProgress(const PrefStore& prefs) {
  auto bools = [&](const char* key) {
    Json a = Json::array();
    for (bool b : ArrayPrefs::GetBoolArray(prefs, key)) a.push_back(b);
    return a;
  };
  Json j;
  j["stageCount"] = ArrayPrefs::GetLong(prefs, "StageCount");
  j["stage"] = bools("Stage");
  j["mission"] = bools("Mission");
  j["selectOk"] = bools("SelectOK");
  j["clearEffect"] = bools("ClearEffect");
  // This is the stored number as it stands, so a page reported as 3 by AutomationState shows here
  // as -3.
  j["curPage"] = ArrayPrefs::GetLong(prefs, "CurPage");
  return Dump(j);
}

std::string AutomationLines(const std::vector<std::string>& lines) { return Dump(Json(lines)); }

}  // namespace qt
