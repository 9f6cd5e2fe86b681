/*
 * Works out how many places each post still has from its limits and counters, and passes army-wide
 * calls on to the units. The counters and the unit lists are separate state: Counter gives access
 * to the numbers, Add and Remove change the lists, and neither updates the other here. The limits
 * arrive by two routes, read from the post managers in OnCreated or written by a manager when it
 * lays out its places, so either side may be created first.
 */
#include "defence/population/new_population_controller.h"

#include <algorithm>

#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "defence/posts/castle_defence_line_manager.h"
#include "defence/posts/guard_manager.h"
#include "defence/posts/wall_manager.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(NewPopulationController);

void NewPopulationController::OnCreated() {
  world().SetInstance<NewPopulationController>(this);
  world().SetInstance<war::IDefendingArmy>(this);
  _allSoldiers.clear();
  _allArchers.clear();
  _allKnights.clear();
  // The post managers live in the game scene and lay out their places before
  // this scene is added, when they find no tally to write their limits into.
  if (const auto* wall = WallManager::I(world())) {
    _soldiersOnWallLimit = static_cast<int>(wall->wallMeleePositions.size());
    _archersOnWallLimit = static_cast<int>(wall->wallShootPositions.size());
  }
  if (const auto* line = CastleDefenceLineManager::I(world())) {
    _soldiersBeforeGateLimit = static_cast<int>(line->castleDefLineMeleePositions.size());
    _archersBeforeGateLimit = static_cast<int>(line->castleDefLineArchersPositions.size());
  }
  if (auto* guard = GuardManager::I(world())) {
    guard->LayOut();  // done once; its own first frame may not have come yet
    _soldiersGuardingGateLimit = static_cast<int>(guard->_soldiersPositions.size());
    _archersGuardingGateLimit = 0;
  }
}

void NewPopulationController::OnDestroyed() {
  world().ClearInstance<NewPopulationController>(this);
  world().ClearInstance<war::IDefendingArmy>(this);
}

// The row is the post and the column the unit type, so (4, 1) is the resting archers. The table
// holds addresses of this object's own members, which lets the non-const overload hand out a
// writable counter from the same lookup. The range check must stay ahead of the indexing, and
// callers with unchecked numbers must test for null.
const int* NewPopulationController::Counter(int place, int unitType) const {
  const int* table[5][3] = {
      {&_curSoldiersOnWall, &_curArchersOnWall, &_curKnightsOnWall},
      {&_curSoldiersBeforeGate, &_curArchersBeforeGate, &_curKnightsBeforeGate},
      {&_curSoldiersGuardingGate, &_curArchersGuardingGate, &_curKnightsGuardingGate},
      {&_curSoldiersPatrollingCity, &_curArchersPatrollingCity, &_curKnightsPatrollingCity},
      {&_curSoldiersResting, &_curArchersResting, &_curKnightsResting},
  };
  if (place < 0 || place > 4 || unitType < 0 || unitType > 2) return nullptr;
  return table[place][unitType];
}

int NewPopulationController::LiveCount(core::UnitLocation post, core::UnitType type) const {
  const int* c = Counter(static_cast<int>(post), static_cast<int>(type));
  return c ? *c : 0;
}

int NewPopulationController::GetLimit(int place, int unitType) const {
  if (unitType < 0 || unitType > 2) return 0;
  // Knights (2) take the melee limit, so only archers branch off. Post 4 ignores the type.
  const bool archer = unitType == 1;
  switch (place) {
    case 0: return archer ? _archersOnWallLimit : _soldiersOnWallLimit;
    case 1: return archer ? _archersBeforeGateLimit : _soldiersBeforeGateLimit;
    case 2: return archer ? _archersGuardingGateLimit : _soldiersGuardingGateLimit;
    case 3: return archer ? _archersPatrollingCityLimit : _soldiersPatrollingCityLimit;
    case 4: return _soldiersRestingLimit;
    default: return 0;
  }
}

