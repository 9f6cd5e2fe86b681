#pragma once
// Small helpers the post managers share for their unit lists.

#include <algorithm>
#include <vector>

#include "battle/defender.h"
#include "defence/population/new_population_controller.h"
#include "defence/posts/defend_place.h"
#include "defence/soldier/soldier_base.h"
#include "engine/world.h"

namespace defence::posts {

using UnitList = std::vector<engine::Handle<battle::Defender>>;

/// Removes the first entry of the unit: a guard that re-picks its place is
/// added before it leaves, and keeps one entry.
inline void Drop(UnitList& list, const battle::Defender& def) {
  auto it = std::find_if(list.begin(), list.end(), [&def](const engine::Handle<battle::Defender>& h) { return h.Get() == &def; });
  if (it != list.end()) list.erase(it);
}

inline bool Holds(const UnitList& list, const battle::Defender& def) {
  return std::any_of(list.begin(), list.end(), [&def](const engine::Handle<battle::Defender>& h) { return h.Get() == &def; });
}

/// The first unit of the list, in list order, of that type, or null.
inline SoldierBase* FirstOfType(const UnitList& list, int soldierType) {
  for (const auto& h : list)
    if (battle::Defender* d = h.Get(); d && !d->Destroyed() && IsUnitOfType(*d, soldierType))
      if (auto* unit = d->gameObject().GetComponent<SoldierBase>()) return unit;
  return nullptr;
}

/// The population controller: the single instance, else the first found by type.
inline NewPopulationController* Population(engine::World& world) {
  if (auto* p = NewPopulationController::I(world)) return p;
  return world.FindObjectOfType<NewPopulationController>(true);
}

/// Every unit of a snapshot of the list that carries an AI of type T; the
/// snapshot keeps the walk sound when a call changes the list.
template <class T, class Fn>
void ForEachWith(const UnitList& list, Fn fn) {
  const UnitList walk = list;
  for (const auto& h : walk)
    if (battle::Defender* d = h.Get(); d && !d->Destroyed())
      if (auto* ai = d->gameObject().GetComponent<T>()) fn(*ai);
}

}  // namespace defence::posts
