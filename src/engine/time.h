// Frame time, game time and unscaled time.
#pragma once

#include <cstdint>

namespace qt {

struct Time {
  float deltaTime = 0;          // game time of this frame: unscaledDeltaTime * timeScale
  float unscaledDeltaTime = 0;  // real time of this frame
  double time = 0;              // game time since start, up to this frame
  double unscaledTime = 0;      // real time since start, up to this frame
  float timeScale = 1;
  int targetFrameRate = -1;     // frames per second the platform aims for; -1 means its default
  uint64_t frameCount = 0;      // frames begun so far

  void Advance(float unscaledDelta) {
    unscaledDeltaTime = unscaledDelta;
    deltaTime = unscaledDelta * timeScale;
    unscaledTime += unscaledDelta;
    time += deltaTime;
    ++frameCount;
  }
};

}  // namespace qt
