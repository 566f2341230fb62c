/*
 * Drives the real game through a list of swipes and reads the outcome back from its components.
 * RunSim builds an engine whose game has the given stage in its chosen place, enters that scene
 * and feeds each letter as a drag of screen touches, stepping frames until the piece rests. Report
 * then copies the piece's state, and the clear flags come from the manager's static records. Those
 * records are shared by the whole process, so they are reset before each run.
 */
#include "app/sim_runner.h"

#include <cmath>

#include <algorithm>

#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/log.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/player/player_move4.h"
#include "game/progress/clear_ui.h"
#include "game/progress/count.h"
#include "game/progress/stage.h"
#include "game/progress/stage_and_mission_clear_manager.h"

namespace qt {
namespace {

constexpr Vec2 kScreen{1080, 1920};
constexpr float kSwipeStep = 40;  // pixels per frame, five frames in all

// Positions and axis directions come as floats, so 2.9999 has to become 3, not be cut to 2.
SimResult::Cell CellOf(Vec3 v) {
  auto r = [](float c) { return static_cast<int>(RoundHalfEven(static_cast<double>(c))); };
  return {r(v.x), r(v.y), r(v.z)};
}

// Each touch event gets a frame of its own. An F starts at (540, 960) and ends 5 * 40 = 200 pixels
// up, at (540, 1160).
void Swipe(FrameStepper& stepper, char letter) {
  Vec2 at = kScreen * 0.5f;
  stepper.Press(at);
  stepper.Step();
  for (int i = 0; i < 5; ++i) {
    at += ScreenDirection(letter) * kSwipeStep;
    stepper.MoveTo(at);
    stepper.Step();
  }
  stepper.Release(at);
  stepper.Step();
}

void Report(const PlayerMove4& move, Engine& engine, SimResult& out) {
  const Transform& t = move.GetTransform();
  out.root = CellOf(t.Position());
  out.cubes.push_back(out.root);
  if (const PlayerBlockList* piece = move.playerBlockList.Get())
    for (const Ref<Block>& b : piece->blocks)
      if (b) out.cubes.push_back(CellOf(b->GetTransform().Position()));
  out.up = CellOf(t.Up());
  out.forward = CellOf(t.Forward());
  if (const count* moves = move.Trouble_Count.Get()) out.moves = moves->nam;
  if (SceneObject* par = engine.Find("DesignMove"))
    if (const count* c = par->FindOwn<count>()) out.par = c->nam;
  out.goal = move.GoalHan;
  out.cleared = move.IsSettledGoal;
  for (GridPosition c : move.markedCells) out.markers.push_back({c.x, c.y, c.z});
}

// The game's scenes with this stage in place `number` of a 50-stage game; the other stage
// scenes are never entered.
std::shared_ptr<GameContent> OneStageGame(Engine& engine, const puzzle::Stage& stage, int number) {
  auto content = std::make_shared<GameContent>();
  content->assets = MakeGameAssets(engine);
  // `number` counts from 1 and must not be less: stage 1 fills entry 0.
  content->stages.resize(static_cast<size_t>(std::max(kStageCount, number)));
  content->stages[static_cast<size_t>(number - 1)].stage = stage;
  return content;
}

}  // namespace

Vec2 ScreenDirection(char swipe) {
  switch (swipe) {
    case 'F':
      return {0, 1};  // screen up
    case 'B':
      return {0, -1};
    case 'R':
      return {1, 0};
    // L, and also any letter that ValidSwipes would refuse.
    default:
      return {-1, 0};
  }
}

bool ValidSwipes(const std::string& swipes, std::string& message) {
  for (char c : swipes)
    if (c != 'F' && c != 'B' && c != 'L' && c != 'R') {
      message = std::string("unknown swipe '") + c + "' (use F, B, L and R)";
      return false;
    }
  return true;
}

// The returned function keeps a reference to `out`, which must outlive it. It returns an empty
// string when the value was taken; a refused value leaves `out` as it was.
CommandLine::Parse SwipesParser(std::string& out) {
  return [&out](const std::string& value) {
    std::string message;
    if (!ValidSwipes(value, message)) return std::string("takes only the swipes F, B, L and R");
    out = value;
    return std::string();
  };
}

SimResult RunSim(const puzzle::Stage& stage, const SimOptions& options) {
  SimResult out;
  LogCapture log;
  StageAndMissionClearManager::ResetClassData();
  Engine engine;
  engine.GetInput().SetScreenSize(kScreen);
  // The stage without its tutorial overlay, so that the piece is never held by it.
  puzzle::Stage played = stage;
  played.tutorial.reset();
  RegisterGameScenes(engine, OneStageGame(engine, played, options.stageNumber));
  // The progress store as after a first visit of the stage select screen, on fresh storage.
  VisitStageSelect(engine);
  StageAndMissionClearManager::CurStageSet(options.stageNumber);
  engine.LoadSceneNow("Stage" + std::to_string(options.stageNumber));

  FrameStepper stepper(engine, 1.0f / options.fps);
  stepper.Step(2);
  PlayerMove4* move = engine.Find("Player 1")->FindOwn<PlayerMove4>();
  // A roll lasts MoveSpeed and the character's drop at most 5 * MoveSpeed more.
  int settleLimit = static_cast<int>(std::ceil(8 * stage.moveSpeed * options.fps)) + 10;
  for (char letter : options.swipes) {
    // Once the goal is reached the remaining letters are dropped.
    if (move->GoalHan) break;
    Swipe(stepper, letter);
    stepper.StepUntil([&] { return !move->ismove; }, settleLimit);
    stepper.Step();
  }
  // The clear screen may come some time after the goal, so wait up to ten seconds of game time for
  // it, 600 frames at 60 per second.
  if (move->GoalHan)
    stepper.StepUntil([&] { return engine.FindComponent<ClearUI>() != nullptr; },
                      static_cast<int>(10 * options.fps));

  Report(*move, engine, out);
  out.clearScreen = engine.FindComponent<ClearUI>() != nullptr;
  const auto& records = StageAndMissionClearManager::Stages;
  auto index = static_cast<size_t>(options.stageNumber - 1);
  if (index < records.size()) {
    out.stageClear = records[index]->Stage_Clear;
    out.missionClear = records[index]->Mission_Clear;
  }
  // The last stage has no next record: with 50 records, stage 50 has index 49, and 50 < 50 fails.
  out.nextSelectOk = index + 1 < records.size() && records[index + 1]->Select_OK;
  out.frames = static_cast<long long>(engine.GetTime().framesBegun);
  out.log = log.Debug();
  out.errors = log.Errors();
  return out;
}

}  // namespace qt
