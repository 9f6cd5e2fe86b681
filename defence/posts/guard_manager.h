#pragma once
// The gate guard (post 2): one peace place and one war place per guard,
// under index-matched scene markers, laid out on its first frame; it writes
// the guard's limits into the population controller, counts and keeps the
// units ordered there, and makes them flinch when the gate is hit.
//
// A scene component, the world's single instance while it lives.

#include <vector>

#include "battle/layers.h"
#include "core/partners.h"
#include "defence/posts/defend_place.h"
#include "engine/handle.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace defence {

class GuardManager final : public engine::Component, public core::IPostManager, public core::IGateGuards, public IUnitPost {
 public:
  enum class MODES { PEACE = 0, PREPARE = 1, WAR = 2 };

  // --- Set on the scene object ---
  float _raycastDist = 10;  ///< Length of the downward ray. Metres.
  engine::LayerMask _wallLayer = engine::LayerBit(battle::kGroundLayer);  ///< Where the places are dropped.
  std::vector<engine::Handle<engine::GameObject>> _soldiersPlacePoitns;    ///< Marker i: guard i's peace place.
  std::vector<engine::Handle<engine::GameObject>> _soldiersWarPlacePoits;  ///< Marker i: guard i's war place.

  static void Fields(engine::FieldList<GuardManager>& f) {
    f("_raycastDist", &GuardManager::_raycastDist)("_wallLayer", &GuardManager::_wallLayer)(
        "_soldiersPlacePoitns", &GuardManager::_soldiersPlacePoitns)(
        "_soldiersWarPlacePoits", &GuardManager::_soldiersWarPlacePoits);
  }

  static GuardManager* I(const engine::World& world) { return world.Instance<GuardManager>(); }

  std::vector<DefendPlacePtr> _soldiersPositions;     ///< Peace places.
  std::vector<DefendPlacePtr> _soldiersWarPositions;  ///< War places, index-matched.
  std::vector<engine::Handle<battle::Defender>> curGuardsList;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

  /// Lays the places out now (done on the first frame otherwise); once.
  void LayOut();
  /// The place list a guard takes from in the world's current mode.
  std::vector<DefendPlacePtr>& PlacesForCurrentMode();

  void AddUnit(battle::Defender& def) override;
  void RemoveUnit(battle::Defender& def) override;
  void SendTo(int soldierType, int targetPos) override;
  core::UnitLocation Post() const override { return core::UnitLocation::Guard; }
  void SetArmyMode(int modeNum) override;
  void RefreshPositions() override;
  int GuardCount() const override { return int(curGuardsList.size()); }
  void AllGuardsTakeDamageFromGate(bool gateBroken) override;
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos);

 private:
  MODES _curGuardsMode = MODES::PEACE;
  bool laidOut_ = false;
};

}  // namespace defence
