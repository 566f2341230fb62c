/*
 * The player found on opening is kept in playermove4, so that No can unlock it again; each answer
 * sets one flag and clears the other.
 */
#include "game/flow/yes_no_button.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "game/flow/music.h"
#include "game/player/player_move4.h"

namespace qt {
namespace {

void PlaySound(int id) {
  if (Music* music = Music::Instance()) music->SEsound(id);
}

}  // namespace

void YesNoButton::Active() {
  if (SceneObject* player = Object().GetEngine().Find("Player 1"))
    playermove4 = player->FindOwn<PlayerMove4>();
  if (PlayerMove4* move = playermove4.Get()) move->PlayerRock(true);
  PlaySound(5);
}

void YesNoButton::YesOnClick() {
  // The lock set by Active stays on here, so swipes remain blocked.
  IsYes = true;
  IsNo = false;
  LogDebug("YES");
}

void YesNoButton::NoOnClick() {
  IsYes = false;
  IsNo = true;
  if (PlayerMove4* move = playermove4.Get()) move->PlayerRock(false);
  PlaySound(7);
  LogDebug("NO");
}

}  // namespace qt
