/*
 * Pairs peace and war markers into matching places for the gate guard, and keeps the list of units
 * ordered to the gate. The layout runs once, on the first frame or earlier if a place list is
 * asked for before that. Adding and removing a unit move the shared counters along with the list,
 * and orders, mode changes and gate hits reach the guards through that same list.
 */
#include "defence/posts/guard_manager.h"

#include "battle/ground.h"
#include "core/partners.h"
#include "defence/posts/post_lists.h"
#include "defence/soldier/new_soldier_ai.h"

namespace defence {

CASTLE_COMPONENT(GuardManager);

void GuardManager::OnCreated() {
  world().SetInstance<GuardManager>(this);
  _curGuardsMode = MODES::PEACE;
  curGuardsList.clear();
}

void GuardManager::OnFirstFrame() { LayOut(); }

void GuardManager::OnDestroyed() { world().ClearInstance<GuardManager>(this); }

engine::Vec3 GuardManager::FindPointOnTerrain(const engine::Vec3& pos) { return battle::DropPoint(world(), pos, _raycastDist, _wallLayer); }

void GuardManager::LayOut() {
  // A second layout would swap in fresh empty places while units may still hold the old ones.
  if (laidOut_) return;
  laidOut_ = true;
  _soldiersPositions.clear();
  _soldiersWarPositions.clear();
  for (std::size_t i = 0; i < _soldiersPlacePoitns.size(); ++i) {
    const auto* peaceMarker = _soldiersPlacePoitns[i].Get();
    // The war list may be shorter than the peace list; the missing tail reads as null. With 3
    // peace and 2 war markers, at most 2 pairs are made.
    const auto* warMarker = i < _soldiersWarPlacePoits.size() ? _soldiersWarPlacePoits[i].Get() : nullptr;
    // A guard needs both of its places; a marker pair with a gap is left out.
    if (!peaceMarker || !warMarker) continue;
    auto peace = std::make_shared<DefendPlace>();
    peace->position = FindPointOnTerrain(peaceMarker->transform.Position());
    peace->dir = engine::Vec3(0, 0, 1);
    auto war = std::make_shared<DefendPlace>();
    war->position = FindPointOnTerrain(warMarker->transform.Position());
    war->dir = engine::Vec3(0, 0, -1);
    _soldiersPositions.push_back(std::move(peace));
    _soldiersWarPositions.push_back(std::move(war));
  }
  if (auto* population = posts::Population(world())) {
    // The limit counts complete pairs, not markers, so it never promises a guard a place that was
    // not laid out.
    population->_soldiersGuardingGateLimit = int(_soldiersPositions.size());
    population->_archersGuardingGateLimit = 0;
  }
}

std::vector<DefendPlacePtr>& GuardManager::PlacesForCurrentMode() {
  // A caller may come before the first frame, when the lists would still be empty. Preparation
  // still gets the peace places; WAR alone switches to the war list.
  LayOut();
  return core::CurrentWorldMode(world()) == core::WorldModes::WAR ? _soldiersWarPositions : _soldiersPositions;
}

void GuardManager::AddUnit(battle::Defender& def) {
  // The captain stands in the list and gets the war mode, but no counter follows him.
  if (const auto type = ClassifyUnit(def)) CountUnit(world(), core::UnitLocation::Guard, *type, +1);
  curGuardsList.emplace_back(&def);
}

void GuardManager::RemoveUnit(battle::Defender& def) {
  if (const auto type = ClassifyUnit(def)) CountUnit(world(), core::UnitLocation::Guard, *type, -1);
  posts::Drop(curGuardsList, def);
}

void GuardManager::SendTo(int soldierType, int targetPos) {
  if (SoldierBase* unit = posts::FirstOfType(curGuardsList, soldierType)) unit->SetOrderState(targetPos);
}

void GuardManager::SetArmyMode(int modeNum) {
  posts::ForEachWith<NewSoldierAI>(curGuardsList, [modeNum](NewSoldierAI& ai) { ai.SetMode(modeNum); });
}

void GuardManager::RefreshPositions() {
  // The places stay where they are and are just marked free, so no new layout is needed. The
  // population counters are not changed here.
  for (auto& place : _soldiersPositions) place->empty = true;
  for (auto& place : _soldiersWarPositions) place->empty = true;
  curGuardsList.clear();
}

void GuardManager::AllGuardsTakeDamageFromGate(bool gateBroken) {
  // Each flinch runs on its guard, so a guard that falls or is ordered away
  // meanwhile takes its routine with it.
  posts::ForEachWith<NewSoldierAI>(curGuardsList, [gateBroken](NewSoldierAI& ai) {
    if (!ai.IsDead()) ai.StartRoutine(ai.TakeDamageFromGate(gateBroken), "TakeDamageFromGate");
  });
}

}  // namespace defence
