/*
 * Enabling a body enters it in the world's Physics and disabling takes it out; the setters only
 * store a velocity or target pose, without moving the object.
 */
#include "engine/physics/rigid_body.h"

#include "engine/physics/physics.h"

namespace engine {

CASTLE_COMPONENT(RigidBody);

void RigidBody::OnEnabled() { world().System<Physics>().Register(this); }

void RigidBody::OnDisabled() {
  if (auto* p = world().FindSystem<Physics>()) p->Unregister(this);
}

void RigidBody::SetVelocity(const Vec3& v) {
  velocity_ = v;
  resting_ = false;
}

void RigidBody::AddImpulse(const Vec3& impulse) {
  // The negated test also turns away a NaN mass, besides zero and negative ones.
  if (isKinematic || !(mass > 0)) return;
  SetVelocity(velocity_ + impulse / mass);
}

void RigidBody::MovePosition(const Vec3& position) {
  targetPosition_ = position;
  hasTargetPosition_ = true;
}

void RigidBody::MoveRotation(const Quat& rotation) {
  targetRotation_ = glm::normalize(rotation);
  hasTargetRotation_ = true;
}

}  // namespace engine
