// The union walk: loose union cubes touching the piece face to face join it for good.
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/mesh_renderer.h"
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

void PlayerMove4::UnionCheckAndSet(GridPosition vector) {
  Block* cube = blockObserver->GetBlock(vector, BlockType::Union);
  if (!cube || cube->FCheck) return;
  if (!cube->Unionon) {
    cube->GetTransform().SetParent(&GetTransform(), true);
    cube->FallCancel = true;
    cube->Unionon = true;
    if (blockObserver->BlockTypeCheck(vector, BlockType::Ghost)) StartGhostFade(vector);
    if (ParticleEmitter* p = particle.Get()) p->Play();
    playerBlockList->AddBlock(*cube);
  }
  cube->FCheck = true;
  for (GridPosition d : {dir::kLeft, dir::kRight, dir::kDown, dir::kUp, dir::kBack, dir::kForward})
    UnionCheckAndSet(vector + d);
}

void PlayerMove4::StartGhostFade(GridPosition cell) {
  SceneObject* cube = blockObserver->BlockObject(cell, BlockType::Union);
  MeshRenderer* renderer = cube ? cube->FindOwn<MeshRenderer>() : nullptr;
  if (!renderer || !renderer->OwnMaterial()) return;
  ObjectRef owner = cube;
  MaterialPtr material = renderer->OwnMaterial();
  Sequence fade = tween::NewSequence();
  fade.Append(tween::AlphaTo(owner, *material, 0, 1));
  LogDebug("よばれた");
  fade.OnComplete([owner, material] {
    // A faint pulse from then on: hold, rise to 0.3, fall back, every 4.5 seconds.
    Sequence pulse = tween::NewSequence();
    pulse.Append(tween::AlphaTo(owner, *material, 0, 3));
    pulse.Append(tween::AlphaTo(owner, *material, 0.3f, 0.75f));
    pulse.Append(tween::AlphaTo(owner, *material, 0, 0.75f));
    pulse.SetLoops(-1);
  });
}

}  // namespace qt
