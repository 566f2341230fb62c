// Perspective cameras: what the renderer draws from, and the projections between world and
// screen that game code uses.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace qt {

// The tag that marks the camera the game is seen through.
inline constexpr const char* kViewCameraTag = "ViewCamera";

class Camera final : public ComponentOf<Camera> {
 public:
  // The first active, enabled camera tagged kViewCameraTag in the loaded scenes, in hierarchy
  // order; null when there is none.
  static Camera* Main();

  // Vertical field of view in degrees.
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float NearClip() const { return nearClip_; }
  void SetNearClip(float distance) { nearClip_ = distance; }
  float FarClip() const { return farClip_; }
  void SetFarClip(float distance) { farClip_ = distance; }
  Color BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color c) { backgroundColor_ = c; }
  // Cameras are drawn in increasing depth; a later one draws over an earlier one.
  float Depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }

  // Width over height of the engine's screen.
  float Aspect() const;
  Vec2 ScreenSize() const;
  // World to camera space: the camera's position and rotation undone; its scale is ignored.
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;

  // Screen pixels (origin bottom-left, y up) with z = distance in front of the camera along
  // its forward axis. A point behind the camera has a negative z.
  Vec3 WorldToScreen(Vec3 world) const;
  // The inverse: screen pixels and a distance in front of the camera to a world point.
  Vec3 ScreenToWorld(Vec3 screen) const;
  // The ray from the near plane through a screen point, with a unit direction.
  Ray RayThroughScreen(Vec2 screen) const;

 private:
  // The direction, in camera space, through a screen point, with z = 1.
  Vec3 CameraSpaceDirection(Vec2 screen) const;

  float fieldOfView_ = 60;
  float nearClip_ = 0.3f;
  float farClip_ = 1000;
  Color backgroundColor_{0.19f, 0.30f, 0.47f, 1};
  float depth_ = 0;
};

}  // namespace qt
