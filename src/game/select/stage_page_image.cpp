#include "game/select/stage_page_image.h"

#include "engine/ui/image.h"
#include "game/select/dynamite_scroll_rect.h"

namespace qt {

void StagePageImage::OnFrame() {
  const DynamiteScrollRect* strip = DSR.Get();
  Image* target = image.Get();
  if (!strip || !target) return;
  // A page without a picture of its own keeps the last one shown.
  const int page = strip->CurPage();
  if (page >= 0 && static_cast<size_t>(page) < Number.size()) target->sprite = Number[page];
}

}  // namespace qt
