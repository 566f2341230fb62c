// Holds a list of entries.
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "game/presentation/item.h"

namespace qt {

class ItemManager : public ComponentOf<ItemManager> {
 public:
  std::vector<Ref<Item>> items;

 protected:
  void Start() override {}
  void OnFrame() override {}
};

}  // namespace qt
