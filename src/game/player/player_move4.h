// The player controller: wires the piece to the stage, turns swipes into board directions,
// checks and performs rolls, walks union cubes into the piece, and runs the goal test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/common/grid.h"

namespace qt {

class Animator;
class BillBoardObsever;
class Block;
class Character;
class Door;
class ParticleEmitter;
class StageAndMissionClearManager;
class count;

class PlayerMove4 : public ComponentOf<PlayerMove4> {
 public:
  static constexpr int kRefusalBuzzMilliseconds = 40;

  float MoveSpeed = 0.5f;
  Ref<Transform> pivot;
  Ref<BlockObserver> blockObserver;
  Ref<PlayerBlockList> playerBlockList;
  ObjectRef errorBlockPrefab;
  ObjectRef characterPrefab;
  ObjectRef CharBuf;
  Ref<Door> door;
  ObjectRef GoalPrefab;
  Ref<BillBoardObsever> billBoardObsever;
  Ref<ParticleEmitter> particle;
  ObjectRef ClearUI;
  bool IsSettledGoal = false;
  Vec3 touchStartPos;
  Vec3 touchEndPos;
  Vec3 BacktouchPos;
  int touchCount = 0;
  Ref<StageAndMissionClearManager> SAMC;
  Ref<count> Trouble_Count;
  bool ismove = false;
  bool RockMega = false;
  bool GoalHan = false;
  Vec3 GoalPosition;
  Vec3 GoalAndPlayerCharposition;
  Ref<Character> CharBufChar;
  bool GoalSwich = false;
  Vec3 MoveBuffer;

  // Every unsupported cell that got a refusal marker, in order (read by the tools).
  std::vector<GridPosition> markedCells;
  // Every swipe carried out, in order: F, B, L or R for a counted move, the same letter in
  // lower case for a refused one (read by the hint and the undo).
  std::string swipeLog;
  static char SwipeLetter(Vec3 direction, bool counted);

  void Flick();
  // A release within the input's tap slop of the press is a tap and gives no direction.
  Vec3 GetDirection() const;
  bool IsMove() const { return ismove; }
  void PlayerRock(bool F) { RockMega = F; }
  BlockObserver* BlockObserver_() const { return blockObserver.Get(); }

  void Move(Vec3 direction);
  Vec3 SexyDynamiteMoveVector3(Vec3 direction) const;
  void MoveEnd();
  static void Normailze(Transform& target);

  bool MoveCheck(Vec3 direction);
  bool IsGoal();

  void OnDebugDraw(DebugDraw& draw) override;

 protected:
  void OnCreate() override;
  void OnFrame() override { Flick(); }

 private:
  // The board direction of an arrow or WASD key pressed this frame, by its screen direction
  // (up is forward, right is right), or (0, 0, 0).
  Vec3 KeyDirection() const;

  bool forwardMoveCheck();
  bool backMoveCheck();
  bool rightMoveCheck();
  bool leftMoveCheck();
  bool SideMoveCheck(PlayerBlockList::Side side);
  void MarkUnsupported(GridPosition cell);

  void AcceptedRoll(Vec3 direction);
  void LandingStep();
  void Wobble(Vec3 direction);
  Animator* CharacterAnimator() const;

  void IsGoalCheck(GridPosition vector);
  bool GetKeyBlocks() const;
  bool HaveKeysSide() const;
  // The clear, once the character's jump in front of the goal has landed.
  void GoalReached();

  void UnionBlockCheck();
  void UnionCheckAndSet(GridPosition vector);
  void JoinUnionCube(Block& cube, GridPosition cell);
  void StartGhostFade(GridPosition cell);

  // The union walk's path: each cube on it and the next of its neighbours to try. Kept between
  // walks so that a walk after every settle allocates nothing once the piece has grown.
  struct UnionWalkStep {
    GridPosition cell;
    int next = 0;
  };
  std::vector<UnionWalkStep> unionWalk_;
  // Where the character's jump of the roll under way comes down: one roll runs at a time, so a
  // field holds it and the roll's completion callback captures only `this`, which needs no
  // heap.
  GridPosition jumpPosition_;
};

}  // namespace qt
