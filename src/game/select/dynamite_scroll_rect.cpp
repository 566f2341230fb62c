#include "game/select/dynamite_scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/music.h"
#include "game/progress/array_prefs.h"
#include "game/select/arrow_manager.h"

namespace qt {
namespace {

constexpr int kPageTurnSound = 11;
constexpr int kMenuMusic = 0;
// The last pointer movement (screen pixels) that turns a page by itself.
constexpr float kFlickPixels = 5;

void SetActive(const ObjectRef& o, bool active) {
  if (SceneObject* object = o.Get()) object->SetActive(active);
}

}  // namespace

int DynamiteScrollRect::AllPage() const {
  const UiRect* c = content.Get();
  return c ? static_cast<int>(c->Object().Children().size()) : 0;
}

void DynamiteScrollRect::OnCreate() {
  ScrollView::OnCreate();
  arrowmanger = Object().FindOwn<ArrowManager>();
  if (const UiRect* c = content.Get())
    if (const GridLayout* grid = c->Object().FindOwn<GridLayout>())
      pageWidth = grid->cellSize.x + grid->spacing.x;
}

void DynamiteScrollRect::Start() {
  ScrollView::Start();
  Load();
  if (Music* music = Music::Instance()) music->Play_BGM(kMenuMusic);
  ArrowActive();
}

void DynamiteScrollRect::OnFrame() {
  UiRect* c = content.Get();
  if (!c) return;
  // Whatever the drag, inertia or elasticity did, the strip stays within its pages.
  const float last = pageWidth * static_cast<float>(1 - AllPage());
  if (c->anchoredPosition.x < last) c->anchoredPosition.x = last;
  if (c->anchoredPosition.x > 0) c->anchoredPosition.x = 0;
}

void DynamiteScrollRect::OnDragEnd(const UiPointer& data) {
  ScrollView::OnDragEnd(data);
  // Off while a page scroll runs or while locked.
  if (!horizontal) return;
  UiRect* c = content.Get();
  if (!c || pageWidth == 0) return;
  StopInertia();
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  int p = static_cast<int>(std::nearbyint(c->anchoredPosition.x / pageWidth));
  pageIndex = p;
  // A drag that already reached another page gets no extra flick step.
  if (p == prevPageIndex && std::fabs(data.delta.x) >= kFlickPixels) {
    p += data.delta.x < 0 ? -1 : 1;
    pageIndex = p;
  }
  p = std::max(std::min(p, 0), 1 - AllPage());
  pageIndex = p;
  PageJump(p, true);
  prevPageIndex = pageIndex;
}

void DynamiteScrollRect::PageJump(int PageID, bool Hokan) {
  UiRect* c = content.Get();
  if (!c) return;
  const float x = static_cast<float>(PageID <= 0 ? PageID : 1 - PageID) * pageWidth;
  const Vec2 target{x, c->anchoredPosition.y};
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
  pageIndex = 1 - PageID;
  Scroll({static_cast<float>(1 - PageID) * pageWidth, c->anchoredPosition.y});
}

void DynamiteScrollRect::NextPage() {
  UiRect* c = content.Get();
  if (!c) return;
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
  SetActive(arrows->Right, pageIndex != 1 - AllPage());
  SetActive(arrows->Left, pageIndex != 0);
}

void DynamiteScrollRect::Save() {
  ArrayPrefs::SetLong(Object().GetEngine().Prefs(), "CurPage", static_cast<int64_t>(pageIndex));
}

bool DynamiteScrollRect::Load() {
  pageIndex = static_cast<int32_t>(ArrayPrefs::GetLong(Object().GetEngine().Prefs(), "CurPage"));
  PageJump(pageIndex, false);
  curpage = -pageIndex;
  return true;
}

}  // namespace qt
