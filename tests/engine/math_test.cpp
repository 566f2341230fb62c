#include "engine/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qt {
namespace {

// Difference of two angles in degrees, taken round the circle.
float AngleGap(float a, float b) {
  float d = std::fmod(std::abs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

std::string Show(Vec3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
  EXPECT_LT(Distance(actual, expected), tolerance)
      << what << ": got " << Show(actual) << ", want " << Show(expected);
}

TEST(RoundHalfEven, NearestWithHalvesToEven) {
  const std::pair<double, double> cases[] = {
      {0.0, 0.0},
      {0.5, 0.0},
      {1.5, 2.0},
      {2.5, 2.0},
      {3.5, 4.0},
      {-0.5, 0.0},
      {-1.5, -2.0},
      {-2.5, -2.0},
      {-3.5, -4.0},
      {0.49999999999999994, 0.0},  // the largest double below one half
      {-0.49999999999999994, 0.0},
      {0.5000000000000001, 1.0},
      {-0.5000000000000001, -1.0},
      {2.4999999, 2.0},
      {2.5000001, 3.0},
      {-7.6, -8.0},
      {89.99999, 90.0},
      {359.6, 360.0},
      {4503599627370497.0, 4503599627370497.0},  // odd, above 2^52: already whole
      {-4503599627370497.0, -4503599627370497.0},
      {4503599627370496.5, 4503599627370496.0},
      {4503599627370495.5, 4503599627370496.0},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RoundHalfEven(in), out) << std::to_string(in);
}

TEST(RoundHalfEven, VectorsRoundEachComponent) {
  EXPECT_EQ(RoundHalfEven(Vec3{0.5f, 1.5f, -2.5f}), (Vec3{0, 2, -2}));
  EXPECT_EQ(RoundHalfEven(Vec3{0.49999997f, -0.50000006f, 1e-7f}), (Vec3{0, -1, 0}));
}

TEST(Euler, CanonicalAnglesReadBackUnchanged) {
  // Canonical: x in [0, 90) or (270, 360), y and z in [0, 360).
  const float xs[] = {0, 10, 45, 60, 85, 275, 300, 315, 350};
  const float ys[] = {0, 30, 90, 135, 180, 270, 345};
  const float zs[] = {0, 20, 90, 180, 225, 270, 359};
  for (float x : xs)
    for (float y : ys)
      for (float z : zs) {
        Vec3 e{x, y, z};
        Vec3 back = Quat::Euler(e).EulerAngles();
        EXPECT_LT(AngleGap(back.x, e.x) + AngleGap(back.y, e.y) + AngleGap(back.z, e.z), 0.02f)
            << Show(e) << " read back as " << Show(back);
        EXPECT_TRUE(back.x >= 0 && back.x < 360 && back.y >= 0 && back.y < 360 && back.z >= 0 &&
                    back.z < 360)
            << Show(back);
      }
}

TEST(Euler, OneRotationHasOneReading) {
  struct Case {
    Vec3 in;
    Vec3 reading;
  };
  const Case cases[] = {
      {{180, 0, 0}, {0, 180, 180}},  // x beyond 90 is read as 180 - x, with y and z turned
      {{120, 10, 20}, {60, 190, 200}}, {{-30, 0, 0}, {330, 0, 0}},     {{0, -90, 0}, {0, 270, 0}},
      {{360, 720, -360}, {0, 0, 0}},   {{0, 0, -0.00001f}, {0, 0, 0}},  // never 359.99999
      {{90, 30, 20}, {90, 10, 0}},    // at the pole only y - z counts; z reads 0
      {{270, 30, 20}, {270, 50, 0}},  // and at the other pole y + z
      {{-90, 0, 90}, {270, 90, 0}},
  };
  for (const Case& c : cases) {
    Vec3 got = Quat::Euler(c.in).EulerAngles();
    EXPECT_LT(
        AngleGap(got.x, c.reading.x) + AngleGap(got.y, c.reading.y) + AngleGap(got.z, c.reading.z),
        0.01f)
        << Show(c.in) << " read as " << Show(got);
    EXPECT_LT(Angle(Quat::Euler(got), Quat::Euler(c.in)), 0.01f) << Show(c.in);
  }
}

TEST(Euler, QuarterTurnsAndTheOrderZThenXThenY) {
  struct Case {
    Vec3 euler;
    Vec3 in;
    Vec3 out;
  };
  const Case cases[] = {
      {{90, 0, 0}, Vec3::Up(), Vec3::Forward()},
      {{0, 0, -90}, Vec3::Up(), Vec3::Right()},
      {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},
      {{0, 0, 90}, Vec3::Right(), Vec3::Up()},
      {{-90, 0, 0}, Vec3::Forward(), Vec3::Up()},
      // z before x: right goes up about z, then forward about x (x first would give up).
      {{90, 0, 90}, Vec3::Right(), Vec3::Forward()},
      // x before y: up goes forward about x, then right about y (y first would give forward).
      {{90, 90, 0}, Vec3::Up(), Vec3::Right()},
  };
  for (const Case& c : cases)
    ExpectNear(Quat::Euler(c.euler) * c.in, c.out, 1e-6f, "Euler" + Show(c.euler));
  ExpectNear(Quat::AngleAxis(90, Vec3::Right()) * Vec3::Up(), Vec3::Forward(), 1e-6f, "AngleAxis");
}

TEST(LookRotation, ForwardOnTheDirectionAndUpTowardsUp) {
  struct Case {
    Vec3 forward;
    Vec3 up;
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}},
      {{3, 4, 0}, {0, 1, 0}},  {{1, 1, 1}, {0, 1, 0}},   {{0, 0, 1}, {1, 0, 0}},
      {{0, -2, 0}, {0, 0, 1}}, {{-1, 0, 2}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    Quat q = Quat::LookRotation(c.forward, c.up);
    std::string what = "forward " + Show(c.forward) + " up " + Show(c.up);
    Vec3 f = c.forward.Normalized();
    ExpectNear(q * Vec3::Forward(), f, 1e-5f, what);
    Vec3 up = q * Vec3::Up();
    EXPECT_NEAR(Dot(up, f), 0, 1e-5f) << what;
    // The up axis is the given up with its forward part taken away.
    ExpectNear(up, (c.up - f * Dot(c.up, f)).Normalized(), 1e-5f, what);
  }
  // Looking straight along up still points forward where asked.
  ExpectNear(Quat::LookRotation(Vec3::Up()) * Vec3::Forward(), Vec3::Up(), 1e-5f, "along up");
  EXPECT_EQ(Quat::LookRotation(Vec3{}), Quat::Identity());
}

}  // namespace
}  // namespace qt
