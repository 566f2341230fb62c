// Lays out the active children of its object in a grid of equal cells, row by row from the
// upper-left corner. Each child gets upper-left anchors and the cell's size. Runs when created
// and after every frame, and whenever Layout is called.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class GridLayout : public ComponentOf<GridLayout> {
 public:
  enum class ColumnRule { FitWidth, Fixed };

  Vec2 cellSize{100, 100};
  Vec2 spacing;
  ColumnRule columnRule = ColumnRule::FitWidth;
  int fixedColumns = 2;  // columns, for ColumnRule::Fixed

  // Columns in use: fixedColumns, or as many cells as fit the rectangle's width (at least 1).
  int ColumnCount() const;
  // Position of the upper-left corner of cell (column, row) relative to the rectangle's
  // upper-left corner; y grows downwards as negative values.
  Vec2 CellCorner(int column, int row) const {
    return {static_cast<float>(column) * (cellSize.x + spacing.x),
            -static_cast<float>(row) * (cellSize.y + spacing.y)};
  }
  void Layout();

 protected:
  void OnCreate() override { Layout(); }
  void AfterFrame() override { Layout(); }
};

}  // namespace qt
