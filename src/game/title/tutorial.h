// A paged tutorial overlay in a stage: pages through its strip exactly like the stage select's
// paged view, without saving a page or starting music, and holds the player piece still from
// its start until it is closed.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui/scroll_view.h"

namespace qt {

class ArrowManager;
class PlayerMove4;

class Tutorial : public ComponentOf<Tutorial, ScrollView> {
 public:
  float pageWidth = 0;
  int prevPageIndex = 0;
  int pageIndex = 0;
  float ScrollSpeed = 0.5f;
  Ref<ArrowManager> arrowmanger;
  Ref<PlayerMove4> playermove4;

  // Page indices run 0, -1, ... 1 - AllPage(); the content shows index i at x = i * pageWidth.
  int AllPage() const;
  // A zero or negative argument is a page index, a positive one a 1-based page number.
  void PageJump(int PageID, bool Hokan);
  // To the 1-based page `PageID`, animated, without sound.
  void PageJump(int PageID);
  void NextPage();
  void BacktPage();
  void Scroll(Vec2 vec);
  void ArrowActive();
  void ScrollRock() { horizontal = false; }
  void ScrollUnRock() { horizontal = true; }
  // Gives the piece back and hides the arrows; scene data hides the overlay.
  void Close();

  void OnDragEnd(const UiPointer& data) override;

 protected:
  void OnCreate() override;
  void Start() override;
  void OnFrame() override;

 private:
  Vec2 ContentPosition() const;
  void SetArrows(bool right, bool left);
};

}  // namespace qt
