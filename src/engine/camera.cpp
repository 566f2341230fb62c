/*
 * Finds the view camera and converts between world and screen positions. Both directions use the
 * same half-angle tangent of the vertical field of view and the same aspect, so they must change
 * together, along with ProjectionMatrix.
 */
#include "engine/camera.h"

#include <cmath>
#include <vector>

#include "engine/engine.h"

namespace qt {

Camera* Camera::Main() {
  if (!Engine::HasCurrent()) return nullptr;
  Camera* found = nullptr;
  Engine::Current().VisitLoaded([&found](SceneObject& o) {
    if (o.Tag() == kViewCameraTag && !o.IsDestroying())
      if (Camera* c = o.FindOwn<Camera>(); c && c->IsLive()) found = c;
    return found == nullptr;
  });
  return found;
}

Vec2 Camera::ScreenSize() const { return Object().GetEngine().GetInput().ScreenSize(); }

float Camera::Aspect() const {
  Vec2 size = ScreenSize();
  // A screen without height counts as square, which avoids dividing by zero.
  return size.y > 0 ? size.x / size.y : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  // Unit scale leaves only rotation and translation, as a rigid inverse requires.
  return Mat4::TRS(t.Position(), t.Rotation(), Vec3::One()).InverseRigid();
}

Mat4 Camera::ProjectionMatrix() const {
  return Mat4::Perspective(fieldOfView_, Aspect(), nearClip_, farClip_);
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
  const Transform& t = GetTransform();
  Vec3 local = t.Rotation().Inverse() * (world - t.Position());
  float depth = local.z;
  // On the camera plane itself there is no projection; a tiny depth keeps the result finite.
  float divisor = std::abs(depth) > 1e-6f ? depth : 1e-6f;
  // At 60 degrees f is about 1.73, so at depth 10 a point 5.77 up reaches ndcY 1, the top edge.
  float f = 1.0f / std::tan(fieldOfView_ * kDegToRad * 0.5f);
  float ndcX = local.x * f / Aspect() / divisor;
  float ndcY = local.y * f / divisor;
  Vec2 size = ScreenSize();
  return {(ndcX + 1) * 0.5f * size.x, (ndcY + 1) * 0.5f * size.y, depth};
}

Vec3 Camera::CameraSpaceDirection(Vec2 screen) const {
  Vec2 size = ScreenSize();
  float ndcX = size.x > 0 ? screen.x / size.x * 2 - 1 : 0;
  float ndcY = size.y > 0 ? screen.y / size.y * 2 - 1 : 0;
  float tanHalf = std::tan(fieldOfView_ * kDegToRad * 0.5f);
  return {ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1};
}

Vec3 Camera::ScreenToWorld(Vec3 screen) const {
  const Transform& t = GetTransform();
  // Since the direction has z = 1, scaling it sets the depth along the forward axis, not the
  // distance along the ray.
  Vec3 local = CameraSpaceDirection({screen.x, screen.y}) * screen.z;
  return t.Position() + t.Rotation() * local;
}

Ray Camera::RayThroughScreen(Vec2 screen) const {
  const Transform& t = GetTransform();
  Vec3 local = CameraSpaceDirection(screen);
  // Scaled before normalizing, so the origin lies on the near plane.
  Vec3 origin = t.Position() + t.Rotation() * (local * nearClip_);
  return {origin, (t.Rotation() * local).Normalized()};
}

}  // namespace qt
