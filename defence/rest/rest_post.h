#pragma once
// The rest post as the units see it: the seat a resting unit holds and the
// calls a unit makes on the rest camp's manager when it takes or leaves the
// post. The camp's manager registers as the world's single instance of
// IRestPost while it lives.

#include <memory>

#include "defence/posts/defend_place.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace battle {
class Defender;
}  // namespace battle

namespace engine {
class BoxCollider;
}

namespace defence {


/// One seat at rest: a campfire or bench seat, or a marker seat of the
/// captain and the princess.
struct RestPlace {
  bool _empty = true;                     ///< Free.
  bool _onPlace = false;                  ///< The sitter has arrived (set by the unit).
  engine::Vec3 _sitPoint{0};              ///< Where the unit walks to. World metres.
  engine::Vec3 _seatPoint{0};             ///< Where the unit is put when it sits down.
  engine::Vec3 _sitDirection{0, 0, 1};    ///< The direction the sitter faces.
  engine::Vec3 _pos{0};                   ///< A marker seat's position.
  engine::Vec3 _dir{0, 0, 1};             ///< A marker seat's facing.
  engine::Handle<battle::Defender> _defenderUnit; ///< The sitter, or none.

  void SetSitPoint(const engine::Vec3& sitPoint, const engine::Vec3& seatPoint, const engine::Vec3& sitDirection) {
    _sitPoint = sitPoint;
    _seatPoint = seatPoint;
    _sitDirection = sitDirection;
  }
};
using RestPlacePtr = std::shared_ptr<RestPlace>;

/// The rest camp's manager (RestInfrustructure); single instance.
class IRestPost : public IUnitPost {
 public:
  /// Which seat group a resting unit was given; stored on the unit.
  enum class RestingPlacesTypes {
    NONE = 0, FIREPLACE_1 = 1, FIREPLACE_2 = 2, FIREPLACE_3 = 3, BENCH = 4, WALK_AREA_1 = 5, WALK_AREA_LAST = 6
  };

  /// A unit takes the rest post: counted, then sent to a seat or the walk
  /// area (SoldierBase::SendToFireplace / SendToBench / SendToWalkArea) with
  /// its seat group stored on it (SoldierBase::SetRestingType).
  void AddUnit(battle::Defender& def) override = 0;
  void RemoveUnit(battle::Defender& def) override = 0;
  /// A leaving unit's seat group counts one fewer (called before RemoveUnit).
  virtual void RemoveByRestType(RestingPlacesTypes type) = 0;
  /// The area where resting units walk about; null without one.
  virtual engine::BoxCollider* WalkArea() const = 0;
};

}  // namespace defence
