/*
 * Keeps the list of units ordered to patrol the city and passes orders and mode changes on to
 * them. Creation registers the instance and writes the patrol's limits; after that AddUnit and
 * RemoveUnit keep the Patrol counters in step with the list.
 */
#include "defence/posts/patrol_manager.h"

#include "battle/ground.h"
#include "defence/posts/post_lists.h"
#include "defence/soldier/new_soldier_ai.h"

namespace defence {

CASTLE_COMPONENT(PatrolManager);

void PatrolManager::OnCreated() {
  world().SetInstance<PatrolManager>(this);
  curSoldiersPatrolList.clear();
  if (auto* population = posts::Population(world())) {
    // With no places to count, the limits come from the class constants: 2 melee units and 0
    // archers.
    population->_soldiersPatrollingCityLimit = kSoldiersLimit;
    population->_archersPatrollingCityLimit = kArchersLimit;
  }
}

void PatrolManager::OnDestroyed() { world().ClearInstance<PatrolManager>(this); }

engine::Vec3 PatrolManager::FindPointOnTerrain(const engine::Vec3& pos) { return battle::DropPoint(world(), pos, _raycastDist, _wallLayer); }

void PatrolManager::AddUnit(battle::Defender& def) {
  if (const auto type = ClassifyUnit(def)) CountUnit(world(), core::UnitLocation::Patrol, *type, +1);
  curSoldiersPatrolList.emplace_back(&def);
}

void PatrolManager::RemoveUnit(battle::Defender& def) {
  // The drop below runs for uncounted units too, because AddUnit lists them as well.
  if (const auto type = ClassifyUnit(def)) CountUnit(world(), core::UnitLocation::Patrol, *type, -1);
  posts::Drop(curSoldiersPatrolList, def);
}

void PatrolManager::SendTo(int soldierType, int targetPos) {
  if (SoldierBase* unit = posts::FirstOfType(curSoldiersPatrolList, soldierType)) unit->SetOrderState(targetPos);
}

void PatrolManager::SetArmyMode(int modeNum) {
  posts::ForEachWith<NewSoldierAI>(curSoldiersPatrolList, [modeNum](NewSoldierAI& ai) { ai.SetMode(modeNum); });
}

// There are no places to free, and the counters are left as they stand.
void PatrolManager::RefreshPositions() { curSoldiersPatrolList.clear(); }

}  // namespace defence
