/*
 * Moves a strip of pages by drag, arrow or page number. The page calls set pageIndex and hand a
 * target position to Scroll, which hides the arrows, clears horizontal and tweens the strip; its
 * completion callback sets horizontal again and shows the arrows that fit the new page. OnFrame
 * clamps the strip in every frame, also while a tween moves it.
 */
#include "game/title/tutorial.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "game/flow/music.h"
#include "game/player/player_move4.h"
#include "game/select/arrow_manager.h"
#include "game/select/page_strip.h"

namespace qt {
namespace {

void PlaySound(int id) {
  if (Music* music = Music::Instance()) music->SEsound(id);
}

}  // namespace

void Tutorial::OnCreate() {
  ScrollView::OnCreate();
  arrowmanger = Object().FindOwn<ArrowManager>();
  pageWidth = page_strip::PageWidth(content.Get());
}

void Tutorial::Start() {
  ScrollView::Start();
  if (SceneObject* player = Object().GetEngine().Find("Player 1"))
    playermove4 = player->FindOwn<PlayerMove4>();
  if (PlayerMove4* move = playermove4.Get()) move->PlayerRock(true);
  ArrowActive();
}

int Tutorial::AllPage() const { return page_strip::PageCount(content.Get()); }

Vec2 Tutorial::ContentPosition() const {
  UiRect* strip = content.Get();
  return strip ? strip->AnchoredPosition() : Vec2{};
}

void Tutorial::OnFrame() {
  UiRect* strip = content.Get();
  if (!strip) return;
  Vec2 p = strip->AnchoredPosition();
  // Keeps the strip from leaving its first or last page, whatever moved it.
  p.x = page_strip::ClampX(p.x, pageWidth, AllPage());
  strip->SetAnchoredPosition(p);
}

void Tutorial::OnDragEnd(const UiPointer& data) {
  ScrollView::OnDragEnd(data);
  // horizontal is false while a scroll runs, so a drag ending then picks no page.
  if (!horizontal || pageWidth == 0) return;
  StopInertia();
  pageIndex = page_strip::PageAfterDrag(ContentPosition().x, data.delta.x, pageWidth, prevPageIndex,
                                        AllPage());
  // PageJump compares prevPageIndex with pageIndex to decide on the sound, so prevPageIndex may
  // catch up only afterwards; a drag that falls back to its old page stays silent.
  PageJump(pageIndex, true);
  prevPageIndex = pageIndex;
}

void Tutorial::PageJump(int PageID, bool Hokan) {
  Vec2 to{page_strip::PageX(PageID, pageWidth), ContentPosition().y};
  if (Hokan) {
    if (prevPageIndex != pageIndex) PlaySound(11);
    Scroll(to);
  } else if (UiRect* strip = content.Get()) {
    strip->SetAnchoredPosition(to);
  }
}

void Tutorial::PageJump(int PageID) {
  // Page 1 becomes index 0 and page 3 index -2.
  pageIndex = 1 - PageID;
  Scroll({static_cast<float>(pageIndex) * pageWidth, ContentPosition().y});
}

void Tutorial::NextPage() {
  pageIndex -= 1;
  PlaySound(11);
  Scroll({static_cast<float>(pageIndex) * pageWidth, ContentPosition().y});
}

void Tutorial::BacktPage() {
  pageIndex += 1;
  PlaySound(11);
  Scroll({static_cast<float>(pageIndex) * pageWidth, ContentPosition().y});
}

void Tutorial::SetArrows(bool right, bool left) {
  ArrowManager* arrows = arrowmanger.Get();
  if (!arrows) return;
  if (SceneObject* r = arrows->Right.Get()) r->SetActive(right);
  if (SceneObject* l = arrows->Left.Get()) l->SetActive(left);
}

void Tutorial::Scroll(Vec2 vec) {
  SetArrows(false, false);
  UiRect* strip = content.Get();
  if (!strip) return;
  ObjectRef self = &Object();
  Sequence scroll = tween::EmptySequence();
  // ScrollSpeed is the tween's length in seconds, so a larger value scrolls more slowly.
  scroll.AppendTween(tween::AnchoredPosition(self, *strip, vec, ScrollSpeed));
  horizontal = false;
  scroll.WithCompletionCallback([this, self] {
    if (!self) return;
    horizontal = true;
    ArrowActive();
    LogDebug("<DynamiteScrollRect>:「スクロール終了ですわ!」:" + std::to_string(pageIndex));
  });
}

// With 3 pages the indices end at -2: index 0 shows only the right arrow, -2 only the left, and a
// single page neither.
void Tutorial::ArrowActive() { SetArrows(pageIndex != 1 - AllPage(), pageIndex != 0); }

void Tutorial::Close() {
  PlaySound(2);
  SetArrows(false, false);
  if (PlayerMove4* move = playermove4.Get()) move->PlayerRock(false);
}

}  // namespace qt
