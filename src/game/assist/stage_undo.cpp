#include "game/assist/stage_undo.h"

#include <cctype>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "game/board/block.h"
#include "game/board/player_block_list.h"
#include "game/flow/music.h"
#include "game/flow/transition_screen.h"
#include "game/player/error_block_control.h"
#include "game/player/player_move4.h"
#include "game/progress/count.h"

namespace qt {

std::optional<StageUndo::Pending> StageUndo::pending_;

namespace {

Vec3 DirectionOfLetter(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'F':
      return Vec3::Forward();
    case 'B':
      return Vec3::Back();
    case 'L':
      return Vec3::Left();
    default:
      return Vec3::Right();
  }
}

// What the blocks' per-frame updates do between two frames.
void SampleBlocks(Engine& engine) {
  std::vector<Block*> blocks;
  engine.FindComponents(blocks);
  for (Block* b : blocks) b->Sample();
}

// The game-time tweens as if `seconds` had passed in one frame: every roll, drop, wobble and
// fade that was running ends, with its callbacks; tweens those callbacks start wait for the
// next call, as they wait for the next frame.
void AdvanceGameTweens(Engine& engine, float seconds) {
  Time& time = engine.GetTime();
  float kept = time.gameDelta;
  time.gameDelta = seconds;
  engine.Tweens().Update();
  time.gameDelta = kept;
}

// The idle frames between two swipes: each samples the blocks and runs the union walk.
void IdleFrames(Engine& engine, PlayerMove4& p, int frames) {
  for (int i = 0; i < frames; ++i) {
    SampleBlocks(engine);
    p.Move(Vec3{});
  }
}

}  // namespace

std::string StageUndo::WithoutLastMove(const std::string& swipeLog) {
  size_t last = swipeLog.find_last_of("FBLR");
  return last == std::string::npos ? std::string() : swipeLog.substr(0, last);
}

bool StageUndo::CanUndo() const {
  const PlayerMove4* p = player.Get();
  if (!p || p->ismove || p->GoalHan || p->IsSettledGoal) return false;
  if (const TransitionScreen* fade = TransitionScreen::Instance(); fade && fade->IsFade())
    return false;
  return p->swipeLog.find_first_of("FBLR") != std::string::npos;
}

void StageUndo::Request() {
  if (!CanUndo()) return;
  Engine& engine = Object().GetEngine();
  pending_ = Pending{engine.ActiveScene().name, WithoutLastMove(player->swipeLog)};
  engine.LoadScene(engine.ActiveScene().name);
}

void StageUndo::OnCreate() {
  // Found once the scene is complete: while a scene is being built, finds may still see the
  // scene it replaces.
  if (!player)
    if (SceneObject* o = Object().GetEngine().Find("Player 1")) player = o->FindOwn<PlayerMove4>();
  // A replay is for the scene it was asked in, built again; any other load forgets it.
  if (pending_ && pending_->scene == Object().GetEngine().ActiveScene().name)
    replay_ = std::move(pending_->swipes);
  pending_.reset();
}

void StageUndo::OnFrame() {
  // The first frame of the rebuilt scene: the blocks have sampled their cells and the piece
  // has run its first union walk, as before any swipe.
  if (replay_ && player) {
    std::string swipes = std::move(*replay_);
    replay_.reset();
    Replay(swipes);
  }
  if (Button* b = button.Get()) {
    b->interactable = CanUndo();
    if (const PlayerMove4* p = player.Get(); p && p->GoalHan) b->Object().SetActive(false);
  }
}

void StageUndo::Replay(const std::string& swipes) {
  Engine& engine = Object().GetEngine();
  PlayerMove4& p = *player;
  Music* music = Music::Instance();
  if (music) music->HoldEffects(true);  // the moves were heard when they were made
  const DebugLogHold quiet;             // ... and logged
  // The stage's tutorial was read and closed before the moves; it is closed again as its
  // button closes it.
  if (SceneObject* close = engine.Find("TutorialCloseButton"))
    if (Button* b = close->FindOwn<Button>()) b->onClick.Fire();
  for (char letter : swipes) {
    IdleFrames(engine, p, 2);
    p.touchCount = 1;
    p.Move(DirectionOfLetter(letter));
    for (int step = 0; p.ismove && step < 16; ++step) {
      AdvanceGameTweens(engine, 60);
      SampleBlocks(engine);
    }
  }
  // Whatever the last swipe started (a ghost's fade) ends too.
  AdvanceGameTweens(engine, 60);
  IdleFrames(engine, p, 2);
  p.touchCount = 0;
  p.MoveBuffer = Vec3{};
  if (music) music->HoldEffects(false);
  std::vector<ErrorBlockControl*> markers;
  engine.FindComponents(markers);
  for (ErrorBlockControl* m : markers) engine.Destroy(m->Object());
  if (ParticleEmitter* sparkle = p.particle.Get()) sparkle->Stop(true);
}

}  // namespace qt
