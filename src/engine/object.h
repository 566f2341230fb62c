// Scene objects, components and transforms.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace qt {

// The tag of an object that has been given none.
inline constexpr const char* kNoTag = "";

class Engine;
class SceneObject;
class Transform;
class DebugDraw;
struct Scene;

// Base of everything that can be attached to a scene object. The engine calls the lifecycle
// hooks; see docs/lifecycle.md for when.
class Component {
  friend SlotId detail::IdOf(const Component*);

 public:
  Component() = default;
  // A copy (made when a template is instantiated) takes the field values, never the identity.
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  SceneObject& Object() const { return *object_; }
  Transform& GetTransform() const;
  const std::string& Name() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsLive() const;

  // Copies this component, field values included. Implemented by ComponentOf.
  virtual std::unique_ptr<Component> Clone() const = 0;

  // Debug shapes for the debug view; recorded, drawn later by the renderer.
  virtual void OnDebugDraw(DebugDraw&) {}

 protected:
  // Creation step: right after the component exists (for a loaded scene, once the whole scene
  // has been built).
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // Scene-start step: once, before the first per-frame step.
  virtual void Start() {}
  // Per-frame step.
  virtual void OnFrame() {}
  // After-frame step: after every per-frame step, tween and step sequence of the frame.
  virtual void AfterFrame() {}
  // Destruction step.
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  friend class SceneObject;

  SceneObject* object_ = nullptr;
  SlotId id_;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enableSent_ = false;       // OnEnable ran and no OnDisable since
  bool skipDestroyStep_ = false;  // destroyed its own object during its creation step
};

// CRTP helper that gives a component its Clone.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

class Transform final : public ComponentOf<Transform> {
 public:
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = q; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 degrees) { localRotation_ = Quat::Euler(degrees); }

  Vec3 Position() const;
  void SetPosition(Vec3 world);
  Quat Rotation() const;
  void SetRotation(Quat world);
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  Vec3 WorldScale() const;

  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }

  Vec3 PointToWorld(Vec3 local) const;
  Vec3 PointToLocal(Vec3 world) const;
  Vec3 DirectionToWorld(Vec3 local) const { return Rotation() * local; }
  Mat4 LocalToWorld() const;

  // Turns the transform so that its forward axis points at `target`.
  void LookAt(Vec3 target, Vec3 up = Vec3::Up());
  // Rotates by Euler angles in the transform's own (local) frame.
  void Rotate(Vec3 eulerDegrees);

  Transform* Parent() const;
  // Re-parents; with keepWorld the world position, rotation and scale stay as they were.
  // A null parent makes the object a root of its scene.
  void SetParent(Transform* parent, bool keepWorld = true);
  int ChildCount() const;
  Transform* Child(int index) const;
  bool IsChildOf(const Transform* ancestor) const;

 private:
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
};

class SceneObject {
  friend SlotId detail::IdOf(const SceneObject*);

 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  bool ActiveFlag() const { return activeFlag_; }
  bool ActiveInTree() const;
  void SetActive(bool active);

  bool IsTemplate() const { return isTemplate_; }
  // Destruction has been requested; it is carried out at the end of the frame.
  bool IsDestroying() const { return destroying_; }
  Scene* GetScene() const { return scene_; }
  Engine& GetEngine() const { return *engine_; }

  Transform& GetTransform() const { return *transform_; }
  SceneObject* Parent() const { return parent_; }
  const std::vector<SceneObject*>& Children() const { return children_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  template <class T>
  T* FindOwn() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // This object first, then its descendants depth-first in child order.
  template <class T>
  T* FindBelow(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInTree()) return nullptr;
    if (auto* t = FindOwn<T>()) return t;
    for (SceneObject* child : children_)
      if (auto* t = child->FindBelow<T>(includeInactive)) return t;
    return nullptr;
  }
  // This object first, then its ancestors upwards.
  template <class T>
  T* FindAbove() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->FindOwn<T>()) return t;
    return nullptr;
  }
  template <class T>
  void CollectBelow(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInTree()) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (SceneObject* child : children_) child->CollectBelow(out, includeInactive);
  }
  template <class T>
  void CollectAbove(std::vector<T*>& out) const {
    for (const SceneObject* o = this; o; o = o->parent_)
      for (const auto& c : o->components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  SceneObject() = default;
  void Attach(std::unique_ptr<Component> component);

  Engine* engine_ = nullptr;
  SlotId id_;
  std::string name_;
  std::string tag_ = kNoTag;
  bool activeFlag_ = true;
  bool isTemplate_ = false;
  bool destroying_ = false;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace qt
