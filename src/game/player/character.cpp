/*
 * Resets the rotation and stands the character one unit above the piece's SelfPosition; without a
 * piece its position stays unchanged.
 */
#include "game/player/character.h"

#include "engine/animator.h"
#include "game/board/player_block_list.h"

namespace qt {

void Character::Start() {
  anim = Object().FindBelow<Animator>();
  GetTransform().SetRotation(Quat::Identity());
  if (PlayerBlockList* piece = playerblocklist.Get())
    GetTransform().SetPosition(piece->SelfPosition().ToVector() + Vec3::Up());
}

}  // namespace qt
