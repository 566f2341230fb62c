/*
 * Steps an engine in a plain loop with the program's callbacks around each step, in the order
 * start, then frame, step and drawn, then stop.
 */
#include "platform/headless/headless_app.h"

#include "engine/engine.h"
#include "engine/frame_stepper.h"

namespace qt {

int RunHeadless(const AppDesc& desc) {
  Engine engine;
  if (desc.width > 0 && desc.height > 0)
    engine.GetInput().SetScreenSize(
        {static_cast<float>(desc.width), static_cast<float>(desc.height)});
  FrameStepper stepper(engine);
  if (desc.fixedFrameTime > 0) stepper.SetFrameTime(desc.fixedFrameTime);
  if (desc.start) desc.start(engine);
  AppFrame frame;
  // Read back from the engine, so the frames carry a real size even when desc gives none.
  Vec2 screen = engine.GetInput().ScreenSize();
  frame.width = static_cast<int>(screen.x);
  frame.height = static_cast<int>(screen.y);
  frame.graphics = "none";
  for (;;) {
    ++frame.number;
    frame.debugView = false;
    if (desc.frame ? !desc.frame(engine, frame) : frame.number > 1) break;
    stepper.Step();
    if (desc.drawn) desc.drawn(engine, frame);
  }
  if (desc.stop) desc.stop(engine);
  return 0;
}

}  // namespace qt
