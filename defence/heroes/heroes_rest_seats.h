#pragma once
// The seats of the captain and the princess outside the posts: the heroes'
// campfire, the captain's ground seats at rest, and the places each takes in
// preparation (a spot on the ground and a seat on the wall walk). Built once
// from scene markers, on first use.
//
// The component is the world's single instance of IHeroesRestSeats.

#include <vector>

#include "battle/layers.h"
#include "defence/rest/rest_post.h"
#include "engine/handle.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace defence {

/// Where the captain and the princess rest and prepare; single instance.
class IHeroesRestSeats {
 public:
  /// The captain's ground seats at rest, in scene order.
  virtual const std::vector<RestPlacePtr>& CaptainRestPlaces() const = 0;
  /// Seat n (from 0) of the heroes' campfire; null when there is none.
  virtual RestPlacePtr HeroesFireplaceSeat(int n) const = 0;
  /// The ground spot of the preparation object: `_pos` under its first
  /// child, `_dir` that child's right direction. Null without one.
  virtual RestPlacePtr PrepareGroundPlace(bool princess) const = 0;
  /// The first seat of the preparation object, on the wall walk.
  virtual RestPlacePtr PrepareWallSeat(bool princess) const = 0;

 protected:
  ~IHeroesRestSeats() = default;
};

class HeroesRestPlaces : public engine::Component, public IHeroesRestSeats {
 public:
  /// Markers of the captain's ground seats; each faces the way it points.
  std::vector<engine::Handle<engine::GameObject>> _captainRestPlaces;
  /// The heroes' campfire; children 1 to _placesCount are its seat markers.
  engine::Handle<engine::GameObject> _fireplaceHeroes;
  /// Preparation objects: the first child is the ground spot, the next ones seats.
  engine::Handle<engine::GameObject> _captainPreparePositions;
  engine::Handle<engine::GameObject> _princessPreparePositions;
  int _placesCount = 5;                  ///< Seats of the campfire. [Limit: >= 0]
  float _distFromSeatToSitPoint = 0.15f; ///< From a seat marker towards the fire. Metres.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer) | engine::LayerBit(battle::kWallsLayer) | engine::LayerBit(battle::kTerrainLayer);
  engine::Vec3 _heightVec{0, 5, 0};      ///< Start of the downward ray above a point. Metres.
  float _raycastDist = 10;               ///< Metres. [Limit: >= 0]

  static void Fields(engine::FieldList<HeroesRestPlaces>& f) {
    using C = HeroesRestPlaces;
    f("_captainRestPlaces", &C::_captainRestPlaces)("_fireplaceHeroes", &C::_fireplaceHeroes)(
        "_captainPreparePositions", &C::_captainPreparePositions)("_princessPreparePositions", &C::_princessPreparePositions)(
        "_placesCount", &C::_placesCount)("_distFromSeatToSitPoint", &C::_distFromSeatToSitPoint)(
        "_groundLayer", &C::_groundLayer)("_heightVec", &C::_heightVec)("_raycastDist", &C::_raycastDist);
  }

  void OnCreated() override;
  void OnDestroyed() override;

  const std::vector<RestPlacePtr>& CaptainRestPlaces() const override {
    Build();
    return captainSeats_;
  }
  RestPlacePtr HeroesFireplaceSeat(int n) const override;
  RestPlacePtr PrepareGroundPlace(bool princess) const override {
    Build();
    return princess ? princessGround_ : captainGround_;
  }
  RestPlacePtr PrepareWallSeat(bool princess) const override {
    Build();
    return princess ? princessSeat_ : captainSeat_;
  }

  /// The ground under a point, or the world origin without ground in reach.
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;

 private:
  /// Seats are built on first use, once the ground under them is in the world.
  void Build() const;
  void BuildPrepare(engine::GameObject* prepare, RestPlacePtr& ground, RestPlacePtr& seat) const;

  mutable bool built_ = false;
  mutable std::vector<RestPlacePtr> captainSeats_, fireSeats_;
  mutable RestPlacePtr captainGround_, captainSeat_, princessGround_, princessSeat_;
};

}  // namespace defence
