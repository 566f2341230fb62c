#include "engine/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/debug_draw.h"
#include "engine/engine.h"

namespace qt {

bool HitBox::Intersect(const Ray& ray, float maxDistance, float& distance, Vec3& normal) const {
  const Transform& t = GetTransform();
  Vec3 scale = t.WorldScale();
  if (scale.x == 0 || scale.y == 0 || scale.z == 0) return false;
  // The map from world to the box's frame is affine, so a ray stays a ray with the same
  // parameter: a distance along the world ray is the parameter along the local one.
  Vec3 o = t.PointToLocal(ray.origin);
  Vec3 d = t.PointToLocal(ray.origin + ray.direction) - o;
  Vec3 lo = center_ - size_ * 0.5f;
  Vec3 hi = center_ + size_ * 0.5f;

  const float os[3] = {o.x, o.y, o.z};
  const float ds[3] = {d.x, d.y, d.z};
  const float los[3] = {lo.x, lo.y, lo.z};
  const float his[3] = {hi.x, hi.y, hi.z};
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSign = 0;
  for (int axis = 0; axis < 3; ++axis) {
    float a = std::min(los[axis], his[axis]);
    float b = std::max(los[axis], his[axis]);
    if (ds[axis] == 0) {
      if (os[axis] < a || os[axis] > b) return false;
      continue;
    }
    float t0 = (a - os[axis]) / ds[axis];
    float t1 = (b - os[axis]) / ds[axis];
    float sign = -1;  // entering through the low face
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1;
    }
    if (t0 > enter) {
      enter = t0;
      enterAxis = axis;
      enterSign = sign;
    }
    exit = std::min(exit, t1);
  }
  // Starting inside (enter < 0) is no hit, the way a cast from inside a wall sees past it.
  if (enterAxis < 0 || enter > exit || enter < 0 || enter > maxDistance) return false;
  distance = enter;
  Vec3 n;
  (enterAxis == 0 ? n.x : enterAxis == 1 ? n.y : n.z) = enterSign;
  // Normals follow the inverse scale, so that a stretched box keeps its faces' normals.
  normal = t.DirectionToWorld(Vec3{n.x / scale.x, n.y / scale.y, n.z / scale.z}).Normalized();
  return true;
}

void HitBox::OnDebugDraw(DebugDraw& draw) {
  Mat4 previous = draw.GetMatrix();
  Color color = draw.GetColor();
  draw.SetMatrix(GetTransform().LocalToWorld());
  draw.SetColor({0.5f, 1, 0.5f, 1});
  draw.DrawWireCube(center_, size_);
  draw.SetMatrix(previous);
  draw.SetColor(color);
}

bool CastRay(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, uint32_t layerMask) {
  Vec3 dir = direction.Normalized();
  if (dir == Vec3{} || maxDistance < 0 || !Engine::HasCurrent()) return false;
  Ray ray{origin, dir};
  std::vector<HitBox*> boxes;
  Engine::Current().FindComponents(boxes);
  bool found = false;
  float best = maxDistance;
  for (HitBox* c : boxes) {
    if (!c->IsLive() || c->Object().IsDestroying()) continue;
    int layer = c->Layer();
    if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) continue;
    float distance;
    Vec3 normal;
    if (!c->Intersect(ray, best, distance, normal)) continue;
    // Strictly nearer only: on a tie the earlier box in hierarchy order keeps the hit.
    if (found && distance >= best) continue;
    found = true;
    best = distance;
    hit.point = ray.GetPoint(distance);
    hit.normal = normal;
    hit.distance = distance;
    hit.box = c;
  }
  return found;
}

}  // namespace qt
