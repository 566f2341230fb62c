#include "game/presentation/bill_board.h"

#include "engine/camera.h"

namespace qt {

void BillBoard::Start() {
  Vec3 s = GetTransform().LocalScale();
  GetTransform().SetLocalScale({-s.x, s.y, s.z});
}

void BillBoard::OnFrame() {
  const Camera* camera = Camera::Main();
  if (!camera) return;
  Vec3 c = camera->GetTransform().Position();
  Vec3 p = GetTransform().Position();
  // The camera's point at our own height: the turn stays about the vertical axis. A camera
  // straight overhead gives no direction, and the billboard keeps its last one.
  GetTransform().LookAt({c.x, p.y, c.z}, Vec3::Up());
}

}  // namespace qt
