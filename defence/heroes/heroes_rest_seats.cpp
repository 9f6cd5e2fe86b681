/*
 * Turns scene markers into seats at ground level and hands them out. Every getter goes through
 * Build, which fills the mutable caches on the first call and returns at once afterwards, so
 * markers moved or added later have no effect. Callers share the seat objects by pointer.
 */
#include "defence/heroes/heroes_rest_seats.h"

#include <glm/geometric.hpp>

#include "battle/ground.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(HeroesRestPlaces);

engine::Vec3 HeroesRestPlaces::FindPointOnTerrain(const engine::Vec3& pos) const {
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

void HeroesRestPlaces::OnCreated() { world().SetInstance<IHeroesRestSeats>(this); }

// The flag is set before the work and whatever is found: a marker missing at the first call stays
// missing, so no getter may be called before the scene's markers and ground exist.
void HeroesRestPlaces::Build() const {
  if (built_) return;
  built_ = true;
  captainSeats_.clear();
  for (const auto& h : _captainRestPlaces) {
    engine::GameObject* m = h.Get();
    if (!m) continue;
    auto seat = std::make_shared<RestPlace>();
    seat->_pos = FindPointOnTerrain(m->transform.Position());
    seat->_dir = m->transform.Forward();
    seat->SetSitPoint(seat->_pos, seat->_pos, seat->_dir);
    captainSeats_.push_back(seat);
  }
  fireSeats_.clear();
  if (engine::GameObject* fire = _fireplaceHeroes.Get()) {
    const engine::Vec3 centre = fire->transform.Position();
    // Child 0 is skipped, so children 1 to 5 become seats 0 to 4 with the default count. The first
    // gap ends the loop, which keeps seat numbers in step with the children.
    for (int i = 1; i <= _placesCount; ++i) {
      engine::GameObject* marker = fire->Child(std::size_t(i));
      if (!marker) break;
      const engine::Vec3 at = marker->transform.Position();
      // Height is left out to keep the direction level. With the fire at (0, 0, 0) and a marker at
      // (3, 0, 4), the length is 5, the direction (-0.6, 0, -0.8) and the default shift of 0.15
      // moves the seat by (-0.09, 0, -0.12). A marker right on the centre gets a zero direction
      // instead of a division by zero.
      engine::Vec3 dir(centre.x - at.x, 0, centre.z - at.z);
      const float len = glm::length(dir);
      dir = len > 1e-5f ? dir / len : engine::Vec3(0);
      const engine::Vec3 sit = FindPointOnTerrain(at + dir * _distFromSeatToSitPoint);
      auto seat = std::make_shared<RestPlace>();
      seat->SetSitPoint(sit, sit, dir);
      seat->_pos = sit;
      seat->_dir = dir;
      fireSeats_.push_back(seat);
    }
  }
  BuildPrepare(_captainPreparePositions.Get(), captainGround_, captainSeat_);
  BuildPrepare(_princessPreparePositions.Get(), princessGround_, princessSeat_);
}

// Both results are cleared first, so a missing object or child leaves null for the caller to test.
void HeroesRestPlaces::BuildPrepare(engine::GameObject* prepare, RestPlacePtr& ground, RestPlacePtr& seat) const {
  ground.reset();
  seat.reset();
  if (!prepare) return;
  if (engine::GameObject* spot = prepare->Child(0)) {
    ground = std::make_shared<RestPlace>();
    ground->_pos = FindPointOnTerrain(spot->transform.Position());
    ground->_dir = spot->transform.Right();
    ground->SetSitPoint(ground->_pos, ground->_pos, spot->transform.Forward());
  }
  if (engine::GameObject* marker = prepare->Child(1)) {
    seat = std::make_shared<RestPlace>();
    const engine::Vec3 sit = FindPointOnTerrain(marker->transform.Position());
    seat->SetSitPoint(sit, sit, marker->transform.Forward());
    seat->_pos = sit;
    seat->_dir = marker->transform.Forward();
  }
}

void HeroesRestPlaces::OnDestroyed() { world().ClearInstance<IHeroesRestSeats>(this); }

RestPlacePtr HeroesRestPlaces::HeroesFireplaceSeat(int n) const {
  Build();
  if (n < 0 || std::size_t(n) >= fireSeats_.size()) return nullptr;
  return fireSeats_[std::size_t(n)];
}

}  // namespace defence
