#pragma once
// The older catapult's ball: on a scripted arc into the area marked by
// CatapultHitArea, breaking apart with its effects. It deals no damage.

#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/presentation/particles.h"
#include "engine/reflect.h"

namespace engine {
class RigidBody;
}

namespace war {

/// Marks, on a box collider, the area the catapult balls aim at.
class CatapultHitArea : public engine::Component {
 public:
  static void Fields(engine::FieldList<CatapultHitArea>&) {}
};

class CatapultBall : public engine::Component {
 public:
  float moveSpeed = 10;    ///< Metres a second along the ground.
  float accuracy = 100;    ///< Percent; 100 aims straight.
  engine::TemplateRef muzzlePrefab, hitPrefab;
  std::string shotSFX, hitSFX;
  std::vector<engine::Handle<engine::GameObject>> trails;
  bool bounce = false;
  float rotateAmount = 45;
  float bounceForce = 10;
  static void Fields(engine::FieldList<CatapultBall>& f) {
    f("moveSpeed", &CatapultBall::moveSpeed)("accuracy", &CatapultBall::accuracy)("muzzlePrefab", &CatapultBall::muzzlePrefab)(
        "hitPrefab", &CatapultBall::hitPrefab)("shotSFX", &CatapultBall::shotSFX)("hitSFX", &CatapultBall::hitSFX)(
        "trails", &CatapultBall::trails)("bounce", &CatapultBall::bounce)("rotateAmount", &CatapultBall::rotateAmount)(
        "bounceForce", &CatapultBall::bounceForce);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void DestroySelf();

  engine::Vec3 HitTargetPoint() const { return _hitTargetPoint; }
  engine::Vec3 Offset() const { return offset; }
  bool Collided() const { return collided; }

 private:
  engine::Routine DestroyParticle(double seconds);
  void PlayClip(const std::string& clip);

  engine::Handle<engine::BoxCollider> _catapultHitArea;
  engine::Handle<engine::RigidBody> rb;
  engine::Vec3 startPos{0}, offset{0}, _hitTargetPoint{0}, _dirVec{0};
  float _distToTarget = 0, _distancePassed = 0, _heightCoef = 2;
  bool _targetSet = false, collided = false;
};

}  // namespace war
