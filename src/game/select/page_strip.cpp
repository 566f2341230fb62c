/*
 * Stateless page arithmetic: x divided by the page width gives an index, and an index times the
 * width gives x back.
 */
#include "game/select/page_strip.h"

#include <algorithm>
#include <cmath>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/ui_rect.h"

namespace qt::page_strip {
namespace {

// The last pointer movement (screen pixels) that turns a page by itself.
constexpr float kFlickPixels = 5;

}  // namespace

float PageWidth(const UiRect* content) {
  const GridLayout* grid = content ? content->Object().FindOwn<GridLayout>() : nullptr;
  return grid ? grid->cellSize.x + grid->spacing.x : 0;
}

int PageCount(const UiRect* content) {
  return content ? static_cast<int>(content->Object().Children().size()) : 0;
}

float ClampX(float x, float pageWidth, int pages) {
  // Three pages of 800 allow -1600 to 0; with no pages this bound is positive and the outer min
  // still gives 0.
  const float last = pageWidth * static_cast<float>(1 - pages);
  return std::min(std::max(x, last), 0.0f);
}

int PageAfterDrag(float x, float deltaX, float pageWidth, int prevPageIndex, int pages) {
  // At width 800, x = -1200 is -1.5 pages and rounds to -2, while -400 rounds to 0.
  int p = static_cast<int>(RoundHalfEven(double{x} / double{pageWidth}));
  // From page 0, x = -100 with a last movement of -8 turns to page -1.
  if (p == prevPageIndex && std::fabs(deltaX) >= kFlickPixels) p += deltaX < 0 ? -1 : 1;
  return std::max(std::min(p, 0), 1 - pages);
}

float PageX(int pageId, float pageWidth) {
  return static_cast<float>(pageId <= 0 ? pageId : 1 - pageId) * pageWidth;
}

}  // namespace qt::page_strip
