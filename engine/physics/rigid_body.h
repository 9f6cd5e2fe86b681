#pragma once
// Rigid bodies for projectiles and thrown things. A body moves its object
// on the physics step: ballistic flight under gravity (exact for a constant
// pull, so ranges match the closed form), or kinematic moves. There is no
// collision response: a solid body stops where it first touches a solid
// collider and stays there; a trigger body flies on. Either way every
// collider it touches, also one it passed through within a step, reaches the
// trigger hooks of both objects.

#include "engine/reflect.h"

namespace engine {

class Physics;

class RigidBody : public Component {
 public:
  float mass = 1;           ///< Kilograms; used by impulses. [Limit: > 0]
  bool useGravity = true;
  bool isKinematic = false; ///< Moved only by MovePosition / MoveRotation or its transform.
  float drag = 0;           ///< Linear damping per second. [Limit: >= 0]
  static void Fields(FieldList<RigidBody>& f) {
    f("mass", &RigidBody::mass)("useGravity", &RigidBody::useGravity)("isKinematic", &RigidBody::isKinematic)(
        "drag", &RigidBody::drag);
  }

  /// Metres a second. A kinematic body reports the speed of its last move.
  Vec3 Velocity() const { return velocity_; }
  void SetVelocity(const Vec3& v);
  void AddImpulse(const Vec3& impulse);  ///< Newton seconds.
  /// Kinematic: reach this pose at the next physics step (triggers on the way are reported).
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);
  /// True once a solid body has stopped against a solid collider.
  bool Resting() const { return resting_; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class Physics;
  Vec3 velocity_{0};
  bool hasTargetPosition_ = false;
  bool hasTargetRotation_ = false;
  bool resting_ = false;
  Vec3 targetPosition_{0};
  Quat targetRotation_{1, 0, 0, 0};
};

}  // namespace engine
