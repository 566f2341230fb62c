// Animation parameters. Content binds poses to boolean parameters; the renderer (or the
// content's own components) reads each parameter's value and how long it has held it, and
// shapes the animation from that. There are no clips or blend trees here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace qt {

class Animator final : public ComponentOf<Animator> {
 public:
  struct Parameter {
    std::string name;
    bool value = false;
    float sinceChange = 0;  // animator seconds since the value last changed (or was declared)
    uint32_t changes = 0;   // times the value has changed
  };

  // Declares a parameter with its initial value; an existing one is left as it is.
  void AddBool(std::string_view name, bool initial = false);
  // Sets a parameter, declaring it (as false) when it is unknown. Setting the value it already
  // has is not a change: its timer goes on.
  void SetBool(std::string_view name, bool value);
  // False for an unknown parameter.
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const { return FindParameter(name) != nullptr; }
  // Seconds since the parameter last changed; 0 for an unknown one.
  float TimeSinceChange(std::string_view name) const;
  uint32_t ChangeCount(std::string_view name) const;
  const std::vector<Parameter>& Parameters() const { return parameters_; }

  // Multiplies game time for the timers; 0 freezes them.
  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }

 protected:
  void OnFrame() override;

 private:
  const Parameter* FindParameter(std::string_view name) const;
  Parameter& Declare(std::string_view name, bool initial);

  std::vector<Parameter> parameters_;
  float speed_ = 1;
};

}  // namespace qt
