/*
 * Checks the camera's mapping between world and screen in both directions, and which camera Main
 * picks. Screen points carry pixels in x and y, counted from the bottom left, and the depth along
 * the camera's forward axis in z. That depth is what lets ScreenToWorld undo WorldToScreen, while
 * RayThroughScreen needs only the pixel.
 */
#include "engine/camera.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace qt {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public ::testing::Test {
 protected:
  // Set before any camera projects; the 2:1 shape gives the aspect of 2 behind the expected
  // pixels.
  CameraTest() { engine.GetInput().SetScreenSize({1000, 500}); }

  Camera& AddCamera(const char* name, const char* tag = kViewCameraTag) {
    SceneObject& o = engine.CreateObject(name);
    o.SetTag(tag);
    Camera& camera = o.AddComponent<Camera>();
    camera.SetFieldOfView(90);  // tan(45) = 1 keeps the expected pixels simple
    return camera;
  }

  Engine engine;
};

TEST_F(CameraTest, WorldToScreenPointProjectsThroughAnAxisAlignedCamera) {
  Camera& camera = AddCamera("cam");
  struct Case {
    Vec3 world;
    Vec3 screen;
  } cases[] = {
      {{0, 0, 10}, {500, 250, 10}},   // the forward axis lands on the centre
      {{10, 0, 10}, {750, 250, 10}},  // half way to the right edge: x / z / aspect = 0.5
      {{0, 5, 10}, {500, 375, 10}},   // y is up on screen
      {{-20, -10, 10}, {0, 0, 10}},   // the bottom-left corner
      {{8, 4, 4}, {1000, 500, 4}},    // the top-right corner, nearer
  };
  // With a 90 degree view, x / z / 2 and y / z run from -1 to 1 across the screen: {8, 4, 4} gives
  // 1 and 1, so pixel {1000, 500}.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.world.x << "," << c.world.y << "," << c.world.z);
    ExpectNear(camera.WorldToScreen(c.world), c.screen);
  }
  EXPECT_LT(camera.WorldToScreen({0, 0, -3}).z, 0) << "behind the camera";
}

TEST_F(CameraTest, MovedAndTurnedCameraKeepsItsForwardAxisOnTheScreenCentre) {
  Camera& camera = AddCamera("cam");
  Transform& t = camera.GetTransform();
  t.SetPosition({3, 6, -4});
  t.LookAt({0, 0, 1});
  Vec3 forward = t.Forward();

  ExpectNear(camera.WorldToScreen(t.Position() + forward * 7), {500, 250, 7});
  // Depth equals plain distance here only because the target lies on the forward axis.
  ExpectNear(camera.WorldToScreen({0, 0, 1}), {500, 250, Distance(t.Position(), {0, 0, 1})});
  // A point off to the camera's right lands right of centre, whatever the world axes are.
  EXPECT_GT(camera.WorldToScreen(t.Position() + forward * 5 + t.Right()).x, 500);

  Ray centre = camera.RayThroughScreen({500, 250});
  ExpectNear(centre.direction, forward);
  ExpectNear(centre.origin, t.Position() + forward * camera.NearClip());

  for (Vec3 world : {Vec3{1, 2, 3}, Vec3{-4, 0.5f, 8}}) {
    Vec3 screen = camera.WorldToScreen(world);
    ExpectNear(camera.ScreenToWorld(screen), world);
    Ray ray = camera.RayThroughScreen({screen.x, screen.y});
    // The ray starts on the near plane, not at the camera, so the direction is taken from its own
    // origin.
    Vec3 toPoint = (world - ray.origin).Normalized();
    ExpectNear(ray.direction, toPoint);
  }
}

TEST_F(CameraTest, MainIsTheFirstActiveEnabledCameraTaggedAsTheView) {
  EXPECT_EQ(Camera::Main(), nullptr);
  AddCamera("untagged", kNoTag);
  Camera& disabled = AddCamera("disabled");
  disabled.SetEnabled(false);
  Camera& inactive = AddCamera("inactive");
  // The component itself stays enabled; its object being inactive is enough for Main to pass it
  // over.
  inactive.Object().SetActive(false);
  Camera& first = AddCamera("first");
  Camera& second = AddCamera("second");
  EXPECT_EQ(Camera::Main(), &first);

  first.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), &second);
  disabled.SetEnabled(true);
  // It was created before the second camera, so it comes first again once enabled: creation order
  // decides, not the order of enabling.
  EXPECT_EQ(Camera::Main(), &disabled);
}

}  // namespace
}  // namespace qt