// With a patrol limit of 2, one swordsman and two knights there give 2 - 1 - 2 = -1. At rest, 10
// swordsmen, 5 archers and 3 knights leave 99 - 18 = 81, whichever type is asked about.
int NewPopulationController::GetEmptyPlacesNumber(int place, int unitType) const {
  if (place < 0 || place > 4 || unitType < 0 || unitType > 2) return 0;
  auto count = [&](int type) { return LiveCount(static_cast<core::UnitLocation>(place), static_cast<core::UnitType>(type)); };
  const int limit = GetLimit(place, unitType);
  if (place == 4) return limit - count(0) - count(1) - count(2);
  // Swordsmen and knights share the melee places.
  if (unitType == 1) return limit - count(1);
  return limit - count(0) - count(2);
}

void NewPopulationController::Add(UnitList& list, IPopulationUnit& unit) {
  // The interface does not derive from Component, so only a dynamic_cast can cross from one base
  // of the unit to the other. Remove makes the same cast, so both work with the same pointer.
  list.emplace_back(dynamic_cast<engine::Component*>(&unit));
}

void NewPopulationController::Remove(UnitList& list, IPopulationUnit& unit) {
  auto* c = dynamic_cast<engine::Component*>(&unit);
  list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& h) { return h.Get() == c; }), list.end());
}

void NewPopulationController::ForEachLiving(UnitList& list, const std::function<void(IPopulationUnit&)>& fn) {
  // The snapshot keeps the walk sound when a call changes the list.
  const UnitList walk = list;
  for (const auto& h : walk) {
    auto* c = h.Get();
    auto* unit = c && !c->Destroyed() ? dynamic_cast<IPopulationUnit*>(c) : nullptr;
    if (!unit) {
      // Erases from the real list, not from the copy being walked. A dead unit whose object still
      // exists keeps its entry and is merely passed over below.
      list.erase(std::remove(list.begin(), list.end(), h), list.end());
      continue;
    }
    if (!unit->IsDead()) fn(*unit);
  }
}

void NewPopulationController::StartCelebrating() {
  if (auto* sounds = core::AudioManager::I(world())) sounds->VictoryCry();
  ForEachLiving(_allSoldiers, [](IPopulationUnit& u) { u.StartCelebrating(); });
  ForEachLiving(_allArchers, [](IPopulationUnit& u) { u.StartCelebrating(); });
}

void NewPopulationController::SendEverybodyToRest() {
  constexpr int kRest = 4;
  ForEachLiving(_allSoldiers, [](IPopulationUnit& u) { u.SetOrderState(kRest); });
  ForEachLiving(_allArchers, [](IPopulationUnit& u) { u.SetOrderState(kRest); });
}

void NewPopulationController::DestroyArmy() {
  for (UnitList* list : {&_allSoldiers, &_allArchers}) {
    ForEachLiving(*list, [this](IPopulationUnit& u) {
      world().Destroy(&dynamic_cast<engine::Component&>(u).gameObject());
    });
    // The walk skips dead units, so their handles are still listed here and go now.
    list->clear();
  }
}

void NewPopulationController::ResetAllValues() {
  // Both loops stay inside Counter's range, so its result is never null and needs no test; a wider
  // bound would break that.
  for (int p = 0; p < 5; ++p)
    for (int t = 0; t < 3; ++t) *Counter(p, t) = 0;
}

void NewPopulationController::RemoveFromSavings(int orderState, core::UnitType type) {
  // Orders outside the five posts, such as the 7 that NewKnightAI uses for none, change nothing.
  // The -1 below is a change to the saved number, not its new value.
  if (orderState < 0 || orderState > 4) return;
  if (auto* saves = core::SavesManager::I(world()))
    saves->SaveArmyCounter(static_cast<core::UnitLocation>(orderState), type, -1);
}

void NewPopulationController::RemoveSoldierFromSavings(int orderState) { RemoveFromSavings(orderState, core::UnitType::Swordsmen); }
void NewPopulationController::RemoveArcherFromSavings(int orderState) { RemoveFromSavings(orderState, core::UnitType::Archer); }
void NewPopulationController::RemoveKnightFromSavings(int orderState) { RemoveFromSavings(orderState, core::UnitType::Knight); }

}  // namespace defence
