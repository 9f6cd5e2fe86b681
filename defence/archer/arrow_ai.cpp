/*
 * Gives an arrow its velocity once, in SetTarget or FlyOverWall, then leaves the flight to the
 * rigid body. The per-frame step only turns a lob along its path or halts a straight arrow whose
 * target is gone. The first contact with an enemy-tagged collider sets _stuckInBody, which ends
 * that step and shuts out later contacts. The damage range is read at that contact, so SetDamage
 * must come before it.
 */
#include "defence/archer/arrow_ai.h"

#include <glm/geometric.hpp>

#include "battle/enemy_unit.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(ArrowAI);

engine::RigidBody* ArrowAI::Body() {
  if (auto* rb = GetComponent<engine::RigidBody>()) return rb;
  // Flight is always on a body so that contacts are swept; a template
  // without one gets a plain one.
  auto* rb = gameObject().AddComponent<engine::RigidBody>();
  rb->useGravity = false;
  return rb;
}

void ArrowAI::OnFirstFrame() {
  if (engine::GameObject* first = gameObject().Child(0)) _hitSounds = engine::SourcesOnChildren(*first);
  StartTimer("DestroySelf", _lifeTime, 0, [this] { DestroySelf(); });
}

void ArrowAI::SetDamage(float minDamage, float maxDamage) {
  _minDamage = minDamage;
  _maxDamage = maxDamage;
}

void ArrowAI::SetTarget(engine::GameObject* target, int /*battleState*/) {
  if (!target) return;
  _cutTarget = engine::Handle<engine::GameObject>(target);
  hasTarget_ = true;
  _heightOffsetVec = engine::Vec3(0, _heightOffset, 0);
  const engine::Vec3 aim = target->transform.Position() + _heightOffsetVec;
  const engine::Vec3 d = aim - transform().Position();
  const float len = glm::length(d);
  // An arrow already at the aim point has no direction to normalise, so it gets a zero vector and
  // keeps its rotation. An offset of (3, 0, 4) has length 5 and gives (0.6, 0, 0.8), at speed 20 a
  // velocity of (12, 0, 16).
  _moveVec = len > 1e-6f ? d / len : engine::Vec3(0);
  if (len > 1e-6f) transform().SetRotation(engine::LookRotation(_moveVec));
  engine::RigidBody* rb = Body();
  rb->useGravity = false;
  rb->SetVelocity(_moveVec * _speed);
}

void ArrowAI::FlyOverWall() {
  engine::RigidBody* rb = Body();
  // The turn has to precede the launch, since the velocity is taken from the forward direction it
  // leaves.
  transform().RotateYaw(float(world().Rng().Range(kLobYawMin, kLobYawMaxExclusive)));
  _overWall = true;
  rb->useGravity = true;
  launchSpeed_ = world().Rng().Range(_overWallSpeedMin, _overWallSpeedMax);
  rb->SetVelocity(transform().Forward() * launchSpeed_);
}

void ArrowAI::OnFrame() {
  if (_stuckInBody) return;
  auto* rb = GetComponent<engine::RigidBody>();
  if (!rb) return;
  if (_overWall) {
    const engine::Vec3 v = rb->Velocity();
    if (glm::length(v) > 1e-4f) transform().SetRotation(engine::LookRotation(v));
    return;
  }
  // A straight arrow whose target was removed stops where it is and waits
  // for its life timer.
  if (hasTarget_ && !_cutTarget) {
    rb->SetVelocity(engine::Vec3(0));
    hasTarget_ = false;
  }
}

void ArrowAI::OnTriggerEnter(engine::Collider& other) {
  // Once stuck the arrow hurts nobody else, whatever it still touches.
  if (_stuckInBody || gameObject().Destroyed()) return;
  if (!other.CompareTag(battle::kEnemyUnitTag)) return;
  _stuckInBody = true;
  if (auto* rb = GetComponent<engine::RigidBody>()) {
    rb->SetVelocity(engine::Vec3(0));
    rb->SetEnabled(false);
  }
  for (auto* c : gameObject().GetComponents<engine::Collider>()) c->SetEnabled(false);
  gameObject().SetParent(&other.gameObject(), true);
  if (_hitParticle) world().Instantiate(_hitParticle.name, transform().Position());
  // Damage goes to the parent of the touched object; without an EnemyUnit there the arrow still
  // sticks but harms nothing.
  engine::GameObject* owner = other.gameObject().Parent();
  if (auto* enemy = owner ? owner->GetComponent<battle::EnemyUnit>() : nullptr) {
    // Read before the damage, so that a hit on an enemy already dead adds no kill.
    const bool wasAlive = !enemy->IsDead();
    enemy->GetDamage(world().Rng().Range(_minDamage, _maxDamage));
    if (wasAlive && enemy->IsDead()) ++ArcherKills::Of(world()).count;
  }
  engine::PlayRandom(_hitSounds, world().Rng());
  // The life timer keeps running beside this: with 4.5 s of life, an arrow that sticks at 4.2 s
  // goes at 4.5 s, not 4.8 s.
  StartRoutine(DestroyAfter(kStuckLifeTime), "DestroyAfterTouch");
}

void ArrowAI::DestroySelf() {
  if (!gameObject().Destroyed()) world().Destroy(&gameObject());
}

engine::Routine ArrowAI::DestroyAfter(double seconds) {
  co_await engine::Wait(seconds);
  DestroySelf();
}

engine::Routine ArrowAI::DestroyAfterTime() {
  co_await engine::Wait(_destroyTime);
  DestroySelf();
}

}  // namespace defence
