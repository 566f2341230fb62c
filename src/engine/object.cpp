/*
 * Implements activation in the object tree, component attachment and transform maths. A transform
 * stores only local values and computes world ones by walking up the parents on each call, so a
 * parent's move shows at once in its descendants. Parent links live on the scene objects, not on
 * the transforms. Changes to enabling, activity and parenting are reported to the engine.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"

namespace qt {

// --- Component -------------------------------------------------------------------------------

Transform& Component::GetTransform() const { return object_->GetTransform(); }
const std::string& Component::Name() const { return object_->Name(); }

// Before attachment object_ is null, so only the flag is stored.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_) object_->GetEngine().ComponentEnabledChanged(*this);
}

bool Component::IsLive() const { return enabled_ && object_->ActiveInTree(); }

// --- SceneObject -----------------------------------------------------------------------------

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInTree() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeFlag_) return false;
  return true;
}

// The engine is told only when the effective state flips: under an inactive parent, a change just
// stores the flag.
void SceneObject::SetActive(bool active) {
  if (activeFlag_ == active) return;
  bool wasActive = ActiveInTree();
  activeFlag_ = active;
  if (wasActive != ActiveInTree()) engine_->ActivationChanged(*this, !wasActive);
}

// The owner is set and the component stored before the engine is called, so engine code can
// already reach the object through it.
void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  components_.push_back(std::move(component));
  engine_->RegisterComponent(c);
  engine_->ComponentAttached(c);
}

// --- Transform -------------------------------------------------------------------------------

Transform* Transform::Parent() const {
  SceneObject* p = Object().Parent();
  return p ? &p->GetTransform() : nullptr;
}

Vec3 Transform::PointToWorld(Vec3 local) const {
  Vec3 p = localPosition_ + localRotation_ * Scale(localScale_, local);
  Transform* parent = Parent();
  return parent ? parent->PointToWorld(p) : p;
}

// Undoes PointToWorld from the outermost parent inwards. With position 1, scale 2 and no rotation,
// world 5 gives (5 - 1) / 2 = 2; an axis with scale 0 gives 0 instead of a division by zero.
Vec3 Transform::PointToLocal(Vec3 world) const {
  Transform* parent = Parent();
  Vec3 p = parent ? parent->PointToLocal(world) : world;
  p = localRotation_.Inverse() * (p - localPosition_);
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vec3 Transform::Position() const {
  Transform* parent = Parent();
  return parent ? parent->PointToWorld(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
  Transform* parent = Parent();
  localPosition_ = parent ? parent->PointToLocal(world) : world;
}

Quat Transform::Rotation() const {
  Transform* parent = Parent();
  return parent ? (parent->Rotation() * localRotation_).Normalized() : localRotation_;
}

// Solves parent * local = world for local; Inverse only conjugates, so it relies on unit-length
// rotations.
void Transform::SetRotation(Quat world) {
  Transform* parent = Parent();
  localRotation_ = (parent ? parent->Rotation().Inverse() * world : world).Normalized();
}

Vec3 Transform::WorldScale() const {
  Transform* parent = Parent();
  return parent ? Scale(parent->WorldScale(), localScale_) : localScale_;
}

Mat4 Transform::LocalToWorld() const {
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  Transform* parent = Parent();
  return parent ? parent->LocalToWorld() * local : local;
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 dir = target - Position();
  // LookRotation would give identity for a zero direction; returning here keeps the current
  // rotation.
  if (dir == Vec3{}) return;
  SetRotation(Quat::LookRotation(dir, up));
}

void Transform::Rotate(Vec3 eulerDegrees) {
  localRotation_ = (localRotation_ * Quat::Euler(eulerDegrees)).Normalized();
}

int Transform::ChildCount() const { return static_cast<int>(Object().Children().size()); }

Transform* Transform::Child(int index) const {
  const auto& children = Object().Children();
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return &children[static_cast<size_t>(index)]->GetTransform();
}

// A transform counts as its own child here, which lets SetParent refuse itself with the same test.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->Parent())
    if (t == ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == Parent()) return;
  if (parent && parent->IsChildOf(this)) {
    LogError("Transform::SetParent: an object cannot become a child of itself or of a descendant");
    return;
  }
  // Read before relinking, since these walk the old parents.
  Vec3 worldPos = Position();
  Quat worldRot = Rotation();
  Vec3 worldScale = WorldScale();

  SceneObject& self = Object();
  Engine& engine = self.GetEngine();
  // Must be fetched while parent_ still names the old parent; self has to be in this list for the
  // erase to be valid.
  auto& oldSiblings = engine.SiblingsOf(self);
  oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), &self));
  if (parent) {
    SceneObject& p = parent->Object();
    self.parent_ = &p;
    p.children_.push_back(&self);
    engine.MoveToScene(self, p.scene_, p.isTemplate_);
  } else {
    self.parent_ = nullptr;
    engine.SiblingsOf(self).push_back(&self);
  }
  engine.MarkOrderDirty();

  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // World scale 2 under a parent of scale 4 gives local 0.5; a zero parent scale gives 0.
    Vec3 ps = parent ? parent->WorldScale() : Vec3::One();
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                   safeDiv(worldScale.z, ps.z)};
  }
}

}  // namespace qt
