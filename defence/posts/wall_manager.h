#pragma once
// The wall post (post 0): lays out the melee and shooter places of the wall
// walk and the captain's place when created, writes the wall's limits into
// the population controller, and counts and keeps the units ordered there.
//
// A scene component, the world's single instance while it lives. Only its
// position places the places; its rotation gives their facing.

#include <vector>

#include "battle/layers.h"
#include "defence/posts/two_list_post.h"
#include "engine/handle.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace defence {

class WallManager final : public TwoListPost {
 public:
  // --- Set on the scene object ---
  int _archersPosQuantity = 0;     ///< Shooter places. [Limit: >= 0]
  int _soldiersPosQuantity = 0;    ///< Melee places. [Limit: >= 0]
  float _distanceBetweenPos = 1;   ///< Spacing of the places. Metres. [Limit: > 0]
  float _raycastDist = 10;         ///< Length of the downward ray. Metres.
  engine::LayerMask _wallLayer = engine::LayerBit(battle::kWallsLayer);  ///< The wall walk.

  static void Fields(engine::FieldList<WallManager>& f) {
    f("_archersPosQuantity", &WallManager::_archersPosQuantity)("_soldiersPosQuantity", &WallManager::_soldiersPosQuantity)(
        "_distanceBetweenPos", &WallManager::_distanceBetweenPos)("_raycastDist", &WallManager::_raycastDist)(
        "_wallLayer", &WallManager::_wallLayer);
  }

  static WallManager* I(const engine::World& world) { return world.Instance<WallManager>(); }

  std::vector<DefendPlacePtr> wallMeleePositions;  ///< Swordsmen and knights.
  std::vector<DefendPlacePtr> wallShootPositions;  ///< Archers.
  DefendPlacePtr captainWallPlace = std::make_shared<DefendPlace>();

  void OnCreated() override;
  void OnDestroyed() override;

  core::UnitLocation Post() const override { return core::UnitLocation::Wall; }
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos);

 private:
  std::array<std::vector<DefendPlacePtr>*, 2> Places() override { return {&wallMeleePositions, &wallShootPositions}; }
  void LayOut();
};

}  // namespace defence
