/*
 * Aims anew each frame, so the object may move freely.
 */
#include "game/presentation/move_arrow81.h"

namespace qt {

void MoveArrow81::OnFrame() { GetTransform().LookAt(Taget, Vec3::Up()); }

}  // namespace qt
