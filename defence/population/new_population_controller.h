#pragma once
// The army's tally: for each of the five posts how many units of each type
// may stand there (the limits, written by the post managers when they lay
// out their places) and how many are ordered there now (the counters, moved
// by the post managers). It also keeps the living swordsmen, knights and
// archers so the whole army can celebrate, go to rest or vanish at once.
//
// A scene component, the world's single instance while it lives.

#include <functional>
#include <vector>

#include "core/partners.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "war/partners.h"

namespace defence {

/// What the tally asks of a living unit; implemented by the unit AI beside
/// engine::Component.
class IPopulationUnit {
 public:
  virtual ~IPopulationUnit() = default;
  virtual bool IsDead() const = 0;
  virtual void StartCelebrating() = 0;
  /// A post order (0 wall ... 4 rest).
  virtual void SetOrderState(int order) = 0;
};

class NewPopulationController final : public engine::Component,
                                      public core::IPopulationCounts,
                                      public core::IPopulationReset,
                                      public war::IDefendingArmy {
 public:
  enum class Positions { WALL = 0, BEFORE_WALL = 1, GUARD = 2, PATROL = 3, REST = 4 };
  enum class SoldierType { SOLDIER = 0, ARCHER = 1, KNIGHT = 2 };

  int maxArmyQuantity = 100;  ///< Read by nothing.
  // Limits: melee places (swordsmen and knights together) and archer places.
  int _soldiersOnWallLimit = 0, _archersOnWallLimit = 0;
  int _soldiersBeforeGateLimit = 0, _archersBeforeGateLimit = 0;
  int _soldiersGuardingGateLimit = 0, _archersGuardingGateLimit = 0;
  int _soldiersPatrollingCityLimit = 2, _archersPatrollingCityLimit = 0;
  int _soldiersRestingLimit = 99;  ///< All three types together.
  // Units of each type ordered to each post now.
  int _curSoldiersOnWall = 0, _curArchersOnWall = 0, _curKnightsOnWall = 0;
  int _curSoldiersBeforeGate = 0, _curArchersBeforeGate = 0, _curKnightsBeforeGate = 0;
  int _curSoldiersGuardingGate = 0, _curArchersGuardingGate = 0, _curKnightsGuardingGate = 0;
  int _curSoldiersPatrollingCity = 0, _curArchersPatrollingCity = 0, _curKnightsPatrollingCity = 0;
  int _curSoldiersResting = 0, _curArchersResting = 0, _curKnightsResting = 0;

  static void Fields(engine::FieldList<NewPopulationController>& f) {
    using C = NewPopulationController;
    f("maxArmyQuantity", &C::maxArmyQuantity)("_soldiersOnWallLimit", &C::_soldiersOnWallLimit)(
        "_archersOnWallLimit", &C::_archersOnWallLimit)("_soldiersBeforeGateLimit", &C::_soldiersBeforeGateLimit)(
        "_archersBeforeGateLimit", &C::_archersBeforeGateLimit)("_soldiersGuardingGateLimit", &C::_soldiersGuardingGateLimit)(
        "_archersGuardingGateLimit", &C::_archersGuardingGateLimit)(
        "_soldiersPatrollingCityLimit", &C::_soldiersPatrollingCityLimit)(
        "_archersPatrollingCityLimit", &C::_archersPatrollingCityLimit)("_soldiersRestingLimit", &C::_soldiersRestingLimit);
  }

  static NewPopulationController* I(const engine::World& world) { return world.Instance<NewPopulationController>(); }

  void OnCreated() override;
  void OnDestroyed() override;

  /// Free places of a post for a type; not clamped, so an overfull post is
  /// negative. 0 for any other post or type.
  int GetEmptyPlacesNumber(int place, int unitType) const;
  /// The limit of a post for a type, by the same table; 0 for others.
  int GetLimit(int place, int unitType) const;
  /// The counter of a post and type, or null for others.
  int* Counter(int place, int unitType) {
    return const_cast<int*>(static_cast<const NewPopulationController*>(this)->Counter(place, unitType));
  }
  const int* Counter(int place, int unitType) const;
  int LiveCount(core::UnitLocation post, core::UnitType type) const override;
  int EmptyPlaces(core::UnitLocation post, core::UnitType type) const override {
    return GetEmptyPlacesNumber(static_cast<int>(post), static_cast<int>(type));
  }

  /// The victory cry, then every living swordsman, knight and archer celebrates.
  void StartCelebrating() override;
  /// Every living unit is ordered to rest.
  void SendEverybodyToRest();
  /// Destroys every living unit's object and empties the lists; dead ones
  /// finish their own death. The counters stay until the next rebuild.
  void DestroyArmy() override;
  /// All 15 counters := 0; the limits stay.
  void ResetAllValues() override;
  void ZeroStartTest() { ResetAllValues(); }
  /// Subtracts 1 from the saved counter of that post (0..4) in any mode.
  void RemoveSoldierFromSavings(int orderState);
  void RemoveArcherFromSavings(int orderState);
  void RemoveKnightFromSavings(int orderState);

  // The unit AI enters itself on its first frame and leaves when it dies.
  // unit must be a component.
  void AddSoldier(IPopulationUnit& unit) { Add(_allSoldiers, unit); }
  void RemoveSoldier(IPopulationUnit& unit) { Remove(_allSoldiers, unit); }
  void AddArcher(IPopulationUnit& unit) { Add(_allArchers, unit); }
  void RemoveArcher(IPopulationUnit& unit) { Remove(_allArchers, unit); }
  void AddKnight(IPopulationUnit& unit) { Add(_allKnights, unit); }
  void RemoveKnight(IPopulationUnit& unit) { Remove(_allKnights, unit); }
  std::size_t SoldiersCount() const { return _allSoldiers.size(); }
  std::size_t ArchersCount() const { return _allArchers.size(); }

 private:
  using UnitList = std::vector<engine::Handle<engine::Component>>;
  static void Add(UnitList& list, IPopulationUnit& unit);
  static void Remove(UnitList& list, IPopulationUnit& unit);
  /// Calls fn on every entry whose object still exists, dropping the others.
  static void ForEachLiving(UnitList& list, const std::function<void(IPopulationUnit&)>& fn);
  void RemoveFromSavings(int orderState, core::UnitType type);

  UnitList _allSoldiers;  ///< Swordsmen and knights.
  UnitList _allArchers;
  UnitList _allKnights;   ///< Units of the older standalone knight AI; read by nothing here.
};

}  // namespace defence
