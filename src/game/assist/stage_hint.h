// The hint: pressed, it brings the rules model to where the player stands (the stage's file and
// every swipe made so far, refused ones included), searches a shortest way to the goal from
// there a few milliseconds per frame, and shows the way's first swipe as an arrow on the board.
// A dead end, a way that no longer fits the par and a search too large to finish are said in
// words. A hint changes no counter and no saved key; the hints used are counted per stage in
// memory (HintTally).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/handle.h"
#include "engine/object.h"
#include "puzzle/model.h"
#include "puzzle/stage.h"
#include "puzzle/stepwise_search.h"

namespace qt {

class Button;
class PlayerMove4;
class Text;

class StageHint : public ComponentOf<StageHint> {
 public:
  static constexpr const char* kNoWay = "No way to the goal from here";
  static constexpr const char* kOverPar = "The goal is still reachable, but not within par";
  static constexpr const char* kTooLarge = "Too many ways to tell from here";

  std::shared_ptr<const puzzle::Stage> stage;
  Ref<PlayerMove4> player;  // the piece "Player 1" when not set
  Ref<Button> button;       // the hint button, interactable while a hint can be asked
  ObjectRef arrow;          // a world object pointing forward in its own frame; shown for a hint
  Ref<Text> message;        // the words for the answers without an arrow
  ObjectRef messageCard;    // shown with the words (the words' own object when empty)
  // Shown with the dead end, moved next to the stage's retry button ("RetryStageButton", or
  // the "MenuButton" that leads to it) when there is one.
  ObjectRef retryPointer;
  // The search's share of a frame. A frame on a phone should do at most 8 ms of work; the
  // scene's own update and draw calls take 1 to 3 ms of it, and a slice as long as the rest
  // leaves nothing for a pause of the page's thread in the middle of it.
  float sliceMilliseconds = 2;
  int64_t maxStates = 1'000'000;
  float arrowSeconds = 2;
  float messageSeconds = 4;

  // Starts a hint when the piece stands idle before the goal and none is being searched.
  void Request();
  bool Searching() const { return search_ != nullptr; }
  // The last hinted direction ('F', 'B', 'L', 'R') in this scene, if any.
  std::optional<char> LastHint() const { return lastHint_; }
  // Milliseconds of search in the longest frame so far (for the benchmark's figures).
  double LongestSliceMs() const { return longestSliceMs_; }

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  bool CanAsk() const;
  void MakeModel();
  // The piece's cells as the board shows them agree with the model's piece.
  bool BoardAgrees(const puzzle::Piece& piece) const;
  void Answer();
  void ShowArrow(puzzle::Swipe swipe);
  void Say(const std::string& words, bool pointAtRetry);
  SceneObject* MessageObject() const;

  std::shared_ptr<puzzle::Model> model_;  // shared, not copied: components are copyable
  std::shared_ptr<puzzle::StepwiseSearch> search_;
  std::string searchedLog_;   // the swipes the running search started after
  uint64_t searchFrame_ = 0;  // the frame that started it
  int movesAtSearch_ = 0;
  std::optional<char> lastHint_;
  float arrowLeft_ = 0, messageLeft_ = 0;
  double longestSliceMs_ = 0;
};

}  // namespace qt
