#include "game/player/door.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/tween.h"
#include "game/player/player_move4.h"

namespace qt {

bool Door::NeedsKey() const {
  SceneObject* player = Object().GetEngine().Find("Player 1");
  PlayerMove4* move = player ? player->FindOwn<PlayerMove4>() : nullptr;
  return move && move->GoalSwich;
}

void Door::Start() {
  LogDebug("<Door>Start()呼ばれましたわ");
  bool key = NeedsKey();
  if (SceneObject* plate = DoorKeyAna.Get()) plate->SetActive(key);
  if (SceneObject* haze = Moyamoya.Get()) haze->SetActive(key);
}

void Door::Open() {
  SceneObject* hinge = DoorPivot.Get();
  if (!hinge) return;
  Sequence open = tween::EmptySequence();
  if (NeedsKey())
    if (SceneObject* plate = DoorKeyAna.Get()) {
      Transform& t = plate->GetTransform();
      open.AppendTween(tween::Position(t, t.Position() - Vec3{0, 1.5f, 0}, 0.25f));
    }
  // The quaternion's own x and z, not Euler angles: both 0 for a hinge turned about y only.
  Quat q = hinge->GetTransform().Rotation();
  open.AppendTween(tween::Rotation(hinge->GetTransform(), {q.x, -240, q.z}, 1.1f));
  if (SceneObject* haze = Moyamoya.Get())
    open.JoinTween(tween::Scale(haze->GetTransform(), 0, 0.42f));
  ObjectRef pivot = DoorPivot;
  tween::CallAfter(
      0.8f,
      [pivot] {
        if (SceneObject* h = pivot.Get()) {
          Quat r = h->GetTransform().Rotation();
          tween::LocalRotationPunch(h->GetTransform(), {r.x, 18, r.z}, 0.65f, 10, 1);
        }
      },
      true);
}

void Door::Rock() {
  // A punch ends where it began; one begun while another still has the door aside would end
  // aside. A shake that is still running is stopped and the door put back first.
  Transform& t = GetTransform();
  if (shake_.IsRunning()) {
    shake_.Stop();
    t.SetLocalPosition(rest_);
  } else {
    rest_ = t.LocalPosition();
  }
  Sequence shake = tween::EmptySequence();
  shake.AppendTween(tween::LocalPositionPunch(t, {0.1f, 0, 0}, 0.8f, 10, 1));
  shake_ = shake;
}

void Door::Play() {
  if (ParticleEmitter* p = Clearparticle.Get()) p->Play();
}

}  // namespace qt
