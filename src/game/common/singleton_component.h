// Base of the components that exist once per run and outlive scene loads (the music player,
// the transition screen). The first instance of a type wins; a later copy removes its whole
// object as soon as it is created.
#pragma once

#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

template <class T>
class SingletonComponent : public Component {
 public:
  // The registered instance; when none is registered (or it was destroyed), the first active T
  // of the loaded scenes becomes it. Nothing when there is none.
  static T* Instance() {
    if (!instance && Engine::HasCurrent()) instance = Engine::Current().FindComponent<T>();
    return instance.Get();
  }

  // No live instance is registered. Does not search.
  static bool IsNullInstance() { return !instance; }

  // Forgets the registered instance; for tests and tools that run many engines in one process.
  static void ResetForTests() { instance = Ref<T>(); }

 protected:
  // The duplicate rule: a copy made while another instance is registered takes no part.
  void OnCreate() override {
    T* self = static_cast<T*>(this);
    if (T* registered = instance.Get(); registered && registered != self) {
      Object().GetEngine().Destroy(Object());
      return;
    }
    instance = Ref<T>(self);
    Object().GetEngine().MarkSurvivesLoads(Object());
  }

 private:
  inline static Ref<T> instance;
};

}  // namespace qt
