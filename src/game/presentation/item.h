// A list entry with three text labels.
#pragma once

#include <string>

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class Text;

class Item : public ComponentOf<Item> {
 public:
  Ref<Text> header;
  Ref<Text> title;
  Ref<Text> duration;

  void SetInformation(const std::string& header, const std::string& title,
                      const std::string& duration);

 protected:
  void Start() override {}
  void OnFrame() override {}
};

}  // namespace qt
