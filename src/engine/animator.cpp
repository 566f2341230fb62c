/*
 * Keeps a list of named booleans, each with a timer and a change counter. Writing goes through
 * Declare, which adds a missing name, while the getters only search and fall back to false or
 * zero. OnFrame advances the timers by scaled game time.
 */
#include "engine/animator.h"

#include "engine/engine.h"

namespace qt {

const Animator::Parameter* Animator::FindParameter(std::string_view name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

// The reference points into the vector, so it must not be held across another Declare, which may
// reallocate.
Animator::Parameter& Animator::Declare(std::string_view name, bool initial) {
  if (const Parameter* p = FindParameter(name)) return const_cast<Parameter&>(*p);
  parameters_.push_back({std::string(name), initial, 0, 0});
  return parameters_.back();
}

void Animator::AddBool(std::string_view name, bool initial) { Declare(name, initial); }

void Animator::SetBool(std::string_view name, bool value) {
  // An unknown parameter starts out false, like a declared one.
  Parameter& p = Declare(name, false);
  if (p.value == value) return;
  p.value = value;
  p.sinceChange = 0;
  // Counts flips that the value alone would hide: false to true and back within one frame adds 2.
  ++p.changes;
}

bool Animator::GetBool(std::string_view name) const {
  const Parameter* p = FindParameter(name);
  return p && p->value;
}

float Animator::TimeSinceChange(std::string_view name) const {
  const Parameter* p = FindParameter(name);
  return p ? p->sinceChange : 0.0f;
}

uint32_t Animator::ChangeCount(std::string_view name) const {
  const Parameter* p = FindParameter(name);
  return p ? p->changes : 0;
}

void Animator::OnFrame() {
  float dt = Object().GetEngine().GetTime().gameDelta * speed_;
  for (Parameter& p : parameters_) p.sinceChange += dt;
}

}  // namespace qt
