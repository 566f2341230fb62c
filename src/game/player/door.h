// The goal door: keyhole plate and haze in stages that need a key, a shake when the key is
// missing, a clear particle when the goal is accepted, and the opening.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween.h"

namespace qt {

class ParticleEmitter;

class Door : public ComponentOf<Door> {
 public:
  ObjectRef DoorPivot;
  ObjectRef DoorKeyAna;
  ObjectRef Moyamoya;
  Ref<ParticleEmitter> Clearparticle;

  void Open();
  void Rock();
  void Play();

 protected:
  void Start() override;

 private:
  bool NeedsKey() const;

  Tween shake_;
  Vec3 rest_;  // where the door stands when no shake is moving it
};

}  // namespace qt
