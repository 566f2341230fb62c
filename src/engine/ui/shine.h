// A highlight that sweeps across the UI image on the same object, again and again, while the
// component is enabled (switch it with SetEnabled). The renderer draws it from Phase().
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace qt {

class Shine : public ComponentOf<Shine> {
 public:
  float duration = 1.0f;  // seconds for one sweep from the left edge to the right
  float interval = 2.0f;  // seconds of rest between sweeps
  float width = 0.25f;    // band width, as a fraction of the image width
  float angle = 20.0f;    // band slant from vertical, degrees
  Color color{1, 1, 1, 0.6f};

  // Progress of the current sweep, 0..1 across the image, or a negative value while resting
  // or switched off.
  float Phase() const;
  // Starts the next sweep now.
  void Restart() { clock_ = 0; }

 protected:
  void OnEnable() override { clock_ = 0; }
  void OnFrame() override;

 private:
  float clock_ = 0;  // seconds since the current sweep began
};

}  // namespace qt
