// Frame time, game time and real time.
#pragma once

#include <cstdint>

namespace qt {

struct Time {
  float gameDelta = 0;             // game time of this frame: realDelta * gameTimeScale
  float realDelta = 0;             // real time of this frame
  double gameTime = 0;             // game time since start, up to this frame
  double realTime = 0;             // real time since start, up to this frame
  float gameTimeScale = 1;         // game seconds per real second; 0 stops game time
  int targetFramesPerSecond = -1;  // frames per second the platform aims for; -1 means its default
  uint64_t framesBegun = 0;        // frames begun so far

  void Advance(float realSeconds) {
    realDelta = realSeconds;
    gameDelta = realSeconds * gameTimeScale;
    realTime += realSeconds;
    gameTime += gameDelta;
    ++framesBegun;
  }
};

}  // namespace qt
