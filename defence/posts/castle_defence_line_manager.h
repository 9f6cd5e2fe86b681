#pragma once
// The defence line before the gate (post 1): rows of melee places, one free
// row, rows of archer places, the captain's place in front and the
// princess's place behind; it writes the line's limits into the population
// controller, and counts and keeps the units ordered there.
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

class CastleDefenceLineManager final : public TwoListPost {
 public:
  // --- Set on the scene object ---
  int _soldiersPosQuantity = 0;    ///< Melee places per row. [Limit: >= 0]
  int _archersPosQuantity = 0;     ///< Archer places per row. [Limit: >= 0]
  float _distanceBetweenPos = 1;   ///< Spacing within a row. Metres. [Limit: > 0]
  float _distanceBetweenLines = 1; ///< Spacing of the rows. Metres. [Limit: > 0]
  int _linesSoldiers = 0;          ///< Melee rows. [Limit: >= 0]
  int _linesArchers = 0;           ///< Archer rows. [Limit: >= 0]
  float _raycastDist = 10;         ///< Length of the downward ray. Metres.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);

  static void Fields(engine::FieldList<CastleDefenceLineManager>& f) {
    using C = CastleDefenceLineManager;
    f("_soldiersPosQuantity", &C::_soldiersPosQuantity)("_archersPosQuantity", &C::_archersPosQuantity)(
        "_distanceBetweenPos", &C::_distanceBetweenPos)("_distanceBetweenLines", &C::_distanceBetweenLines)(
        "_linesSoldiers", &C::_linesSoldiers)("_linesArchers", &C::_linesArchers)("_raycastDist", &C::_raycastDist)(
        "_groundLayer", &C::_groundLayer);
  }

  static CastleDefenceLineManager* I(const engine::World& world) { return world.Instance<CastleDefenceLineManager>(); }

  std::vector<DefendPlacePtr> castleDefLineMeleePositions;   ///< Row by row.
  std::vector<DefendPlacePtr> castleDefLineArchersPositions; ///< Row by row.
  DefendPlacePtr captainCastleDefLinePlace = std::make_shared<DefendPlace>();
  DefendPlacePtr princessCastleDefLinePlace = std::make_shared<DefendPlace>();

  void OnCreated() override;
  void OnDestroyed() override;

  core::UnitLocation Post() const override { return core::UnitLocation::Castle; }
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos);

 private:
  std::array<std::vector<DefendPlacePtr>*, 2> Places() override { return {&castleDefLineMeleePositions, &castleDefLineArchersPositions}; }
  void LayOut();
};

}  // namespace defence
