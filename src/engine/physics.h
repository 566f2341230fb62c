// Hit boxes and ray casts against them. There is no simulation of bodies: the game only
// asks what a short ray hits.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class HitBox final : public ComponentOf<HitBox> {
 public:
  HitBox() = default;
  explicit HitBox(Vec3 size, Vec3 center = {}) : center_(center), size_(size) {}

  // Centre and size in the object's own frame (its scale and rotation apply).
  Vec3 Center() const { return center_; }
  void SetCenter(Vec3 c) { center_ = c; }
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 s) { size_ = s; }
  // 0..31; ray casts filter on it with a mask.
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Where a ray first enters this box, as a distance along the ray (whose direction must be
  // unit length) and the world normal of the face entered. A ray that starts inside the box
  // does not hit it.
  bool Intersect(const Ray& ray, float maxDistance, float& distance, Vec3& normal) const;

  void OnDebugDraw(DebugDraw& draw) override;

 private:
  Vec3 center_;
  Vec3 size_ = Vec3::One();
  int layer_ = 0;
};

struct RayHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  HitBox* box = nullptr;
};

inline constexpr uint32_t kAllLayers = 0xffffffffu;

// The nearest box that the ray from `origin` along `direction` enters within
// `maxDistance`, among the enabled boxes on active objects of the loaded scenes whose layer
// is in `layerMask`. Ties go to the first in hierarchy order; a box that holds the origin
// is not hit. False (and `hit` unchanged) when nothing is hit or the direction is zero.
bool CastRay(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit,
             uint32_t layerMask = kAllLayers);
inline bool CastRay(const Ray& ray, float maxDistance, RayHit& hit,
                    uint32_t layerMask = kAllLayers) {
  return CastRay(ray.origin, ray.direction, maxDistance, hit, layerMask);
}

}  // namespace qt
