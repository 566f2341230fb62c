/*
 * Checks the camera's background gradient in the two steps a pixel goes through: CoordinateAt
 * turns a screen position into a number along the gradient, and Evaluate turns that number into a
 * colour. Baked stores the colours in a one-row texture, which is kept until the settings change.
 * Coordinates outside the range of the colours take the nearest end colour.
 */
#include "engine/camera_gradient.h"

#include <gtest/gtest.h>

namespace qt {
namespace {

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

void ExpectColor(Color actual, Color expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f);
  EXPECT_NEAR(actual.g, expected.g, 1e-5f);
  EXPECT_NEAR(actual.b, expected.b, 1e-5f);
  EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

struct EvalCase {
  float t;
  Color expected;
};

TEST(CameraGradient, EvenlySpreadColoursBlendBetweenNeighbours) {
  CameraGradient g;
  g.SetColors({kRed, kGreen, kBlue});
  const EvalCase cases[] = {
      {-1, kRed},
      {0, kRed},
      {0.25f, {0.5f, 0.5f, 0, 1}},
      {0.5f, kGreen},
      {0.75f, {0, 0.5f, 0.5f, 1}},
      {1, kBlue},
      {2, kBlue},
  };
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.t);
    ExpectColor(g.Evaluate(c.t), c.expected);
  }
}

TEST(CameraGradient, KeepsAtMostSixColoursAndHonoursPositions) {
  CameraGradient g;
  // Seven colours go in and the seventh, blue, is dropped, so the gradient ends on the sixth,
  // green.
  g.SetColors({kRed, kRed, kRed, kRed, kRed, kGreen, kBlue});
  EXPECT_EQ(g.colorCount, CameraGradient::kMaxColors);
  ExpectColor(g.Evaluate(1), kGreen);

  g.SetColors({kRed, kBlue});
  g.usePositions = true;
  g.positions[0] = 0.5f;
  g.positions[1] = 0.75f;
  ExpectColor(g.Evaluate(0.4f), kRed);
  // Blending is measured between the two positions: (0.625 - 0.5) / (0.75 - 0.5) = 0.5, an even
  // mix.
  ExpectColor(g.Evaluate(0.625f), {0.5f, 0, 0.5f, 1});
  ExpectColor(g.Evaluate(0.9f), kBlue);
}

TEST(CameraGradient, CoordinatesFollowTheDirection) {
  CameraGradient g;
  g.direction = CameraGradient::Direction::Horizontal;
  EXPECT_FLOAT_EQ(g.CoordinateAt({0.3f, 0.9f}, 0.5f), 0.3f);
  g.direction = CameraGradient::Direction::Vertical;
  EXPECT_FLOAT_EQ(g.CoordinateAt({0.3f, 0.9f}, 0.5f), 0.9f);
  g.direction = CameraGradient::Direction::Radial;
  g.center = {0.5f, 0.5f};
  g.radius = 0.5f;
  // Distances count in screen heights: half a screen width on a 1:2 screen is a quarter height.
  EXPECT_FLOAT_EQ(g.CoordinateAt({1.0f, 0.5f}, 0.5f), 0.5f);
  // Half a screen height from the centre, divided by the radius of 0.5, gives 1, the gradient's
  // end.
  EXPECT_FLOAT_EQ(g.CoordinateAt({0.5f, 1.0f}, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(g.CoordinateAt({0.5f, 0.5f}, 0.5f), 0.0f);
}

TEST(CameraGradient, BakedStripFollowsTheColoursAndIsRemadeWhenTheyChange) {
  CameraGradient g;
  g.SetColors({kRed, kBlue});
  // Three texels sample the gradient at 0, 0.5 and 1. Each has four bytes, so bytes 4 and 6 are
  // the middle texel's red and blue, and 10 is the last one's blue.
  g.bakeSize = 3;
  TexturePtr first = g.Baked();
  ASSERT_EQ(first->width, 3);
  ASSERT_EQ(first->height, 1);
  EXPECT_EQ(first->rgba[0], 255);  // red at the start
  EXPECT_EQ(first->rgba[4], 128);  // half way
  EXPECT_EQ(first->rgba[6], 128);
  EXPECT_EQ(first->rgba[10], 255);  // blue at the end
  EXPECT_EQ(g.Baked(), first) << "unchanged settings keep the texture";
  // The colour is written straight to the field with no setter called, so Baked itself has to
  // notice the change.
  g.colors[1] = kGreen;
  TexturePtr second = g.Baked();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->rgba[9], 255);
  EXPECT_NE(second->version, first->version);
}

}  // namespace
}  // namespace qt
