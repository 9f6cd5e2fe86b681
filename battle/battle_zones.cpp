/*
 * Keeps the lists of enemies before the wall, on it and inside the castle, fed by trigger events
 * and by direct calls. Each trigger first resolves the collider to its enemy record, and other
 * colliders are ignored. The lists hold handles, not ownership, and both zones register themselves
 * as world instances so that other code can find them.
 */
#include "battle/battle_zones.h"

#include <algorithm>

#include "battle/enemy_unit.h"
#include "engine/physics/collider.h"
#include "engine/world.h"

namespace battle {

CASTLE_COMPONENT(BeforeWallArchersArea);
CASTLE_COMPONENT(InsideCasleEnemiesArea);

namespace {

using EnemyList = std::vector<engine::Handle<EnemyUnit>>;

bool Contains(const EnemyList& list, const EnemyUnit* mob) {
  return std::any_of(list.begin(), list.end(), [mob](const auto& h) { return h.Get() == mob; });
}

/// Removes the first entry of the record; true when there was one.
bool RemoveFirst(EnemyList& list, const EnemyUnit* mob) {
  // Erasing one entry per call matters for the list before the wall, which may hold an enemy
  // twice; the order of the rest is kept.
  auto it = std::find_if(list.begin(), list.end(), [mob](const auto& h) { return h.Get() == mob; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

EnemyUnit* EnemyOfCollider(const engine::Collider& collider) {
  if (!collider.CompareTag(kEnemyUnitTag)) return nullptr;
  engine::GameObject* parent = collider.gameObject().Parent();
  return parent ? parent->GetComponent<EnemyUnit>() : nullptr;
}

// --- Before the wall ---

void BeforeWallArchersArea::OnCreated() {
  _enemiesBeforeWall.clear();
  world().SetInstance(this);
}

void BeforeWallArchersArea::OnDestroyed() { world().ClearInstance(this); }

// Entries are not checked for duplicates here: two enters and one exit leave the enemy listed
// once, so Holds stays true until the exits match the enters.
void BeforeWallArchersArea::OnTriggerEnter(engine::Collider& other) {
  EnemyUnit* mob = EnemyOfCollider(other);
  if (!mob) return;
  AddMob(mob);
  if (!battleActive) {
    battleActive = true;  // at once, so the archers start once per war
    StartRoutine(StartArchers(), "StartArchers");
  }
}

void BeforeWallArchersArea::OnTriggerExit(engine::Collider& other) {
  if (EnemyUnit* mob = EnemyOfCollider(other)) RemoveMob(mob);
}

engine::Routine BeforeWallArchersArea::StartArchers() {
  co_await engine::Wait(kArchersStartDelay);
  // The archers are looked up after the delay, not before it; with none registered by then,
  // nothing starts.
  if (auto* archers = world().Instance<IBattleArchers>()) archers->StartArchersBattle();
}

void BeforeWallArchersArea::AddMob(EnemyUnit* mob) {
  if (mob) _enemiesBeforeWall.emplace_back(mob);
}

void BeforeWallArchersArea::RemoveMob(EnemyUnit* mob) { RemoveFirst(_enemiesBeforeWall, mob); }

// An empty zone does not end the battle by itself. Clearing the flag here lets the next enemy to
// enter start the archers again.
void BeforeWallArchersArea::ResetArea() {
  battleActive = false;
  _enemiesBeforeWall.clear();
}

bool BeforeWallArchersArea::Holds(const EnemyUnit* mob) const { return Contains(_enemiesBeforeWall, mob); }

// --- On the wall and inside ---

void InsideCasleEnemiesArea::OnCreated() {
  RefreshAreas();
  world().SetInstance(this);
}

void InsideCasleEnemiesArea::OnDestroyed() { world().ClearInstance(this); }

// There is no exit handler: walking out of the trigger leaves the enemy listed until it is removed
// by a call or RefreshAreas clears the lists.
void InsideCasleEnemiesArea::OnTriggerEnter(engine::Collider& other) {
  if (EnemyUnit* mob = EnemyOfCollider(other)) AddMobInsideCastleArea(mob);
}

void InsideCasleEnemiesArea::RefreshAreas() {
  _enemiesOnWall.clear();
  _enemiesInsideCastle.clear();
}

void InsideCasleEnemiesArea::AddMobToWallArea(EnemyUnit* mob) {
  if (mob && !Contains(_enemiesOnWall, mob)) _enemiesOnWall.emplace_back(mob);
}

void InsideCasleEnemiesArea::RemoveMobFromWallArea(EnemyUnit* mob) { RemoveFirst(_enemiesOnWall, mob); }

void InsideCasleEnemiesArea::AddMobInsideCastleArea(EnemyUnit* mob) {
  if (!mob) return;
  // An enemy coming in leaves the wall list first, so the move does not leave it in both.
  RemoveFirst(_enemiesOnWall, mob);
  // A unit whose collider went off and on again enters again: list it once.
  if (!Contains(_enemiesInsideCastle, mob)) _enemiesInsideCastle.emplace_back(mob);
}

void InsideCasleEnemiesArea::RemoveMobInsideCastleArea(EnemyUnit* mob) { RemoveFirst(_enemiesInsideCastle, mob); }

}  // namespace battle
