// Component searches that look both up and down the hierarchy.
#pragma once

#include <vector>

#include "engine/object.h"

namespace qt {

class SceneObjectExtension {
 public:
  // The first T on `o` or its ancestors; failing that, the first T on `o` or its descendants.
  template <class T>
  static T* GetComponentInParentAndChildren(const SceneObject& o) {
    if (T* up = o.FindAbove<T>()) return up;
    return o.FindBelow<T>();
  }

  // Every T on `o`, then on `o` and its descendants, then on `o` and its ancestors; duplicates
  // are kept.
  template <class T>
  static std::vector<T*> GetComponentsInParentAndChildren(const SceneObject& o) {
    std::vector<T*> out;
    for (const auto& c : o.Components())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    o.CollectBelow(out);
    o.CollectAbove(out);
    return out;
  }
};

}  // namespace qt
