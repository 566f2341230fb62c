#include "game/assist/stage_hint.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/assist/hint_tally.h"
#include "game/board/block.h"
#include "game/board/player_block_list.h"
#include "game/common/utility.h"
#include "game/player/player_move4.h"
#include "game/progress/count.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

using Clock = std::chrono::steady_clock;

Vec3 ArrowDirection(puzzle::Swipe swipe) {
  switch (swipe) {
    case puzzle::Swipe::F:
      return Vec3::Forward();
    case puzzle::Swipe::B:
      return Vec3::Back();
    case puzzle::Swipe::L:
      return Vec3::Left();
    case puzzle::Swipe::R:
      return Vec3::Right();
  }
  return Vec3::Forward();
}

// The swipes as the model takes them: refused ones are swipes too.
std::string Letters(const std::string& swipeLog) {
  std::string letters = swipeLog;
  for (char& c : letters) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return letters;
}

}  // namespace

void StageHint::OnCreate() {
  // Found once the scene is complete: while a scene is being built, finds may still see the
  // scene it replaces.
  if (!player)
    if (SceneObject* o = Object().GetEngine().Find("Player 1")) player = o->FindOwn<PlayerMove4>();
}

bool StageHint::CanAsk() const {
  const PlayerMove4* p = player.Get();
  return p && stage && !search_ && !p->ismove && !p->GoalHan && !p->IsSettledGoal;
}

bool StageHint::BoardAgrees(const puzzle::Piece& piece) const {
  const PlayerMove4& p = *player;
  GridPosition root = Utility::ToGridPosition(p.GetTransform().Position());
  if (root.x != piece.root.x || root.y != piece.root.y || root.z != piece.root.z) return false;
  const PlayerBlockList* list = p.playerBlockList.Get();
  size_t joined = list ? list->blocks.size() : 0;
  if (joined != piece.cubes.size()) return false;
  for (size_t i = 0; i < joined; ++i) {
    const Block* b = list->blocks[i].Get();
    if (!b) return false;
    GridPosition c = Utility::ToGridPosition(b->GetTransform().Position());
    const puzzle::Cell& m = piece.cubes[i].cell;
    if (c.x != m.x || c.y != m.y || c.z != m.z) return false;
  }
  return true;
}

void StageHint::MakeModel() {
  puzzle::ModelOptions options;
  int fps = Object().GetEngine().GetTime().targetFramesPerSecond;
  if (fps > 0) options.fps = fps;
  model_ = std::make_shared<puzzle::Model>(*stage, options);
}

void StageHint::Request() {
  if (!CanAsk()) return;
  if (!model_) MakeModel();
  const PlayerMove4& p = *player;
  HintTally::Add(StageAndMissionClearManager::CurStageGet());
  std::optional<puzzle::ReplayedPiece> at = puzzle::ReplaySwipes(*model_, Letters(p.swipeLog));
  if (!at || at->cleared || !BoardAgrees(at->piece)) {
    // The board is the truth; a model that sees another board must not give advice.
    LogError("hint: the rules model does not see the board as it stands; no hint given");
    Say(kTooLarge, false);
    return;
  }
  searchedLog_ = p.swipeLog;
  movesAtSearch_ = p.Trouble_Count ? p.Trouble_Count->nam : at->moves;
  search_ = std::make_shared<puzzle::StepwiseSearch>(*model_, at->piece,
                                                     puzzle::StepwiseOptions{maxStates});
  searchFrame_ = Object().GetEngine().GetTime().framesBegun;
}

