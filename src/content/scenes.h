// The game's scene list: the title ("Title", index 0), the stage select screen ("StageSelect")
// and one scene per stage file ("Stage1" ... "Stage50").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/game_assets.h"
#include "puzzle/stage.h"

namespace qt {

class Engine;

inline constexpr int kStageCount = kWorlds * kStagesPerWorld;

struct GameContent {
  // Content loaded lazily finishes these as it is first needed, from the const content that
  // the scenes share: StageAssets and Stage below.
  mutable GameAssets assets;
  mutable std::vector<puzzle::StageResult> stages;  // index i: stage i + 1, parsed or rejected
  // Loaded lazily: stage i + 1's file while it is not read yet (else ""), and the engine that
  // the stage scenes' assets are still to be made in (null once they are).
  mutable std::vector<std::string> unreadStages;
  mutable Engine* stageAssetsEngine = nullptr;
  // Reads and parses the stage file at a path; unset, from the file system. The web build
  // reads the stage files compiled into the program.
  std::function<puzzle::StageResult(const std::string& path)> readStage;

  // The assets with what the stage scenes use made.
  const GameAssets& StageAssets() const;
  // Stage i + 1, its file read now if it was not yet.
  const puzzle::StageResult& Stage(size_t i) const;
  // Makes one piece of what is still to make (the stage scenes' assets; the stage files are
  // left until their stage is entered); false when nothing is left.
  bool MakeStep() const;
  // The maintenance panel on the title and the stage select screen (`--debug`, `?debug=1`).
  bool maintenance = false;
};

// Makes the shared assets and reads stages/01.stage ... from `stagesDir`.
std::shared_ptr<GameContent> LoadGameContent(Engine& engine, const std::string& stagesDir,
                                             int stageCount = kStageCount);
// The same as it is needed: at once only what the title and the stage select screen use; the
// stage scenes' assets with the first stage scene (or before, a piece per MakeStep), and each
// stage file when its stage is first entered. The game plays the same.
std::shared_ptr<GameContent> LoadGameContentLazily(Engine& engine, const std::string& stagesDir,
                                                   int stageCount = kStageCount);
void RegisterGameScenes(Engine& engine, std::shared_ptr<const GameContent> content);

// Prepares the progress store as a visit of the stage select screen does (the saved progress is
// read, or written fresh), then leaves the engine on that screen.
void VisitStageSelect(Engine& engine);
// Enters stage `number` as its stage button would, from the stage select screen.
void EnterStage(Engine& engine, int number);
// Opens stage `number` at once for development and tests (`play --stage N`, `?stage=N`): the
// select screen is visited for the two frames a player's visit has before any button can be
// pressed (the store adopts its buttons, then the music player starts with the menu music),
// then the stage is entered as its button would enter it, and the world's music replaces it.
void OpenStageDirectly(Engine& engine, int number);

}  // namespace qt
