/*
 * Runs the repeating load-and-fire cycle of an artillery piece over a magazine of reused
 * projectiles. CycleStep starts Reload when firing is on and no cycle is under way. Reload shows
 * the current projectile part-way through its wait and then starts the piece's own Fire;
 * LaunchShot sends the projectile off and clears _loaded, which lets the next cycle begin.
 * OnFirstFrame has to fill the magazine before the first Load.
 */
#include "war/artillery/catapult_cycle.h"

#include "battle/ground.h"
#include "engine/world.h"
#include "war/artillery/catapult_ai.h"
#include "war/artillery/ballista_arrow_new.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

using engine::Vec3;

namespace {

/// The projectile is loaded at this share of the reload time, fired at its end.
constexpr double kLoadedAt = 0.75;

const char* TriggerOf(CatapultCycle::ActionState state) {
  using S = CatapultCycle::ActionState;
  switch (state) {
    case S::IDLE: return "IsIdle";
    case S::WALK: return "IsWalk";
    case S::HIT: return "IsHit";
    case S::RELOAD: return "IsReload";
  }
  return nullptr;
}

}  // namespace

// --- The magazine ---

void Magazine::RecordPose() {
  // Load puts reused projectiles back into this pose, so it must be read before entry 0 is first
  // launched.
  if (entries.empty() || !entries[0]) return;
  loadedPos = entries[0]->transform.LocalPosition();
  loadedRot = entries[0]->transform.LocalRotation();
}

engine::GameObject* Magazine::Current() const {
  if (current < 0 || std::size_t(current) >= entries.size()) return nullptr;
  return entries[std::size_t(current)].Get();
}

void Magazine::Load(engine::GameObject* holder) {
  engine::GameObject* entry = Current();
  if (!entry) return;
  // On the first pass the projectiles are used where they were placed; after a wrap they have
  // flown and need the reset.
  if (!firstShoot) {
    if (auto* p = entry->GetComponent<BallistaArrowNew>()) p->Restructure();
    entry->SetParent(holder, false);
    entry->transform.SetLocalPosition(loadedPos);
    entry->transform.SetLocalRotation(loadedRot);
  }
  entry->SetActive(true);
}

void Magazine::Launch(float force, const engine::Quat& rotation) {
  if (engine::GameObject* entry = Current()) {
    entry->SetParent(nullptr, true);
    if (auto* p = entry->GetComponent<BallistaArrowNew>()) p->Fly(force, rotation);
  }
  // Advances even if the entry is gone, so an empty handle costs one shot. With three entries the
  // third launch wraps current to 0 and ends the first pass.
  ++current;
  if (current >= int(entries.size())) {
    current = 0;
    firstShoot = false;
  }
}

// --- The piece ---

void CatapultCycle::OnFirstFrame() {
  magazine_.entries = _loadedStones;
  magazine_.RecordPose();
}

void CatapultCycle::InitValues(const Vec3& spawnPoint, const Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                               NewWaveSpawner* newWaveSpawner) {
  _spawnPoint = spawnPoint;
  _enterWorldPoint = enterWorldPoint;
  _gatherPlace = std::move(gatherPlace);
  _newWaveSpawner = engine::Handle<NewWaveSpawner>(newWaveSpawner);
}

void CatapultCycle::SetActionState(ActionState state) {
  const char* trigger = TriggerOf(state);
  if (!trigger) return;
  _isOnIdle = state != ActionState::WALK;
  if (auto* a = _animator.Get()) a->SetTrigger(trigger);
}

Vec3 CatapultCycle::FindPointOnTerrain(const Vec3& pos) const {
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

void CatapultCycle::CycleStep() {
  if (_attackMode && !_loaded) {
    // Set when the cycle starts, not when the projectile appears, so the next frames don't start a
    // second Reload.
    _loaded = true;
    StartRoutine(Reload(), "Reload");
  }
}

engine::Routine CatapultCycle::Reload() {
  if (ShowsReload()) SetActionState(ActionState::RELOAD);
  if (auto* s = _sounds.Get()) s->StartLoading();
  _reloadTime = world().Rng().Range(_minReloadTime, _maxReloadTime);
  // A drawn time of 4 seconds shows the projectile at 3 and starts Fire at 4. _attackMode is not
  // read again, so switching it off doesn't stop a reload under way.
  co_await engine::Wait(kLoadedAt * _reloadTime);
  magazine_.Load(_type == TYPE::CATAPULT ? _stoneSpawnPlace.Get() : _shootDirection.Get());
  if (auto* s = _sounds.Get()) {
    s->StopLoading();
    s->ArrowLoadedSound();
  }
  co_await engine::Wait((1 - kLoadedAt) * _reloadTime);
  StartRoutine(Fire(), "Fire");
}

void CatapultCycle::LaunchShot() {
  const engine::GameObject* dir = _shootDirection.Get();
  const Vec3 forward = dir ? dir->transform.Forward() : transform().Forward();
  magazine_.Launch(_curShootForce, engine::LookRotation(forward));
  ++shots_;
  _loaded = false;
}

}  // namespace war
