#pragma once
// The rest post (post 4): a camp of three soldiers' campfires, four benches,
// a walk area and the captain's and princess's own seats. It counts resting
// units like the other posts and gives each newly resting swordsman, archer
// or knight a seat by a fixed order of preference:
//
//   campfire 1, benches 1 to 3, campfire 2, the walk area (its first six),
//   bench 4, campfire 3, then the walk area without limit.
//
// A campfire is lit by its first sitter and put out once nobody sits there.
// The campfires and benches hand over their seat lists in serial order; a
// missing serial number is logged and its slot stays empty, so the ones
// after it still count.
//
// A scene component; the world's single instance, its IRestPost, and a post
// manager for the replay (core::IPostManager, with no war mode) while it lives.

#include <string>
#include <vector>

#include "battle/layers.h"
#include "core/partners.h"
#include "defence/rest/rest_places.h"
#include "defence/rest/rest_post.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace defence {

class RestInfrustructure final : public engine::Component, public IRestPost, public core::IPostManager {
 public:
  // --- Set on the scene object ---
  std::vector<engine::Handle<FireplaceRestPlaces>> _fireplaces;   ///< Soldiers' campfires, in serial order.
  engine::Handle<engine::GameObject> _archerShootPlace;          ///< A marker; nothing else uses it.
  std::vector<engine::Handle<engine::GameObject>> _captainRestPlaces;  ///< The captain's rest seats (markers).
  engine::Handle<FireplaceRestPlaces> _fireplaceHeroes;          ///< The heroes' campfire.
  engine::Handle<BenchPlaces> _captainPreparePositions;          ///< The captain's seats in preparation.
  engine::Handle<BenchPlaces> _princessPreparePositions;         ///< The princess's.
  engine::Handle<engine::BoxCollider> _walkArea;                 ///< Where resting units walk about.
  engine::Vec3 _heightVec{0, 5, 0};
  float _raycastDist = 10;                                       ///< Metres. [Limit: >= 0]
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  int _peopleWalkAreaMax = 6;                                    ///< Size of the walk area's first group. [Limit: >= 0]

  static void Fields(engine::FieldList<RestInfrustructure>& f) {
    using C = RestInfrustructure;
    f("_fireplaces", &C::_fireplaces)("_archerShootPlace", &C::_archerShootPlace)(
        "_captainRestPlaces", &C::_captainRestPlaces)("_fireplaceHeroes", &C::_fireplaceHeroes)(
        "_captainPreparePositions", &C::_captainPreparePositions)("_princessPreparePositions", &C::_princessPreparePositions)(
        "_walkArea", &C::_walkArea)("_heightVec", &C::_heightVec)("_raycastDist", &C::_raycastDist)(
        "_groundLayer", &C::_groundLayer)("_peopleWalkAreaMax", &C::_peopleWalkAreaMax);
  }

  static RestInfrustructure* I(const engine::World& world) { return world.Instance<RestInfrustructure>(); }

  void OnCreated() override;
  void OnDestroyed() override;
  void OnLateFrame() override;

  // IRestPost
  /// Counted (the saved counter only in peace), kept, and sent to a seat or the walk area.
  void AddUnit(battle::Defender& def) override;
  /// Counters down, dropped, then the campfires recounted.
  void RemoveUnit(battle::Defender& def) override;
  void SendTo(int soldierType, int targetPos) override;
  void RemoveByRestType(RestingPlacesTypes type) override;
  engine::BoxCollider* WalkArea() const override { return _walkArea.Get(); }

  // core::IPostManager
  core::UnitLocation Post() const override { return core::UnitLocation::Rest; }
  void SetArmyMode(int) override {}
  /// Empties the camp for the replay: every seat free, campfires put out, counts 0.
  void RefreshPositions() override;

  /// A count line per campfire; an empty lit one is put out.
  void RecountFireplaces();
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& point) const;

  // Called by the campfires and benches on handing over their seats.
  std::vector<std::vector<RestPlacePtr>>& FirePlacesLists() { return _firePlacesLists; }
  std::vector<std::vector<RestPlacePtr>>& BenchPlacesLists() { return _benchPlacesLists; }

  // Read by the captain's and princess's AI.
  const RestPlacePtr& ArcherShootPlace() const { return archerShootPlace_; }
  const std::vector<RestPlacePtr>& CaptainRestPlaces() const { return captainRestPlaces_; }

  int CurrentPeopleNumber() const { return _currentPeopleNumber; }
  int PeopleAtFireplace(int n) const;  ///< n = 1, 2, 3.
  int PeopleWalkArea1() const { return _peopleWalkArea1; }
  const std::vector<engine::Handle<battle::Defender>>& AllRestingSoldiers() const { return _allRestingSoldiers; }

 private:
  RestPlacePtr FirstFree(std::vector<std::vector<RestPlacePtr>>& lists, std::size_t index);
  void Light(int n);
  template <class Seats>
  void SkipMissingSerials(std::vector<std::vector<RestPlacePtr>>& lists, const char* what);

  std::vector<std::vector<RestPlacePtr>> _firePlacesLists;
  std::vector<std::vector<RestPlacePtr>> _benchPlacesLists;
  RestPlacePtr archerShootPlace_;
  std::vector<RestPlacePtr> captainRestPlaces_;
  std::vector<engine::Handle<battle::Defender>> _allRestingSoldiers;
  int _currentPeopleNumber = 0;
  int _people1stFireplace = 0, _people2ndFireplace = 0, _people3dFireplace = 0;
  int _peopleWalkArea1 = 0;
  bool handOverChecked_ = false;
};

}  // namespace defence
