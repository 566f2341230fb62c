// The rolling move: a quarter turn of the whole piece about a pivot on its leading bottom edge,
// or a 10-degree wobble when the move is refused; then the settle onto whole cells.
#include <cmath>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/common/utility.h"
#include "game/flow/music.h"
#include "game/player/character.h"
#include "game/player/player_move4.h"
#include "game/presentation/bill_board_obsever.h"
#include "game/progress/count.h"

namespace qt {
namespace {

using Side = PlayerBlockList::Side;

float Round(float v) { return RoundHalfEvenF(v); }

// Compares exactly, and whatever matches none of the three tests counts as Left, so callers must
// pass an unscaled axis direction.
Side SideOf(Vec3 direction) {
  if (direction == Vec3::Forward()) return Side::Forward;
  if (direction == Vec3::Back()) return Side::Back;
  if (direction == Vec3::Right()) return Side::Right;
  return Side::Left;
}

}  // namespace

Animator* PlayerMove4::CharacterAnimator() const {
  SceneObject* character = CharBuf.Get();
  if (!character) return nullptr;
  auto* c = character->FindBelow<Character>();
  return c ? c->anim.Get() : nullptr;
}

void PlayerMove4::Move(Vec3 direction) {
  // Touching cubes join first, so that the move check and the pivot work with the enlarged piece.
  // This happens even when the next line ends the call.
  UnionBlockCheck();
  if (direction == Vec3{} || touchCount < 1) return;
  if (SceneObject* character = CharBuf.Get())
    character->GetTransform().SetRotation(Quat::LookRotation(direction, Vec3::Up()));
  bool accepted = MoveCheck(direction);
  swipeLog.push_back(SwipeLetter(direction, accepted));
  if (accepted) {
    AcceptedRoll(direction);
  } else {
    Wobble(direction);
  }
}

// Upper case marks an accepted move and lower case a refused one, so a refused right swipe logs
// 'r'. A zero direction would read as 'R', but Move returns before that.
char PlayerMove4::SwipeLetter(Vec3 direction, bool counted) {
  char letter = direction.z > 0 ? 'F' : direction.z < 0 ? 'B' : direction.x < 0 ? 'L' : 'R';
  return counted ? letter : static_cast<char>(letter - 'A' + 'a');
}

// Gives the piece's length along the move, less one, in y: front 5 and back 3 give 2, a single
// cell gives 0. After the quarter turn this length stands upright.
Vec3 PlayerMove4::SexyDynamiteMoveVector3(Vec3 direction) const {
  const PlayerBlockList& piece = *playerBlockList;
  if (direction == Vec3::Forward() || direction == Vec3::Back())
    return {0, static_cast<float>(piece.GetForwardPosition().z - piece.GetBackPosition().z), 0};
  if (direction == Vec3::Right() || direction == Vec3::Left())
    return {0, static_cast<float>(piece.GetRightPosition().x - piece.GetLeftPosition().x), 0};
  return {};
}

void PlayerMove4::AcceptedRoll(Vec3 direction) {
  if (count* moves = Trouble_Count.Get()) ++moves->nam;
  LogDebug("（block）ないです");
  if (BillBoardObsever* vane = billBoardObsever.Get()) vane->countmove();
  PlaySoundEffect(0);
  MoveBuffer = Vec3{};

  // The pivot starts on the bottom edge of the leading footing cell; a piece that overhangs its
  // footing by k cells also lifts the pivot by k - 0.5 and carries it k - 1 cells further.
  const PlayerBlockList& piece = *playerBlockList;
  Side side = SideOf(direction);
  GridPosition b = piece.OutermostFooting(side);
  int k = piece.Overhang(side);
  float extra = static_cast<float>(k > 0 ? k - 1 : 0);
  // With no overhang the pivot ends at height -0.5 without travelling; k = 2 ends it at 1.5, one
  // cell further on.
  float rise = k > 0 ? static_cast<float>(k) - 0.5f : -0.5f;
  Vec3 along{direction.x, 0, direction.z};
  Vec3 start = b.ToVector() + Vec3{0, -0.5f, 0} + along * 0.5f;
  Vec3 end = b.ToVector() + along * (0.5f + extra);
  end.y = rise;

  Transform& pv = *pivot;
  // The pivot is placed before the piece is attached, since moving it afterwards would drag the
  // piece along.
  pv.SetPosition(start);
  GetTransform().SetParent(&pv, true);
  float e = pv.EulerAngles().y;
  // Forward gives ax = 90 and right gives az = -90, so the top of the piece tips towards the move.
  float ax = Round(90 * direction.z);
  float az = Round(-90 * direction.x);
  ismove = true;
  float h = pv.Position().y;
  float x = SexyDynamiteMoveVector3(direction).y;
  // Aims at the cell beyond the pivot's end, above the upended piece: with h = -0.5 and x = 2 the
  // height is 3, just over layers 0 to 2.
  jumpPosition_ = Utility::ToGridPosition(Vec3{end.x, h + x + 1.5f, end.z} + direction * 0.5f);
  if (Animator* anim = CharacterAnimator()) anim->SetBool("JumpStart", true);

  Sequence roll = tween::EmptySequence();
  roll.WithOwner(&Object());
  if (SceneObject* character = CharBuf.Get())
    roll.AppendTween(tween::LocalPositionJump(character->GetTransform(), jumpPosition_.ToVector(),
                                              1, 1, MoveSpeed));
  roll.JoinTween(tween::Rotation(pv, {ax, e, az}, MoveSpeed));
  roll.JoinTween(tween::Position(pv, end, MoveSpeed));
  roll.WithCompletionCallback([this] { LandingStep(); });
}

void PlayerMove4::LandingStep() {
  // The character drops from its jump onto the highest occupied cell of its column.
  GridPosition p = jumpPosition_;
  // The search starts at the piece's top layer, but the offset found is applied to the jump's
  // height. With a jump to 3, a top of 2 and the highest cell at 0, o.y is -2 and the character
  // lands at 1.
  p.y = playerBlockList->GetTopPosition().y;
  GridPosition o;
  while (true) {
    if (blockObserver->BlockCheck(p + o)) break;
    if (playerBlockList->SelfPosition() == p + o) break;
    o.y -= 1;
    // Ends the search in an empty column, where the character drops ten cells.
    if (o.y <= -10) break;
  }
  Sequence drop = tween::EmptySequence();
  drop.WithOwner(&Object());
  if (o != GridPosition{}) {
    if (SceneObject* character = CharBuf.Get())
      drop.AppendTween(tween::Position(character->GetTransform(), (jumpPosition_ + o).ToVector(),
                                       MoveSpeed * 0.5f * static_cast<float>(std::abs(o.y))));
  }
  drop.WithCompletionCallback([this] { MoveEnd(); });
}

void PlayerMove4::Wobble(Vec3 direction) {
  // The wobble alone is easy to miss on a phone held at arm's length; a buzz is felt.
  // It is an effect: the effects setting silences it with the sounds.
  Music* music = Music::Instance();
  if (!music || music->EffectsOn()) Object().GetEngine().Vibrate(kRefusalBuzzMilliseconds);
  // The character rides on the piece here, so it tilts along instead of jumping; MoveEnd detaches
  // it again.
  if (SceneObject* character = CharBuf.Get())
    character->GetTransform().SetParent(&GetTransform(), true);
  MoveBuffer = Vec3{};
  const PlayerBlockList& piece = *playerBlockList;
  Vec3 edge =
      piece.Outermost(SideOf(direction)).ToVector() + Vec3{direction.x, 0, direction.z} * 0.5f;
  Transform& pv = *pivot;
  pv.SetPosition({edge.x, static_cast<float>(piece.GetBottomPosition().y) - 0.5f, edge.z});
  GetTransform().SetParent(&pv, true);
  float e = pv.EulerAngles().y;
  float tx = Round(10 * direction.z);
  float tz = Round(-10 * direction.x);
  ismove = true;
  Sequence wobble = tween::EmptySequence();
  wobble.WithOwner(&Object());
  wobble.AppendTween(tween::Rotation(pv, {tx, e, tz}, MoveSpeed));
  wobble.AppendTween(tween::Rotation(pv, {0, 0, 0}, MoveSpeed));
  wobble.WithCompletionCallback([this] { MoveEnd(); });
}

// Both the roll and the wobble end here, so the goal is tested after a refused move too.
void PlayerMove4::MoveEnd() {
  if (Animator* anim = CharacterAnimator()) anim->SetBool("JumpStart", false);
  // The piece leaves the pivot before the pivot's rotation is reset below; otherwise the reset
  // would turn the piece back.
  GetTransform().SetParent(nullptr, true);
  if (SceneObject* character = CharBuf.Get()) character->GetTransform().SetParent(nullptr, true);
  for (const Ref<Block>& member : playerBlockList->blocks)
    if (Block* b = member.Get()) Normailze(b->GetTransform());
  Normailze(GetTransform());
  pivot->SetRotation(Quat::Identity());
  // Must come before IsGoal, which returns false at once while ismove is set.
  ismove = false;
  IsGoal();
}

// Rounding after each move keeps small tween errors from adding up: a position of 2.9998 becomes 3
// and an angle of 89.99 becomes 90.
void PlayerMove4::Normailze(Transform& target) {
  target.SetLocalPosition(RoundHalfEven(target.LocalPosition()));
  target.SetLocalEulerAngles(RoundHalfEven(target.LocalEulerAngles()));
  target.SetLocalScale(RoundHalfEven(target.LocalScale()));
}

}  // namespace qt
