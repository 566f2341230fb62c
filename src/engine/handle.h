// Handles to scene objects and components: a slot index plus a generation, so that a handle to
// something destroyed reads as empty instead of dangling.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/handle_pool.h"

namespace qt {

class Component;
class SceneObject;

namespace detail {
// While a template is being copied, handles copied with it are redirected to the copy. The
// table is installed by Engine::CreateCopy for the duration of the copy only.
struct RemapTable {
  virtual ~RemapTable() = default;
  virtual SlotId MapObject(SlotId id) const = 0;
  virtual SlotId MapComponent(SlotId id) const = 0;
};
extern const RemapTable* activeRemap;

SceneObject* ResolveObject(SlotId id);
Component* ResolveComponent(SlotId id);
SlotId IdOf(const SceneObject* object);
SlotId IdOf(const Component* component);
}  // namespace detail

// Handle to a scene object.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(const SceneObject* object)
      : id_(detail::IdOf(object)) {}  // NOLINT: implicit on purpose
  ObjectRef(const ObjectRef& other) : id_(Remapped(other.id_)) {}
  ObjectRef& operator=(const ObjectRef& other) {
    id_ = other.id_;
    return *this;
  }

  SceneObject* Get() const { return detail::ResolveObject(id_); }
  SceneObject* operator->() const { return Get(); }
  SceneObject& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.id_ == b.id_; }

 private:
  static SlotId Remapped(SlotId id) {
    return detail::activeRemap ? detail::activeRemap->MapObject(id) : id;
  }
  SlotId id_;
};

// Handle to a component of type T (or of a type derived from T).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(const T* component) : id_(detail::IdOf(component)) {}  // NOLINT: implicit on purpose
  Ref(const Ref& other) : id_(Remapped(other.id_)) {}
  Ref& operator=(const Ref& other) {
    id_ = other.id_;
    return *this;
  }

  T* Get() const { return static_cast<T*>(detail::ResolveComponent(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

 private:
  static SlotId Remapped(SlotId id) {
    return detail::activeRemap ? detail::activeRemap->MapComponent(id) : id;
  }
  SlotId id_;
};

}  // namespace qt
