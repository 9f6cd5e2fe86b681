#pragma once
// The city patrol (post 3): no places, only the areas a patrolling unit
// walks to in turn; it writes the patrol's limits into the population
// controller, and counts and keeps the units ordered there.
//
// A scene component, the world's single instance while it lives.

#include <vector>

#include "battle/layers.h"
#include "core/partners.h"
#include "defence/posts/defend_place.h"
#include "engine/handle.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace defence {

class PatrolManager final : public engine::Component, public core::IPostManager, public IUnitPost {
 public:
  /// The patrol's strength, melee units and archers.
  static constexpr int kSoldiersLimit = 2;
  static constexpr int kArchersLimit = 0;

  // --- Set on the scene object ---
  float _raycastDist = 10;
  engine::LayerMask _wallLayer = engine::LayerBit(battle::kGroundLayer);
  std::vector<engine::Handle<engine::BoxCollider>> _patrolAreas;  ///< Walked in turn.

  static void Fields(engine::FieldList<PatrolManager>& f) {
    f("_raycastDist", &PatrolManager::_raycastDist)("_wallLayer", &PatrolManager::_wallLayer)(
        "_patrolAreas", &PatrolManager::_patrolAreas);
  }

  static PatrolManager* I(const engine::World& world) { return world.Instance<PatrolManager>(); }

  std::vector<engine::Handle<battle::Defender>> curSoldiersPatrolList;

  void OnCreated() override;
  void OnDestroyed() override;

  void AddUnit(battle::Defender& def) override;
  void RemoveUnit(battle::Defender& def) override;
  void SendTo(int soldierType, int targetPos) override;
  core::UnitLocation Post() const override { return core::UnitLocation::Patrol; }
  void SetArmyMode(int modeNum) override;
  void RefreshPositions() override;
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos);
};

}  // namespace defence
