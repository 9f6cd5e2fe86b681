#include "war/artillery/castle_catapult_ai.h"

#include "battle/ground.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

CASTLE_COMPONENT(CastleCatapultAI);

using engine::Vec3;

void CastleCatapultAI::OnCreated() {
  _sounds = engine::Handle<BallistaSounds>(GetComponent<BallistaSounds>());
  _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
}

void CastleCatapultAI::OnFirstFrame() {
  magazine_.entries = _loadedStones;
  magazine_.RecordPose();
}

void CastleCatapultAI::OnFrame() {
  if (_broken) return;
  if (_attackMode && !_loaded) {
    _loaded = true;
    StartRoutine(Reload(), "Reload");
  }
}

void CastleCatapultAI::InitValues(const Vec3& spawnPoint, const Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                                  NewWaveSpawner* newWaveSpawner) {
  _spawnPoint = spawnPoint;
  _enterWorldPoint = enterWorldPoint;
  _gatherPlace = std::move(gatherPlace);
  _newWaveSpawner = engine::Handle<NewWaveSpawner>(newWaveSpawner);
}

void CastleCatapultAI::SetActionState(int state) {
  static const char* const kTriggers[] = {"IsIdle", "IsWalk", "IsHit", "IsReload"};
  if (state < 0 || state > 3) return;
  _isOnIdle = state != 1;
  if (auto* a = _animator.Get()) a->SetTrigger(kTriggers[state]);
}

Vec3 CastleCatapultAI::FindPointOnTerrain(const Vec3& pos) const {
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

engine::Routine CastleCatapultAI::Reload() {
  SetActionState(3);
  if (auto* s = _sounds.Get()) s->StartLoading();
  _reloadTime = world().Rng().Range(_minReloadTime, _maxReloadTime);
  co_await engine::Wait(0.75 * _reloadTime);
  magazine_.Load(_type == TYPE::CATAPULT ? _stoneSpawnPlace.Get() : _shootDirection.Get());
  if (auto* s = _sounds.Get()) {
    s->StopLoading();
    s->ArrowLoadedSound();
  }
  co_await engine::Wait(0.25 * _reloadTime);
  StartRoutine(Fire(), "Fire");
}

engine::Routine CastleCatapultAI::Fire() {
  SetActionState(2);
  co_await engine::Wait(_timeBeforeStoneSpawn);
  if (auto* s = _sounds.Get()) s->ShootSound();
  _curShootForce = world().Rng().Range(_minForce, _maxForce);
  const engine::GameObject* dir = _shootDirection.Get();
  const Vec3 forward = dir ? dir->transform.Forward() : transform().Forward();
  magazine_.Launch(_curShootForce, engine::LookRotation(forward));
  ++shots_;
  _loaded = false;
}

void CastleCatapultAI::DestroySelf() {
  world().GetLog().Info("Catapult Destroyed");
  StopAllRoutines();
  StartRoutine(Break(), "Break");
}

engine::Routine CastleCatapultAI::Break() {
  _broken = true;
  for (auto* r : {_mainPartRenderer.Get(), _rotatePartRenderer.Get(), _reloadMechRenderer.Get()})
    if (r) r->SetEnabled(false);
  if (auto* b = _breakParticle.Get()) b->SetActive(true);
  co_await engine::Wait(2.0);
  world().Destroy(&gameObject());
}

}  // namespace war
