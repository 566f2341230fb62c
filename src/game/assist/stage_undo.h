// Undo: back to where the piece rested before the last counted move. The stage scene is built
// again and the swipes before that move (refused ones included) are replayed on the real
// components in the new scene's first frame, their tweens run to their ends at once, so every
// component is as those swipes leave it: the counter one lower, cubes that joined in the undone
// move loose again, no markers. The board's components stay the only truth.
#pragma once

#include <optional>
#include <string>

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Button;
class PlayerMove4;

class StageUndo : public ComponentOf<StageUndo> {
 public:
  Ref<PlayerMove4> player;  // the piece "Player 1" when not set
  Ref<Button> button;       // interactable while there is a move to undo

  // True when the piece stands idle before the goal after at least one counted move.
  bool CanUndo() const;
  void Request();

  // The swipes that remain when the last counted one and the refusals after it are taken back.
  static std::string WithoutLastMove(const std::string& swipeLog);
  // Forgets a replay that was asked for and not yet run (tests and tools).
  static void Reset() { pending_.reset(); }

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  struct Pending {
    std::string scene;
    std::string swipes;
  };
  void Replay(const std::string& swipes);

  std::optional<std::string> replay_;  // taken from pending_ when this scene was built
  static std::optional<Pending> pending_;
};

}  // namespace qt
