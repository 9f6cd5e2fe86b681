#pragma once
// The older generation of artillery, kept for scenes that place it: nothing
// in the waves makes or commands these pieces, and they deal no damage.
//   BallistaAI          a stationary ballista that shoots on a fixed period;
//   EnemyBalistaArrow   its arrow, on a scripted arc to a random point of the
//                       wall area marked by BallistaArrowHitArea, leaving a mark;
//   BallistaArrowMark   the mark, fading out;
//   CatapultBall        a ball on a scripted arc into the area marked by CatapultHitArea;
//   CatapultStone       a physics stone, the forerunner of the reusable stone.

#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/particles.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace engine {
class RigidBody;
}

namespace war {

/// Marks, on a box collider, the wall area the older arrows aim at.
class BallistaArrowHitArea : public engine::Component {
 public:
  static void Fields(engine::FieldList<BallistaArrowHitArea>&) {}
};

/// Marks, on a box collider, the area the catapult balls aim at.
class CatapultHitArea : public engine::Component {
 public:
  static void Fields(engine::FieldList<CatapultHitArea>&) {}
};

class EnemyBalistaArrow : public engine::Component {
 public:
  float _speed = 20;             ///< Metres a second along the ground.
  float _lifeTime = 10;          ///< Seconds from activation to destruction.
  int _attackValueMin = 10;
  int _attackValueMax = 20;
  engine::Handle<engine::CapsuleCollider> _arrowCollider;
  float _minColliderOffset = 0, _maxColliderOffset = 0;
  engine::TemplateRef _groundHitEffect, _wallHitEffect, _humanHitEffect, _arrowMark, _debugBox;
  float _markHeightOffset = 0.02f;  ///< Metres along the hit normal.
  float _heightStepMin = 2, _heightStepMax = 6;         ///< Climb rate range. Metres a second.
  float _heightStepCofMin = 0.97f, _heightStepCofMax = 0.99f;  ///< Per-frame change of the climb rate.
  float _raycastLength = 10;     ///< Metres.

  static void Fields(engine::FieldList<EnemyBalistaArrow>& f) {
    f("_speed", &EnemyBalistaArrow::_speed)("_lifeTime", &EnemyBalistaArrow::_lifeTime)(
        "_attackValueMin", &EnemyBalistaArrow::_attackValueMin)("_attackValueMax", &EnemyBalistaArrow::_attackValueMax)(
        "_arrowCollider", &EnemyBalistaArrow::_arrowCollider)("_minColliderOffset", &EnemyBalistaArrow::_minColliderOffset)(
        "_maxColliderOffset", &EnemyBalistaArrow::_maxColliderOffset)("_groundHitEffect", &EnemyBalistaArrow::_groundHitEffect)(
        "_wallHitEffect", &EnemyBalistaArrow::_wallHitEffect)("_humanHitEffect", &EnemyBalistaArrow::_humanHitEffect)(
        "_arrowMark", &EnemyBalistaArrow::_arrowMark)("_debugBox", &EnemyBalistaArrow::_debugBox)(
        "_markHeightOffset", &EnemyBalistaArrow::_markHeightOffset)("_heightStepMin", &EnemyBalistaArrow::_heightStepMin)(
        "_heightStepMax", &EnemyBalistaArrow::_heightStepMax)("_heightStepCofMin", &EnemyBalistaArrow::_heightStepCofMin)(
        "_heightStepCofMax", &EnemyBalistaArrow::_heightStepCofMax)("_raycastLength", &EnemyBalistaArrow::_raycastLength);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;

  void Activate();
  void CalculateCurrentArrowStats();
  void SetRandomCollider();
  void SpawnDebugBox(const engine::Vec3& at);

  bool Active() const { return _active; }
  int AttackValue() const { return _attackValue; }
  engine::Vec3 TargetPosition() const { return _targetPosition; }
  /// What the arrow carries off (struck enemy units).
  const std::vector<engine::Handle<engine::GameObject>>& Carried() const { return carried_; }

 private:
  engine::Routine DestroyAfter(double seconds);
  engine::GameObject* Place(const engine::TemplateRef& t, const engine::Vec3& at, const engine::Quat& rot);

  engine::Handle<engine::BoxCollider> _wallHitArea;
  engine::Vec3 _targetPosition{0}, _flyDirXZ{0};
  float _arrowMaxHeight = 0, _currentHightStep = 0, _currentStepCof = 1, _currentHeightPercent = 0;
  bool _active = false;
  bool _reachedTargetPosZ = false;
  bool _targetSet = false;
  int _attackValue = 0;
  std::vector<engine::Handle<engine::GameObject>> carried_;
};

class BallistaAI : public engine::Component {
 public:
  engine::TemplateRef _ballistaArrow;            ///< Arrow template (EnemyBalistaArrow).
  engine::Handle<engine::GameObject> _arrowSpawnPlace;
  float _reloadTime = 5;                          ///< Seconds per shot. [Limit: >= _arrowWaitBeforeShootTime]
  float _arrowWaitBeforeShootTime = 1;            ///< Seconds the arrow lies loaded.
  static void Fields(engine::FieldList<BallistaAI>& f) {
    f("_ballistaArrow", &BallistaAI::_ballistaArrow)("_arrowSpawnPlace", &BallistaAI::_arrowSpawnPlace)(
        "_reloadTime", &BallistaAI::_reloadTime)("_arrowWaitBeforeShootTime", &BallistaAI::_arrowWaitBeforeShootTime);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void StartFiring();
  void StopFiring() { _attackMode = false; }

  bool Loaded() const { return _loaded; }
  bool AttackMode() const { return _attackMode; }
  int ShotsFired() const { return shots_; }

 private:
  engine::Routine Reload();
  engine::Routine Fire();

  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::GameObject> _arrow;
  bool _loaded = false, _readyToReload = false, _attackMode = false;
  float _loadAnimLength = 0, _shootAnimLength = 0;
  int shots_ = 0;
};

class BallistaArrowMark : public engine::Component {
 public:
  float _lifeTime = 5;  ///< Seconds to fade out. [Limit: > 0]
  engine::Handle<engine::Renderer> _meshRenderer;
  static void Fields(engine::FieldList<BallistaArrowMark>& f) {
    f("_lifeTime", &BallistaArrowMark::_lifeTime)("_meshRenderer", &BallistaArrowMark::_meshRenderer);
  }
  void OnFirstFrame() override;
  void OnFrame() override;
  engine::Colour CurrentColour() const { return current_; }

 private:
  engine::Colour _startColor{1}, _endColor{1, 1, 1, 0}, current_{1};
  double started_ = 0;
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

class CatapultStone : public engine::Component {
 public:
  float _rotateSpeedMin = 90, _rotateSpeedMax = 270;  ///< Degrees a second.
  engine::Handle<engine::ParticleSystem> _stoneBreak, _woodBreak, _groundBreak;
  static void Fields(engine::FieldList<CatapultStone>& f) {
    f("_rotateSpeedMin", &CatapultStone::_rotateSpeedMin)("_rotateSpeedMax", &CatapultStone::_rotateSpeedMax)(
        "_stoneBreak", &CatapultStone::_stoneBreak)("_woodBreak", &CatapultStone::_woodBreak)(
        "_groundBreak", &CatapultStone::_groundBreak);
  }
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Fly(float force);
  bool IsFlying() const { return _isFlying; }

 private:
  void ShowBreak(engine::ParticleSystem* effect);
  float _force = 0, _rotateSpeed = 0;
  bool _isFlying = false;
};

}  // namespace war
