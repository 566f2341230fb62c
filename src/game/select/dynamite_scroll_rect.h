// The stage select's paged strip: a scroll view whose content is a row of equal pages (the
// direct children of the content, laid out by a grid layout). A drag moves the strip freely;
// when it ends, the strip is carried onto a whole page, a quick flick turning one page. The
// page reached is kept under "CurPage", so that the screen reopens where the player left it.
//
// Page indices are 0 for the first page and negative after it: the content shows page i when
// its anchored x is i * pageWidth.
#pragma once

#include "engine/handle.h"
#include "engine/tween.h"
#include "engine/ui/scroll_view.h"

namespace qt {

class ArrowManager;

class DynamiteScrollRect : public ComponentOf<DynamiteScrollRect, ScrollView> {
 public:
  float pageWidth = 0;       // grid cell width plus horizontal spacing, taken at creation
  int prevPageIndex = 0;     // where the last drag ended
  int pageIndex = 0;         // the page shown, or being scrolled to
  int curpage = 0;           // -pageIndex, as of the last load or completed scroll
  float ScrollSpeed = 0.5f;  // seconds per page scroll
  Ref<ArrowManager> arrowmanger;

  int AllPage() const;
  int CurPage() const { return curpage; }
  // A zero or negative PageID is a page index, a positive one a 1-based page number. Leaves
  // pageIndex alone: the callers set it first.
  void PageJump(int PageID, bool Hokan);
  // Scrolls to 1-based page PageID, without sound.
  void PageJump(int PageID);
  void NextPage();
  void BacktPage();
  void Scroll(Vec2 vec);
  void ArrowActive();
  void ScrollRock() { horizontal = false; }
  void ScrollUnRock() { horizontal = true; }
  void Save();
  bool Load();
  // A page scroll is animating.
  bool IsScrolling() const { return scroll_.IsRunning(); }

  void OnDragEnd(const UiPointer& data) override;

 protected:
  void OnCreate() override;
  void Start() override;
  void OnFrame() override;

 private:
  Sequence scroll_;
};

}  // namespace qt
