#include "game/player/player_move4.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/debug_draw.h"
#include "engine/engine.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/common/scene_object_extension.h"
#include "game/player/character.h"
#include "game/player/door.h"
#include "game/progress/count.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {

void PlayerMove4::OnCreate() {
  Engine& engine = Object().GetEngine();
  // Stages may hold a placeholder character for editing; the real one is made below.
  if (SceneObject* placeholder = engine.Find("Char")) engine.Destroy(*placeholder);
  if (SceneObject* moves = engine.Find("YourMove")) Trouble_Count = moves->FindOwn<count>();
  pivot = &engine.CreateObject("Pivot").GetTransform();
  if (SceneObject* board = engine.Find("boxObsever"))
    blockObserver = board->FindOwn<BlockObserver>();
  SAMC =
      SceneObjectExtension::GetComponentInParentAndChildren<StageAndMissionClearManager>(Object());
  playerBlockList = Object().FindOwn<PlayerBlockList>();
  if (BlockObserver* board = blockObserver.Get()) door = board->Object().FindBelow<Door>();

  if (SceneObject* prefab = characterPrefab.Get()) {
    // Written into the template, so that every copy starts with these references.
    if (auto* c = prefab->FindBelow<Character>()) {
      c->playermove = this;
      c->blockObserver = blockObserver;
      c->playerblocklist = playerBlockList;
    }
    SceneObject& copy = engine.CreateCopy(*prefab);
    CharBuf = &copy;
    CharBufChar = copy.FindBelow<Character>();
  }
}

void PlayerMove4::Flick() {
  const Input& input = Object().GetEngine().GetInput();
  Vec2 at = input.PointerPosition();
  Vec3 pointer{at.x, at.y, 0};
  if (input.PointerPressed()) {
    touchStartPos = pointer;
    BacktouchPos = pointer;
    touchCount = 0;
  }
  if (input.PointerHeld() && pointer != BacktouchPos) ++touchCount;
  if (input.PointerReleased()) {
    touchEndPos = pointer;
    if (!RockMega) MoveBuffer = GetDirection();
  }
  // A key is a whole swipe at once: it fills the buffer like a release and counts as dragged.
  if (Vec3 key = KeyDirection(); key != Vec3{} && !RockMega) {
    MoveBuffer = key;
    touchCount = std::max(touchCount, 1);
  }
  if (RockMega) {
    MoveBuffer = Vec3{};
    return;
  }
  if (ismove || GoalHan) return;
  Move(MoveBuffer);
}

Vec3 PlayerMove4::KeyDirection() const {
  const Input& input = Object().GetEngine().GetInput();
  if (!input.AnyKeyPressed()) return {};
  static constexpr struct {
    Key a, b;
    Vec3 direction;
  } kKeys[] = {{Key::Up, Key::W, Vec3{0, 0, 1}},
               {Key::Down, Key::S, Vec3{0, 0, -1}},
               {Key::Left, Key::A, Vec3{-1, 0, 0}},
               {Key::Right, Key::D, Vec3{1, 0, 0}}};
  for (const auto& k : kKeys)
    if (input.KeyPressed(k.a) || input.KeyPressed(k.b)) return k.direction;
  return {};
}

Vec3 PlayerMove4::GetDirection() const {
  Vec3 d = touchEndPos - touchStartPos;
  // Touch jitter: a finger that lifts within the slop of where it landed meant a tap; and a
  // press that a second finger joined was a pinch.
  const Input& input = Object().GetEngine().GetInput();
  float slop = input.TapSlop();
  if (d.x * d.x + d.y * d.y <= slop * slop || input.PointerPinched()) return {};
  Camera* camera = Camera::Main();
  Vec3 r = camera ? camera->GetTransform().Rotation() * d : d;
  // The camera decides only between horizontal and vertical, with horizontal favoured by 1.2;
  // the sign comes from the raw screen difference. Compared as 5|y| < 6|x| in double, which is
  // exact: 1.2f * 100 rounds above 120, and a drag of (100, 120) must go vertical.
  if (5.0 * std::abs(double{r.y}) < 6.0 * std::abs(double{r.x})) {
    float dx = touchEndPos.x - touchStartPos.x;
    if (dx < 0) return Vec3::Left();
    if (dx > 0) return Vec3::Right();
    return {};
  }
  float dy = touchEndPos.y - touchStartPos.y;
  if (dy < 0) return Vec3::Back();
  if (dy > 0) return Vec3::Forward();
  return {};
}

void PlayerMove4::OnDebugDraw(DebugDraw& draw) {
  Transform* p = pivot.Get();
  if (!p) return;
  Color previous = draw.GetColor();
  draw.SetColor({1, 0, 0, 1});
  draw.DrawSphere(p->Position(), 0.1f);
  draw.SetColor(previous);
}

}  // namespace qt
