/*
 * Turns drags, page steps and the saved page into a position of the strip. Each path settles
 * pageIndex first; the animated ones then go through Scroll, which turns horizontal dragging off
 * and hides the arrows until its completion callback updates them, sets curpage and saves. Start
 * places the saved page without animation.
 */
#include "game/select/dynamite_scroll_rect.h"

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/music.h"
#include "game/progress/array_prefs.h"
#include "game/select/arrow_manager.h"
#include "game/select/page_strip.h"

namespace qt {
namespace {

constexpr int kPageTurnSound = 11;
constexpr int kMenuMusic = 0;

void SetActive(const ObjectRef& o, bool active) {
  if (SceneObject* object = o.Get()) object->SetActive(active);
}

}  // namespace

int DynamiteScrollRect::AllPage() const { return page_strip::PageCount(content.Get()); }

void DynamiteScrollRect::OnCreate() {
  ScrollView::OnCreate();
  arrowmanger = Object().FindOwn<ArrowManager>();
  // Needed before Start, where Load multiplies the saved index by it.
  pageWidth = page_strip::PageWidth(content.Get());
}

void DynamiteScrollRect::Start() {
  ScrollView::Start();
  Load();
  if (Music* music = Music::Instance()) music->Play_BGM(kMenuMusic);
  // After Load, because the arrows to show follow from pageIndex.
  ArrowActive();
}

void DynamiteScrollRect::OnFrame() {
  UiRect* c = content.Get();
  if (!c) return;
  // Whatever the drag, inertia or elasticity did, the strip stays within its pages.
  c->anchoredPosition.x = page_strip::ClampX(c->anchoredPosition.x, pageWidth, AllPage());
}

void DynamiteScrollRect::OnDragEnd(const UiPointer& data) {
  ScrollView::OnDragEnd(data);
  // Off while a page scroll runs or while locked.
  if (!horizontal) return;
  UiRect* c = content.Get();
  // PageAfterDrag divides by the page width, which is 0 without a grid layout.
  if (!c || pageWidth == 0) return;
  StopInertia();
  pageIndex = page_strip::PageAfterDrag(c->anchoredPosition.x, data.delta.x, pageWidth,
                                        prevPageIndex, AllPage());
  PageJump(pageIndex, true);
  // Set after the jump: PageJump compares the two indices and plays the page turn sound only if
  // they differ.
  prevPageIndex = pageIndex;
}

void DynamiteScrollRect::PageJump(int PageID, bool Hokan) {
  UiRect* c = content.Get();
  if (!c) return;
  const Vec2 target{page_strip::PageX(PageID, pageWidth), c->anchoredPosition.y};
  if (Hokan) {
    if (prevPageIndex != pageIndex)
      if (Music* music = Music::Instance()) music->SEsound(kPageTurnSound);
    Scroll(target);
  } else {
    c->anchoredPosition = target;
  }
}

void DynamiteScrollRect::PageJump(int PageID) {
  UiRect* c = content.Get();
  if (!c) return;
  // A 1-based number becomes an index: page 3 gives -2, so the content goes to x = -2 * pageWidth.
  pageIndex = 1 - PageID;
  Scroll({static_cast<float>(pageIndex) * pageWidth, c->anchoredPosition.y});
}

void DynamiteScrollRect::NextPage() {
  UiRect* c = content.Get();
  if (!c) return;
  // Later pages have lower indices: from page 0 this scrolls to -pageWidth.
  pageIndex -= 1;
  if (Music* music = Music::Instance()) music->SEsound(kPageTurnSound);
  Scroll({static_cast<float>(pageIndex) * pageWidth, c->anchoredPosition.y});
}

void DynamiteScrollRect::BacktPage() {
  UiRect* c = content.Get();
  if (!c) return;
  pageIndex += 1;
  if (Music* music = Music::Instance()) music->SEsound(kPageTurnSound);
  Scroll({static_cast<float>(pageIndex) * pageWidth, c->anchoredPosition.y});
}

void DynamiteScrollRect::Scroll(Vec2 vec) {
  UiRect* c = content.Get();
  if (!c) return;
  if (ArrowManager* arrows = arrowmanger.Get()) {
    SetActive(arrows->Right, false);
    SetActive(arrows->Left, false);
  }
  scroll_ = tween::EmptySequence();
  scroll_.AppendTween(tween::AnchoredPosition(&c->Object(), *c, vec, ScrollSpeed));
  // OnDragEnd returns early while this is false, so the end of a drag cannot start a second scroll
  // over this one.
  horizontal = false;
  // The callback reaches into this component: it must not outlive it.
  scroll_.WithOwner(&Object());
  scroll_.WithCompletionCallback([this] {
    horizontal = true;
    curpage = -pageIndex;
    ArrowActive();
    Save();
    LogDebug("<DynamiteScrollRect>:「スクロール終了ですわ!」:" + std::to_string(pageIndex));
  });
}

void DynamiteScrollRect::ArrowActive() {
  ArrowManager* arrows = arrowmanger.Get();
  if (!arrows) return;
  // With three pages the last index is -2, where the right arrow is hidden; a single page shows
  // neither arrow.
  SetActive(arrows->Right, pageIndex != 1 - AllPage());
  SetActive(arrows->Left, pageIndex != 0);
}

void DynamiteScrollRect::Save() {
  ArrayPrefs::SetLong(Object().GetEngine().Prefs(), "CurPage", static_cast<int64_t>(pageIndex));
}

bool DynamiteScrollRect::Load() {
  pageIndex = static_cast<int32_t>(ArrayPrefs::GetLong(Object().GetEngine().Prefs(), "CurPage"));
  PageJump(pageIndex, false);
  // Set here because an unanimated jump never reaches Scroll's callback.
  curpage = -pageIndex;
  return true;
}

}  // namespace qt