void StageHint::OnFrame() {
  float dt = Object().GetEngine().GetTime().realDelta;
  if (arrowLeft_ > 0 && (arrowLeft_ -= dt) <= 0)
    if (SceneObject* a = arrow.Get()) a->SetActive(false);
  if (messageLeft_ > 0 && (messageLeft_ -= dt) <= 0) {
    if (SceneObject* card = MessageObject()) card->SetActive(false);
    if (SceneObject* r = retryPointer.Get()) r->SetActive(false);
  }
  // The stage's first frame makes the model, so that a tap does not; it is made once a stage.
  if (!model_ && stage && player) MakeModel();
  if (search_) {
    const PlayerMove4* p = player.Get();
    if (!p || p->swipeLog != searchedLog_ || p->GoalHan) {
      search_.reset();  // the player moved on: the answer would be for another board
    } else if (searchFrame_ == Object().GetEngine().GetTime().framesBegun) {
      // The tap's own frame replayed the swipes and set the search up; its slices start with
      // the next frame, so that no frame does both.
    } else if (search_->Status() != puzzle::SearchStatus::Running) {
      // The answer (its log line, the arrow, the words) has a frame of its own as well: after
      // the last slice, which may have used its whole share, it would take that frame past it.
      Answer();
    } else {
      Clock::time_point begin = Clock::now();
      auto budget = std::chrono::duration<double, std::milli>(sliceMilliseconds);
      search_->Run(INT64_MAX, [&] { return Clock::now() - begin >= budget; });
      longestSliceMs_ = std::max(
          longestSliceMs_, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
  }
  if (Button* b = button.Get()) {
    b->interactable = CanAsk();
    // Nothing to ask once the goal is reached: the clear screen has the stage.
    if (const PlayerMove4* p = player.Get(); p && p->GoalHan) b->Object().SetActive(false);
  }
}

void StageHint::Answer() {
  std::shared_ptr<puzzle::StepwiseSearch> done = std::move(search_);
  switch (done->Status()) {
    case puzzle::SearchStatus::Solvable: {
      char letter = puzzle::LetterOf(done->FirstSwipe());
      lastHint_ = letter;
      LogDebug(std::string("hint: ") + letter);
      ShowArrow(done->FirstSwipe());
      if (stage && movesAtSearch_ + done->Moves() > stage->par) Say(kOverPar, false);
      break;
    }
    case puzzle::SearchStatus::Unsolvable:
      Say(kNoWay, true);
      break;
    case puzzle::SearchStatus::Undecided:
    case puzzle::SearchStatus::Running:
      Say(kTooLarge, false);
      break;
  }
}

void StageHint::ShowArrow(puzzle::Swipe swipe) {
  SceneObject* a = arrow.Get();
  const PlayerMove4* p = player.Get();
  if (!a || !p) return;
  // Above the middle of the piece's top, a little towards the swipe.
  Vec3 lo = p->GetTransform().Position(), hi = lo;
  if (const PlayerBlockList* list = p->playerBlockList.Get())
    for (const Ref<Block>& b : list->blocks)
      if (b) {
        Vec3 c = b->GetTransform().Position();
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
      }
  Vec3 d = ArrowDirection(swipe);
  Vec3 centre = (lo + hi) * 0.5f;
  Vec3 reach{(hi.x - lo.x) * 0.5f + 0.9f, 0, (hi.z - lo.z) * 0.5f + 0.9f};
  a->GetTransform().SetPosition({centre.x + d.x * reach.x, hi.y + 0.2f, centre.z + d.z * reach.z});
  a->GetTransform().SetRotation(Quat::LookRotation(d, Vec3::Up()));
  a->SetActive(true);
  arrowLeft_ = arrowSeconds;
}

SceneObject* StageHint::MessageObject() const {
  if (SceneObject* card = messageCard.Get()) return card;
  return message ? &message->Object() : nullptr;
}

void StageHint::Say(const std::string& words, bool pointAtRetry) {
  if (Text* m = message.Get()) m->text = words;
  if (SceneObject* card = MessageObject()) card->SetActive(true);
  messageLeft_ = messageSeconds;
  SceneObject* r = retryPointer.Get();
  if (!r) return;
  SceneObject* retry = nullptr;
  if (pointAtRetry) {
    Engine& engine = Object().GetEngine();
    retry = engine.Find("RetryStageButton");
    if (!retry) retry = engine.Find("MenuButton");
  }
  if (retry) {
    r->GetTransform().SetParent(&retry->GetTransform(), false);
    if (UiRect* rect = r->FindOwn<UiRect>()) {
      rect->anchorMin = rect->anchorMax = {0.5f, 0};
      rect->anchoredPosition = {0, -60};
    }
  }
  r->SetActive(retry != nullptr);
}

}  // namespace qt
