// Picks which of the browser's animation frames run an engine frame, and how long each lasts.
//
// Browsers call back at the display's rate (60, 90, 120 Hz or whatever it is); the game asks
// for a target frame rate, so frames are skipped to come as close to it as the display allows
// without drifting. A frame's duration is the real time since the last one, capped, so that a
// stall (a slow phone, a debugger) slows the game down instead of making it jump.
#pragma once

namespace qt {

class FramePacer {
 public:
  static constexpr double kMaxFrameSeconds = 0.1;
  // What the first frame after a (re)start lasts when no target rate is set.
  static constexpr double kDefaultFrameSeconds = 1.0 / 60.0;

  // `now` in seconds; a target of 0 or less runs every animation frame. Returns the engine
  // frame's duration in seconds, or a negative number to skip this animation frame.
  double Tick(double now, int targetFramesPerSecond);
  // Starts the clock afresh, so the time the page spent hidden is not counted as a frame.
  void Restart() { started_ = false; }

 private:
  bool started_ = false;
  double last_ = 0;  // when the last engine frame ran
  double due_ = 0;   // when the next one is due
};

}  // namespace qt
