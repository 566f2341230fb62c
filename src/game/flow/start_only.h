// Creates its object once per run, in the first scene that holds a StartOnly.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

namespace qt {

class StartOnly : public ComponentOf<StartOnly> {
 public:
  // Set once any StartOnly has started; for the whole run.
  inline static bool OnlyOn = false;
  ObjectRef StartObject;  // template of the object to create

  // Lets the next StartOnly created make its object again.
  void StartOnlyOff();

 protected:
  void OnCreate() override;
  void Start() override;
};

}  // namespace qt
