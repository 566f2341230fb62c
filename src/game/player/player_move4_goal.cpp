// The goal test after every settle: the piece's front face in its top layer must touch the goal,
// and in key stages a carried key must face a keyhole. A clear runs once per stage.
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "game/common/utility.h"
#include "game/flow/music.h"
#include "game/player/character.h"
#include "game/player/door.h"
#include "game/player/player_move4.h"
#include "game/progress/count.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
// Returns false during a roll or wobble; MoveEnd clears ismove just before calling this. The first
// start cell mixes the piece's own x, its top y and its front z: own cell (2,0,3), top 1 and front
// 4 give (2,1,4).
bool PlayerMove4::IsGoal() {
  if (ismove) return false;
  LogDebug("<PlayerMove4>ゴール判定が呼ばれましたわ");
  GoalHan = false;
  const PlayerBlockList& piece = *playerBlockList;
  GridPosition a{piece.SelfPosition().x, piece.GetTopPosition().y, piece.GetForwardPosition().z};
  // That mixed cell may be empty on an uneven piece, so the cell behind it and those on either
  // side are tried too.
  for (GridPosition start : {a, a - dir::kForward, a + dir::kLeft, a + dir::kRight}) {
    IsGoalCheck(start);
    if (GoalHan) break;
  }
  if (!GoalHan) return false;

  if (SceneObject* character = CharBuf.Get())
    character->GetTransform().SetRotation(Quat::LookRotation(Vec3::Forward()));
  // The walk has already set GoalHan, so a missing or misplaced key has to take it back.
  if (GoalSwich && !(GetKeyBlocks() && HaveKeysSide())) {
    LogDebug("<PlayerMove4>:鍵がありませんわよ～><");
    if (Door* d = door.Get()) d->Rock();
    PlaySoundEffect(8);
    GoalHan = false;
    return false;
  }
  // Latched before the jump starts, so a second settle on the goal returns true without replaying
  // the clear.
  if (!IsSettledGoal && ClearUI) {
    IsSettledGoal = true;
    if (Door* d = door.Get()) d->Play();
    PlaySoundEffect(3);
    if (SceneObject* character = CharBuf.Get()) {
      Sequence jump = tween::EmptySequence();
      jump.WithOwner(&Object());
      // The jump ends one cell above the goal and one short of it: goal (2,0,5) gives (2,1,4).
      jump.AppendTween(tween::LocalPositionJump(
          character->GetTransform(), GoalPosition + Vec3{0, 1, -1}, 1, 1, MoveSpeed * 1.5f));
      jump.WithCompletionCallback([this] { GoalReached(); });
    }
  }
  return true;
}

// Spreads left and right through touching union cubes, testing the cell ahead of each. GCheck
// keeps two neighbours from calling each other forever; where the piece's own cell holds no cube
// to mark, its marked neighbours end the recursion.
void PlayerMove4::IsGoalCheck(GridPosition vector) {
  BlockObserver& board = *blockObserver;
  Block* cube = board.GetBlock(vector, BlockType::Union);
  if (!cube && vector != playerBlockList->SelfPosition()) return;
  if (cube) {
    if (cube->GCheck) return;
    cube->GCheck = true;
  }
  GridPosition ahead = vector + dir::kForward;
  if (board.BlockTypeCheck(ahead, BlockType::Goal)) {
    GoalHan = true;
    GoalPosition = ahead.ToVector();
    LogDebug("<PlayerMove4>:ゴールしました");
    return;
  }
  IsGoalCheck(vector + dir::kLeft);
  IsGoalCheck(vector + dir::kRight);
}

bool PlayerMove4::GetKeyBlocks() const {
  bool found = false;
  for (const Ref<Block>& member : playerBlockList->blocks)
    if (Block* b = member.Get())
      found |= blockObserver->BlockTypeCheck(Utility::ToGridPosition(b->GetTransform().Position()),
                                             BlockType::Key);
  return found;
}

// One key with a keyhole directly ahead in z is enough.
bool PlayerMove4::HaveKeysSide() const {
  for (const Ref<Block>& member : playerBlockList->blocks) {
    Block* b = member.Get();
    if (!b) continue;
    GridPosition cell = Utility::ToGridPosition(b->GetTransform().Position());
    if (!blockObserver->BlockTypeCheck(cell, BlockType::Key)) continue;
    GridPosition ahead = Utility::ToGridPosition(b->GetTransform().Position() + Vec3::Forward());
    if (blockObserver->BlockTypeCheck(ahead, BlockType::keyhole)) return true;
  }
  return false;
}

void PlayerMove4::GoalReached() {
  SceneObject* character = CharBuf.Get();
  Vec3 at = character ? character->GetTransform().Position() : Vec3{};
  // KiteretuWipe reads this midpoint when it starts, so it is set before the clear object is
  // copied.
  GoalAndPlayerCharposition = (at + GoalPosition) / 2;
  if (Character* c = CharBufChar.Get())
    if (Animator* anim = c->anim.Get()) anim->SetBool("hurimuki", true);
  PlaySoundEffect(10);
  if (Door* d = door.Get()) d->Open();
  PlaySoundEffect(4);
  if (SceneObject* clear = ClearUI.Get()) Object().GetEngine().CreateCopy(*clear);

  StageAndMissionClearManager* store = SAMC.Get();
  if (!store) return;
  LogDebug("StageLength:" + std::to_string(store->StagesLength()));
  int stage = store->CurStageGet();
  store->DirectSet_StageClear(stage);
  if (stage < store->StagesLength()) store->DirectSet_SelectOK(stage + 1);
  SceneObject* parObject = Object().GetEngine().Find("DesignMove");
  count* par = parObject ? parObject->FindOwn<count>() : nullptr;
  count* moves = Trouble_Count.Get();
  // Equal counts pass: a par of 12 accepts 12 moves but not 13.
  if (par && moves && par->nam >= moves->nam) store->DirectSet_MissionClear(stage);
  store->Save();
}
}  // namespace qt
