/*
 * Checks the arithmetic that turns anchors, pivots, scales and grid settings into rectangles. The
 * anchor and scale-factor tests run tables of inputs through a single calculation, while the tree
 * tests build objects under a canvas at half scale and read back their screen or local rectangles.
 * Rectangles are written as the lower-left corner followed by width and height, with y growing
 * upwards. The grid test calls the layout directly and then compares the children with the cells
 * expected for them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/ui/grid_layout.h"
#include "engine/ui_system.h"
#include "ui_test_scene.h"

namespace qt {
namespace {

using ui_test::MakeCanvas;
using ui_test::MakeRect;

// Compares the four components separately, so a failure shows which one is off. The tolerance of
// 0.001 absorbs float rounding.
void ExpectRect(Rect expected, Rect actual) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

struct AnchorCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeOffset;
  Rect expected;
  // Zero means no limit: the cases that leave it out expect their full width.
  float maxAspect = 0;
};

TEST(UiRectTest, PlacesRectangleInsideParent) {
  // Parent rectangle 200 x 100 whose lower-left corner is at (-20, -10).
  const Rect parent{-20, -10, 200, 100};
  // In the centred case the anchor point is (-20 + 0.5 * 200, -10 + 0.5 * 100) = (80, 40). The
  // offset (10, -5) moves the pivot to (90, 35), and taking off half of 50 x 20 gives the corner
  // (65, 25). When the anchors are apart, sizeOffset is added to the span between them: 200 - 20 =
  // 180 wide in the inset case. With an aspect limit of 0.5, a height of 100 allows a width of 50,
  // and the pivot decides which part of the width is kept.
  const AnchorCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -5}, {50, 20}, {65, 25, 50, 20}},
      {"stretched with inset",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -10},
       {-10, -5, 180, 90}},
      {"upper-left corner", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {30, 30}, {-15, 55, 30, 30}},
      {"partial stretch, pivot lower-right",
       {0.25f, 0},
       {0.75f, 1},
       {1, 0},
       {0, 10},
       {0, -20},
       {30, 0, 100, 80}},
      {"stretched, at most half as wide as tall: narrowed about the centre",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {55, -10, 50, 100},
       0.5f},
      {"narrowed about a left pivot keeps the left edge",
       {0, 0},
       {1, 1},
       {0, 0.5f},
       {0, 0},
       {0, 0},
       {-20, -10, 50, 100},
       0.5f},
      {"a parent narrower than the limit leaves it whole",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {-20, -10, 200, 100},
       4},
  };
  Engine engine;
  UiRect& r = engine.CreateObject("r").AddComponent<UiRect>();
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One rectangle serves all the cases, so every field the table varies is written again,
    // including maxAspect, which would otherwise carry a limit over from the case before.
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.anchoredPosition;
    r.sizeOffset = c.sizeOffset;
    r.maxAspect = c.maxAspect;
    ExpectRect(c.expected, r.RectInParent(parent));
  }
}

TEST(CanvasScalerTest, BlendsWidthAndHeightRatiosLogarithmically) {
  struct Case {
    Vec2 screen;
    float match;
    float expected;
  };
  const Vec2 reference{1080, 1920};
  // For 1080 x 2160 the width ratio is 1 and the height ratio 2160 / 1920 = 1.125. A match of 0
  // takes the first and 1 takes the second. Halfway gives their geometric mean, sqrt(1.125), about
  // 1.061, and not the plain average of 1.0625.
  const Case cases[] = {
      {{1080, 2160}, 0, 1},   {{1080, 2160}, 1, 1.125f}, {{1080, 2160}, 0.5f, std::sqrt(1.125f)},
      {{540, 1920}, 0, 0.5f}, {{540, 1920}, 1, 1},       {{540, 1920}, 0.5f, std::sqrt(0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    EXPECT_NEAR(CanvasScaleFactor(c.screen, reference, c.match), c.expected, 1e-5f);
  }
}

class UiTreeTest : public testing::Test {
 protected:
  UiTreeTest() {
    engine.GetInput().SetScreenSize({540, 960});
    CanvasScaler& scaler = canvas.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {1080, 1920};
    scaler.matchValue = 0;  // half scale: one canvas unit is half a pixel
  }
  Engine engine;
  // Must stay below `engine`: members are initialised in declaration order, and this one is
  // created in the engine.
  SceneObject& canvas = MakeCanvas(engine, "Canvas");
};

TEST_F(UiTreeTest, CanvasIsScreenDividedByScaleAndChildrenFollowScales) {
  EXPECT_FLOAT_EQ(canvas.FindOwn<Canvas>()->ScaleFactor(), 0.5f);
  Vec2 size = canvas.FindOwn<Canvas>()->Size();
  EXPECT_FLOAT_EQ(size.x, 1080);
  EXPECT_FLOAT_EQ(size.y, 1920);

  UiRect& panel = MakeRect(engine, "Panel", canvas, {100, 0}, {200, 100});
  // The screen centre is (270, 480). An offset of 100 units is 50 pixels, so the panel's centre is
  // (320, 480), and its 200 x 100 units become 100 x 50 pixels around that point.
  ExpectRect({270, 455, 100, 50}, *UiSystem::ScreenRectOf(panel.Object()));

  // A doubled panel doubles its child's size and its child's offset from the pivot.
  panel.GetTransform().SetLocalScale({2, 2, 1});
  UiRect& child = MakeRect(engine, "Child", panel.Object(), {20, 10}, {40, 20});
  // The child's offset of (20, 10) is doubled by the panel and halved by the canvas, so it comes
  // out as (20, 10) pixels from the panel's centre. Its size goes through the same two factors.
  ExpectRect({320 - 100, 480 - 50, 200, 100}, panel.ScreenRect());
  ExpectRect({320 + 20 - 20, 480 + 10 - 10, 40, 20}, child.ScreenRect());

  // Stretched to the canvas: the whole screen.
  UiRect& full = MakeRect(engine, "Full", canvas, {}, {});
  full.anchorMin = {0, 0};
  full.anchorMax = {1, 1};
  ExpectRect({0, 0, 540, 960}, full.ScreenRect());

  // An object without a UiRect has no screen rectangle, and the result is empty rather than a zero
  // rectangle.
  EXPECT_EQ(UiSystem::ScreenRectOf(engine.CreateObject("NotUi")), std::nullopt);
}

TEST_F(UiTreeTest, GridLayoutPlacesActiveChildrenRowByRowFromUpperLeft) {
  struct Case {
    const char* name;
    GridLayout::ColumnRule columnRule;
    int count;
    // Four entries for five children, because the third child is switched off before the layout
    // runs.
    std::vector<Vec2> cells;  // (column, row) of each active child
  };
  // Width 350 fits three cells of 100 with spacing 20 (3 * 100 + 2 * 20 = 340).
  const Case cases[] = {
      {"flexible", GridLayout::ColumnRule::FitWidth, 0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
      {"two columns", GridLayout::ColumnRule::Fixed, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiRect& grid = MakeRect(engine, "Grid", canvas, {0, 0}, {350, 400});
    GridLayout& layout = grid.Object().AddComponent<GridLayout>();
    layout.cellSize = {100, 50};
    layout.spacing = {20, 10};
    layout.columnRule = c.columnRule;
    layout.fixedColumns = c.count;
    std::vector<UiRect*> children;
    for (int i = 0; i < 5; ++i) {
      UiRect& child = MakeRect(engine, "Cell", grid.Object(), {}, {1, 1});
      child.pivot = {0.25f * static_cast<float>(i % 3), 0.5f};  // the pivot must not matter
      children.push_back(&child);
    }
    // The inactive child must take no cell, so the fourth child moves into the third place.
    // Dropping it from the list keeps the remaining indices in step with `cells`.
    children[2]->Object().SetActive(false);
    children.erase(children.begin() + 2);
    layout.Layout();

    Rect g = grid.RectInParent(grid.ParentRect());
    for (size_t i = 0; i < children.size(); ++i) {
      SCOPED_TRACE(i);
      Rect r = children[i]->RectInParent(grid.LocalRect());
      // A column step is 100 + 20 = 120 and a row step 50 + 10 = 60. The further 50 goes from a
      // cell's top edge to its lower one. In the 350 x 400 grid, cell (1, 1) therefore starts at x
      // -175 + 120 = -55 and y 200 - 60 - 50 = 90.
      Vec2 cell = c.cells[i];
      // Child rectangles are in the grid's local space (origin at its centre).
      ExpectRect({-g.width / 2 + cell.x * 120, g.height / 2 - cell.y * 60 - 50, 100, 50}, r);
    }
    // Clears this grid away and runs a frame before the next case builds another one under the
    // same name.
    engine.Destroy(grid.Object());
    engine.Frame(0.016f);
  }
}

}  // namespace
}  // namespace qt
