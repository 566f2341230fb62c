// The union walk: loose union cubes touching the piece face to face join it for good.
#include <iterator>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "engine/tween.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/common/utility.h"
#include "game/player/player_move4.h"

namespace qt {

void PlayerMove4::UnionBlockCheck() {
  GridPosition p = Utility::ToGridPosition(GetTransform().Position());
  for (GridPosition d : {dir::kForward, dir::kBack, dir::kRight, dir::kLeft, dir::kUp, dir::kDown})
    UnionCheckAndSet(p + d);
}

// Depth first from `vector`, each cube's neighbours in the order left, right, down, up, back,
// forward: the order in which cubes join, and so the order of the piece's list. The path is an
// explicit stack rather than a call per cube, since a large cluster would overflow the call
// stack; each step remembers which neighbour it tries next, so the walk visits exactly as the
// recursive one did.
void PlayerMove4::UnionCheckAndSet(GridPosition vector) {
  static constexpr GridPosition kNeighbours[] = {dir::kLeft, dir::kRight, dir::kDown,
                                                 dir::kUp,   dir::kBack,  dir::kForward};
  auto enter = [this](GridPosition cell) {
    Block* cube = blockObserver->GetBlock(cell, BlockType::Union);
    if (!cube || cube->FCheck) return false;
    if (!cube->Unionon) JoinUnionCube(*cube, cell);
    cube->FCheck = true;
    unionWalk_.push_back({cell, 0});
    return true;
  };
  unionWalk_.clear();
  enter(vector);
  while (!unionWalk_.empty()) {
    UnionWalkStep& step = unionWalk_.back();
    if (step.next == static_cast<int>(std::size(kNeighbours))) {
      unionWalk_.pop_back();
      continue;
    }
    GridPosition next = step.cell + kNeighbours[step.next++];
    enter(next);  // may grow the path, so `step` is not used past here
  }
}

void PlayerMove4::JoinUnionCube(Block& cube, GridPosition cell) {
  cube.GetTransform().SetParent(&GetTransform(), true);
  cube.FallCancel = true;
  cube.Unionon = true;
  if (blockObserver->BlockTypeCheck(cell, BlockType::Ghost)) StartGhostFade(cell);
  if (ParticleEmitter* p = particle.Get()) p->Play();
  playerBlockList->AddBlock(cube);
}

void PlayerMove4::StartGhostFade(GridPosition cell) {
  // The line says the fade was asked for, whether or not the cube has anything to fade.
  LogDebug("よばれた");
  SceneObject* cube = blockObserver->BlockObject(cell, BlockType::Union);
  MeshRenderer* renderer = cube ? cube->FindOwn<MeshRenderer>() : nullptr;
  if (!renderer || !renderer->OwnMaterial()) return;
  ObjectRef owner = cube;
  MaterialPtr material = renderer->OwnMaterial();
  Sequence fade = tween::EmptySequence();
  fade.AppendTween(tween::Fade(owner, *material, 0, 1));
  fade.WithCompletionCallback([owner, material] {
    // A faint pulse from then on: hold, rise to 0.3, fall back, every 4.5 seconds.
    Sequence pulse = tween::EmptySequence();
    pulse.AppendTween(tween::Fade(owner, *material, 0, 3));
    pulse.AppendTween(tween::Fade(owner, *material, 0.3f, 0.75f));
    pulse.AppendTween(tween::Fade(owner, *material, 0, 0.75f));
    pulse.WithLoopCount(-1);
  });
}

}  // namespace qt
