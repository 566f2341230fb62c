#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_rect.h"

namespace qt {

int GridLayout::ColumnCount() const {
  if (columnRule == ColumnRule::Fixed) return std::max(1, fixedColumns);
  const UiRect* rect = Object().FindOwn<UiRect>();
  float width = rect ? rect->Size().x : 0;
  float step = cellSize.x + spacing.x;
  if (step <= 0) return 1;
  // The last cell needs no spacing after it; the small slack keeps an exact fit from
  // losing a column to rounding.
  int fit = static_cast<int>(std::floor((width + spacing.x) / step + 1e-4f));
  return std::max(1, fit);
}

void GridLayout::Layout() {
  if (!Object().FindOwn<UiRect>()) return;
  int columns = ColumnCount();
  int index = 0;
  for (SceneObject* child : Object().Children()) {
    if (!child->ActiveFlag()) continue;
    UiRect* rect = child->FindOwn<UiRect>();
    if (!rect) continue;
    Vec2 corner = CellCorner(index % columns, index / columns);
    rect->anchorMin = rect->anchorMax = {0, 1};
    rect->sizeOffset = cellSize;
    rect->anchoredPosition = {corner.x + rect->pivot.x * cellSize.x,
                              corner.y - (1 - rect->pivot.y) * cellSize.y};
    ++index;
  }
}

}  // namespace qt
