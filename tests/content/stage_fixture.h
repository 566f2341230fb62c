// A stage scene built from an inline stage file exactly as the game builds it, stepped with fixed
// frames and a scripted pointer. Shared by the board, piece and soak tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/game_assets.h"
#include "content/stage_scene.h"
#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/log.h"
#include "game/board/block_observer.h"
#include "game/board/player_block_list.h"
#include "game/common/utility.h"
#include "game/player/player_move4.h"
#include "game/progress/count.h"
#include "puzzle/stage.h"

namespace qt::testing_stage {

inline constexpr Vec2 kScreen{1080, 1920};

// One stage world: its own engine, assets and log. Tests may make several in turn.
class StageWorld {
 public:
  LogCapture log;
  Engine engine;
  FrameStepper stepper{engine};
  GameAssets assets = MakeGameAssets(engine);
  puzzle::Stage stage;

  // Parses `toml` and loads its stage scene, with `extra` adding objects after the stage's own;
  // no frame has run yet.
  [[nodiscard]] bool Load(std::string_view toml, std::function<void(Engine&)> extra = {}) {
    puzzle::StageResult parsed = puzzle::ParseStage(toml, "inline.stage");
    if (!parsed) {
      ADD_FAILURE() << parsed.error;
      return false;
    }
    stage = *parsed.stage;
    engine.GetInput().SetScreenSize(kScreen);
    engine.RegisterScene("Stage1", [this, extra](Engine& e) {
      BuildStageScene(e, stage, assets);
      if (extra) extra(e);
    });
    engine.LoadSceneNow("Stage1");
    return engine.Find("Player 1") != nullptr;
  }

  PlayerMove4& Move() { return *engine.Find("Player 1")->FindOwn<PlayerMove4>(); }
  PlayerBlockList& Piece() { return *Move().playerBlockList; }
  BlockObserver& Board() { return *Move().blockObserver; }
  Transform& Root() { return Move().GetTransform(); }
  Transform& Character() { return Move().CharBuf->GetTransform(); }
  Transform& Pivot() { return *Move().pivot; }
  int Moves() { return Move().Trouble_Count->nam; }

  // The root cube's cell, then every joined cube's, in joining order.
  std::vector<GridPosition> Cells() {
    std::vector<GridPosition> out{Utility::ToGridPosition(Root().Position())};
    for (const Ref<Block>& b : Piece().blocks)
      out.push_back(Utility::ToGridPosition(b->GetTransform().Position()));
    return out;
  }

  // One swipe as a finger makes it: a press, five frames of 40-pixel moves, a release.
  void Swipe(char letter, Vec2 from = kScreen * 0.5f) {
    Vec2 step = letter == 'F'   ? Vec2{0, 40}
                : letter == 'B' ? Vec2{0, -40}
                : letter == 'R' ? Vec2{40, 0}
                                : Vec2{-40, 0};
    stepper.Press(from);
    stepper.Step();
    for (int i = 0; i < 5; ++i) {
      from += step;
      stepper.MoveTo(from);
      stepper.Step();
    }
    stepper.Release(from);
    stepper.Step();
  }

  // Steps until no roll or wobble runs; fails the test when one never ends.
  void Settle(int maxFrames = 2000) {
    EXPECT_TRUE(stepper.StepUntil([&] { return !Move().ismove; }, maxFrames));
  }

  // Starts a move at once, outside any frame, as a buffered swipe would in the controller's
  // update: the pivot can then be read before any tween has advanced.
  void StartMove(Vec3 direction) {
    Move().touchCount = 1;
    Move().Move(direction);
  }

  int CountLines(std::string_view line) const {
    int n = 0;
    for (const std::string& l : log.Debug()) n += l == line;
    return n;
  }
};

// Stage text with the given layers; each entry is {y, map}.
struct Layer {
  int y;
  std::string map;
};
inline std::string StageText(const std::vector<Layer>& layers, double moveSpeed = 0.5,
                             int par = 3) {
  std::string text =
      "par = " + std::to_string(par) + "\nmove_speed = " + std::to_string(moveSpeed) + "\n";
  for (const Layer& l : layers)
    text += "[[layer]]\ny = " + std::to_string(l.y) + "\nmap = \"\"\"\n" + l.map + "\"\"\"\n";
  return text;
}

}  // namespace qt::testing_stage
