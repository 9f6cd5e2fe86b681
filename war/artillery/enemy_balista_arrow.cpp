/*
 * Flies an arrow by moving its transform each frame, not by physics, towards a random point in a
 * marked wall area. OnFirstFrame picks the point and derives the climb from its height, Activate
 * starts the flight and the life time, and OnFrame moves the arrow only once both have happened,
 * in either order. Contact with a wall or the ground ends it, while struck enemy units are
 * attached and the arrow flies on.
 */
#include "war/artillery/enemy_balista_arrow.h"

#include <cmath>

#include "battle/enemy_unit.h"
#include "battle/layers.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "war/artillery/older_flight.h"

namespace war {

CASTLE_COMPONENT(BallistaArrowHitArea);
CASTLE_COMPONENT(EnemyBalistaArrow);

using engine::Vec3;
using namespace older_flight;

namespace {

/// Metres behind the arrow that the mark's ray starts from.
constexpr float kMarkRayBack = 1;

}  // namespace

void EnemyBalistaArrow::OnCreated() { _wallHitArea = FindArea<BallistaArrowHitArea>(world()); }

void EnemyBalistaArrow::Activate() {
  _active = true;
  _attackValue = world().Rng().Range(_attackValueMin, _attackValueMax);
  StartRoutine(DestroyAfter(_lifeTime), "DestroyAfter");
}

engine::Routine EnemyBalistaArrow::DestroyAfter(double seconds) {
  co_await engine::Wait(seconds);
  world().Destroy(&gameObject());
}

void EnemyBalistaArrow::OnFirstFrame() {
  const engine::BoxCollider* area = _wallHitArea.Get();
  if (!area) return;  // nothing to aim at: the arrow stays put
  const engine::Bounds b = area->WorldBounds();
  const Vec3 c = b.Center();
  auto& rng = world().Rng();
  // Random across x and y, but on the box's middle plane in z.
  _targetPosition = Vec3(rng.Range(b.min.x, b.max.x), rng.Range(b.min.y, b.max.y), c.z);
  _arrowMaxHeight = _targetPosition.y;
  const float h = b.max.y - b.min.y;
  _currentHeightPercent = h > 0 ? (_targetPosition.y - b.min.y) / h : 0;
  CalculateCurrentArrowStats();
  _flyDirXZ = FlatDirection(transform().Position(), _targetPosition);
  _targetSet = true;
}

void EnemyBalistaArrow::CalculateCurrentArrowStats() {
  // A target three quarters up the area gives, with the default ranges, a climb of 2 + 0.75 * 4 =
  // 5 metres a second and a factor of 0.97 + 0.75 * 0.02 = 0.985.
  _currentHightStep = _heightStepMin + _currentHeightPercent * (_heightStepMax - _heightStepMin);
  _currentStepCof = _heightStepCofMin + _currentHeightPercent * (_heightStepCofMax - _heightStepCofMin);
}

void EnemyBalistaArrow::OnFrame() {
  if (KeyDown(world(), "B")) Activate();
  if (!_active || !_targetSet) return;
  const float dt = float(world().Clock().deltaTime);
  const Vec3 pos = transform().Position();
  // Passed once the arrow is level with the target along its flight.
  if (!_reachedTargetPosZ && glm::dot(_targetPosition - pos, _flyDirXZ) <= 0) _reachedTargetPosZ = true;
  Vec3 next = pos + _flyDirXZ * (_speed * dt);
  if (!_reachedTargetPosZ) {
    // Above the target's height the arrow only moves level and keeps its last heading, though the
    // climb rate goes on shrinking.
    if (pos.y <= _arrowMaxHeight) {
      next.y += _currentHightStep * dt;
      if (next != pos) transform().LookAt(next);
    }
    transform().SetPosition(next);
    _currentHightStep *= _currentStepCof;
  } else {
    // The descent starts at the rate the climb had shrunk to and changes by the inverse factor, so
    // the fall roughly mirrors the climb.
    next.y -= _currentHightStep * dt;
    if (next != pos) transform().LookAt(next);
    transform().SetPosition(next);
    if (_currentStepCof != 0) _currentHightStep /= _currentStepCof;
  }
}

engine::GameObject* EnemyBalistaArrow::Place(const engine::TemplateRef& t, const Vec3& at, const engine::Quat& rot) {
  return t ? world().Instantiate(t.name, at, rot) : nullptr;
}

void EnemyBalistaArrow::OnTriggerEnter(engine::Collider& other) {
  const int layer = other.Layer();
  const Vec3 pos = transform().Position();
  if (layer == battle::kWallsLayer || layer == battle::kGroundLayer || layer == battle::kTerrainLayer) {
    Place(layer == battle::kWallsLayer ? _wallHitEffect : _groundHitEffect, pos, engine::Quat(1, 0, 0, 0));
    // The ray starts a step back: by the time the contact is told the tip may be inside the wall.
    engine::RaycastHit hit;
    const Vec3 from = pos - transform().Forward() * kMarkRayBack;
    // The length grows by the same step, so the reach ahead of the arrow stays _raycastLength: 11
    // metres from the start with the default 10. Triggers are ignored, so a trigger volume in the
    // way doesn't take the mark.
    if (_arrowMark && world().System<engine::Physics>().Raycast(from, transform().Forward(), &hit, _raycastLength + kMarkRayBack,
                                                                engine::kAllLayers, engine::QueryTriggers::Ignore))
      Place(_arrowMark, hit.point + hit.normal * _markHeightOffset, engine::LookRotation(hit.normal));
    world().Destroy(&gameObject());
  } else if (layer == battle::kEnemiesLayer) {
    // Only an enemy unit's body is carried off; a defender or the hero is never touched.
    engine::GameObject* parent = other.gameObject().Parent();
    if (!other.CompareTag(battle::kEnemyUnitTag) || !parent || !parent->GetComponent<battle::EnemyUnit>()) return;
    Place(_humanHitEffect, pos, engine::Quat(1, 0, 0, 0));
    // Switched off before the unit is attached, so that navigation doesn't move it against the
    // arrow.
    if (auto* agent = parent->GetComponent<engine::NavAgent>()) agent->SetEnabled(false);
    parent->SetParent(&gameObject(), true);
    carried_.emplace_back(parent);
    // Only the struck child goes; its parent, the unit, stays on the arrow.
    world().Destroy(&other.gameObject());
  }
}

void EnemyBalistaArrow::SetRandomCollider() {
  if (auto* c = _arrowCollider.Get()) c->center = Vec3(0, 0, world().Rng().Range(_minColliderOffset, _maxColliderOffset));
}

void EnemyBalistaArrow::SpawnDebugBox(const Vec3& at) { Place(_debugBox, at, engine::Quat(1, 0, 0, 0)); }

}  // namespace war
