#include "engine/outline_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qt {
namespace {

constexpr int kEdge = 160;
constexpr float kPerPixel = 160.0f / 6;

FieldDesc Desc(int width, int height) {
  FieldDesc d;
  d.width = width;
  d.height = height;
  d.edgeValue = kEdge;
  d.perPixel = kPerPixel;
  return d;
}

// What a field sampled exactly reads at signed distance d (positive inside).
int Expected(float d) { return static_cast<int>(std::clamp(kEdge + kPerPixel * d, 0.0f, 255.0f)); }

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a, ap = p - a;
  float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
  return (ap - ab * t).Length();
}

// Every pixel of `field` against the signed distance `reference` gives at its centre.
template <class Reference>
void ExpectField(const std::vector<uint8_t>& field, int width, int height, Reference reference,
                 int tolerance) {
  ASSERT_EQ(field.size(), static_cast<size_t>(width * height));
  int worst = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float d = reference(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
      int got = field[static_cast<size_t>(y * width + x)];
      worst = std::max(worst, std::abs(got - Expected(d)));
      ASSERT_LE(std::abs(got - Expected(d)), tolerance)
          << "pixel " << x << "," << y << " at distance " << d;
    }
  EXPECT_LE(worst, tolerance);
}

TEST(OutlineField, SquareReadsItsDistanceOnBothSidesAndClampsFarAway) {
  // A square from (6, 5) to (16.5, 13.25), wound either way: the winding's sign is not what
  // makes the inside.
  const Vec2 corners[] = {{6, 5}, {16.5f, 5}, {16.5f, 13.25f}, {6, 13.25f}};
  auto reference = [&](Vec2 p) {
    float d = 1e9f;
    for (int i = 0; i < 4; ++i)
      d = std::min(d, SegmentDistance(p, corners[i], corners[(i + 1) % 4]));
    bool inside = p.x > 6 && p.x < 16.5f && p.y > 5 && p.y < 13.25f;
    return inside ? d : -d;
  };
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "clockwise" : "anticlockwise");
    Outline square;
    square.MoveTo(corners[reversed ? 3 : 0]);
    for (int i = 1; i < 4; ++i) square.LineTo(corners[reversed ? 3 - i : i]);
    std::vector<uint8_t> field = BakeDistanceField(square, Desc(24, 20));
    ExpectField(field, 24, 20, reference, 1);
    EXPECT_EQ(field[0], 0) << "more than the spread outside";
    EXPECT_EQ(field[static_cast<size_t>(9 * 24 + 11)], 255) << "deep inside";
  }
}

TEST(OutlineField, InsideFollowsTheNonZeroRule) {
  auto rect = [](Outline& o, float x0, float y0, float x1, float y1, bool reversed) {
    o.MoveTo({x0, y0});
    if (reversed) {
      o.LineTo({x0, y1});
      o.LineTo({x1, y1});
      o.LineTo({x1, y0});
    } else {
      o.LineTo({x1, y0});
      o.LineTo({x1, y1});
      o.LineTo({x0, y1});
    }
    o.Close();
  };
  struct Case {
    std::string what;
    bool innerReversed;
    int centre;  // the field at the inner square's centre pixel
  };
  // A square inside a square: wound against it, it is a hole; wound with it, the overlap is
  // still inside (twice), where an even-odd rule would have made a hole.
  const Case cases[] = {{"hole", true, 0}, {"overlap", false, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outline o;
    rect(o, 2, 2, 38, 38, false);
    rect(o, 12, 12, 28, 28, c.innerReversed);
    std::vector<uint8_t> field = BakeDistanceField(o, Desc(40, 40));
    EXPECT_EQ(field[static_cast<size_t>(20 * 40 + 20)], c.centre);
    // Half a pixel inside the inner square's left side, which is an edge either way.
    EXPECT_EQ(field[static_cast<size_t>(20 * 40 + 12)], Expected(c.innerReversed ? -0.5f : 0.5f));
    EXPECT_EQ(field[static_cast<size_t>(20 * 40 + 7)], 255) << "the ring between them";
  }
}

TEST(OutlineField, CurvesAreFollowedWithinAFractionOfAPixel) {
  // A lens: a quadratic arch over a straight base, and the same shape from a cubic.
  const Vec2 a{4, 20}, c{16, -4}, b{28, 20};
  std::vector<Vec2> dense;  // the curve, finely, for the reference distance
  for (int i = 0; i <= 600; ++i) {
    float t = static_cast<float>(i) / 600, u = 1 - t;
    dense.push_back(a * (u * u) + c * (2 * u * t) + b * (t * t));
  }
  auto reference = [&](Vec2 p) {
    float d = SegmentDistance(p, b, a);
    for (size_t i = 1; i < dense.size(); ++i)
      d = std::min(d, SegmentDistance(p, dense[i - 1], dense[i]));
    // Inside: below the base line and above the arch.
    float t = (p.x - a.x) / (b.x - a.x);
    bool inside = t > 0 && t < 1 && p.y < a.y;
    if (inside) {
      // The arch's height at this x: x is linear in t for this symmetric control point.
      float u = 1 - t;
      inside = p.y > a.y * u * u + c.y * 2 * u * t + b.y * t * t;
    }
    return inside ? d : -d;
  };
  Outline quad;
  quad.MoveTo(a);
  quad.QuadTo(c, b);
  ExpectField(BakeDistanceField(quad, Desc(32, 24)), 32, 24, reference, 1);
  // The same arch as a cubic: control points two thirds of the way to the quadratic's.
  Outline cubic;
  cubic.MoveTo(a);
  cubic.CubicTo(a + (c - a) * (2.0f / 3), b + (c - b) * (2.0f / 3), b);
  ExpectField(BakeDistanceField(cubic, Desc(32, 24)), 32, 24, reference, 1);
}

TEST(OutlineField, NothingToBakeGivesNothingOrAllOutside) {
  Outline empty;
  EXPECT_TRUE(BakeDistanceField(empty, Desc(0, 5)).empty());
  std::vector<uint8_t> field = BakeDistanceField(empty, Desc(3, 2));
  EXPECT_EQ(field, std::vector<uint8_t>(6, 0));
}

}  // namespace
}  // namespace qt
