#pragma once
// The older ballista's arrow: on a scripted arc to a random point of the
// wall area marked by BallistaArrowHitArea, leaving a mark where it lands.
// It deals no damage.

#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"

namespace war {

/// Marks, on a box collider, the wall area the older arrows aim at.
class BallistaArrowHitArea : public engine::Component {
 public:
  static void Fields(engine::FieldList<BallistaArrowHitArea>&) {}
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

}  // namespace war
