// The small character that rides on the piece.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Animator;
class BlockObserver;
class PlayerBlockList;
class PlayerMove4;

class Character : public ComponentOf<Character> {
 public:
  Ref<Animator> anim;
  Ref<PlayerMove4> playermove;
  Ref<BlockObserver> blockObserver;
  Ref<PlayerBlockList> playerblocklist;

 protected:
  void Start() override;
};

}  // namespace qt
