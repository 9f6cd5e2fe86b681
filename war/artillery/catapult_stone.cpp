/*
 * Throws a stone as a physics body with random spin, heading and speed, and ends it at its first
 * contact with a wall or the ground. OnFrame turns the stone only after Fly has been called.
 */
#include "war/artillery/catapult_stone.h"

#include "battle/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/world.h"

namespace war {

CASTLE_COMPONENT(CatapultStone);

using engine::Vec3;

void CatapultStone::Fly(float force) {
  _force = force;
  auto& rng = world().Rng();
  _rotateSpeed = rng.Range(_rotateSpeedMin, _rotateSpeedMax);
  // Turned before the velocity is set, since the throw follows the new forward. A force of 10
  // gives a speed between 8 and 12.
  transform().SetRotation(transform().Rotation() * engine::YawRotation(float(rng.Range(-20, 20))));
  const float speed = rng.Range(0.8f * force, 1.2f * force);
  if (auto* body = GetComponent<engine::RigidBody>()) body->SetVelocity(transform().Forward() * speed);
  _isFlying = true;
}

void CatapultStone::OnFrame() {
  if (!_isFlying) return;
  const float dt = float(world().Clock().deltaTime);
  transform().SetRotation(transform().Rotation() * engine::FromEulerDegrees(Vec3(_rotateSpeed * dt, 0, 0)));
}

void CatapultStone::ShowBreak(engine::ParticleSystem* effect) {
  if (!effect) return;
  engine::GameObject& o = effect->gameObject();
  // Detached so the effect no longer hangs on the stone, which is destroyed right after.
  o.SetParent(nullptr, true);
  o.transform.SetEulerAngles(Vec3(-90, 0, 0));
  o.SetActive(true);
  o.transform.Translate(engine::kUp * 0.01f);
}

void CatapultStone::OnTriggerEnter(engine::Collider& other) {
  const int layer = other.Layer();
  if (layer != battle::kWallsLayer && layer != battle::kGroundLayer) return;
  ShowBreak(layer == battle::kWallsLayer ? _woodBreak.Get() : _groundBreak.Get());
  ShowBreak(_stoneBreak.Get());
  world().Destroy(&gameObject());
}

}  // namespace war
