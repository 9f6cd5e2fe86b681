/*
 * Runs the rest camp: it seats arriving units at campfires and benches or sends them walking,
 * counts them, and lights and puts out the fires. Seat sets hand their places over in serial
 * order, and the late-frame check fills gaps in the numbering so that the sets after a gap are not
 * held up. AddUnit picks a spot in a fixed order of preference; RemoveUnit lowers the counters and
 * recounts the fires from the seats' flags.
 */
#include "defence/rest/rest_infrustructure.h"

#include <algorithm>

#include "battle/defender.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"
#include "defence/population/new_population_controller.h"
#include "defence/soldier/soldier_base.h"

namespace defence {

CASTLE_COMPONENT(RestInfrustructure);

namespace {

using Types = IRestPost::RestingPlacesTypes;

bool InPeace(const engine::World& w) { return core::CurrentWorldMode(w) == core::WorldModes::PIECE; }

// The live counter moves in any mode, the saved one in peace only.
void CountResting(engine::World& w, core::UnitType type, int by) {
  if (auto* population = NewPopulationController::I(w))
    if (int* counter = population->Counter(static_cast<int>(core::UnitLocation::Rest), static_cast<int>(type))) *counter += by;
  if (InPeace(w))
    if (auto* saves = core::SavesManager::I(w)) saves->SaveArmyCounter(core::UnitLocation::Rest, type, by);
}

// A missing marker still yields a seat, with its default fields, so the captain's seats keep the
// same indexes as their markers.
RestPlacePtr MarkerSeat(const engine::GameObject* marker) {
  auto place = std::make_shared<RestPlace>();
  if (marker) {
    place->_pos = marker->transform.Position();
    place->_dir = marker->transform.Forward();
  }
  return place;
}

}  // namespace

void RestInfrustructure::OnCreated() {
  world().SetInstance<RestInfrustructure>(this);
  // Also registered under the interface, so a lookup by IRestPost finds the camp without knowing
  // its class. OnDestroyed has to clear both entries.
  world().SetInstance<IRestPost>(this);
  _firePlacesLists.clear();
  _benchPlacesLists.clear();
  _allRestingSoldiers.clear();
  archerShootPlace_ = MarkerSeat(_archerShootPlace.Get());
  if (const auto* marker = _archerShootPlace.Get()) {
    const engine::Vec3 ground = FindPointOnTerrain(marker->transform.Position());
    archerShootPlace_->SetSitPoint(ground, ground, engine::Vec3(-1, 0, 0));
  }
  captainRestPlaces_.clear();
  for (const auto& marker : _captainRestPlaces) captainRestPlaces_.push_back(MarkerSeat(marker.Get()));
}

void RestInfrustructure::OnDestroyed() {
  world().ClearInstance<RestInfrustructure>(this);
  world().ClearInstance<IRestPost>(this);
}

engine::Vec3 RestInfrustructure::FindPointOnTerrain(const engine::Vec3& point) const {
  return RestGroundPoint(world(), point, _heightVec, _raycastDist, _groundLayer);
}

// The size of lists is the next serial number due. Say one list is in and sets 0 and 3 still wait:
// 0 is below 1, so it is reported and dropped; 1 and 2 are gaps and get empty lists; then 3 is
// next and the loop stops. Each round ends the loop or adds a list, so it cannot run forever.
template <class Seats>
void RestInfrustructure::SkipMissingSerials(std::vector<std::vector<RestPlacePtr>>& lists, const char* what) {
  std::vector<Seats*> waiting;
  // Sets that are not for soldiers, or that have already handed over, take no part in the
  // numbering.
  for (auto* s : world().FindObjectsOfType<Seats>())
    if (s->_forSoldiers && s->PlacesWaiting()) waiting.push_back(s);
  while (!waiting.empty()) {
    const int next = static_cast<int>(lists.size());
    // One holding the next number hands over by itself on its frame.
    if (std::any_of(waiting.begin(), waiting.end(), [&](Seats* s) { return s->_serialNumber == next; })) break;
    for (auto it = waiting.begin(); it != waiting.end();) {
      if ((*it)->_serialNumber < next) {
        world().GetLog().Error(std::string("Rest camp: ") + what + " " + (*it)->gameObject().Name() + " has serial number " +
                               std::to_string((*it)->_serialNumber) + ", which is taken or below 0; its seats are skipped");
        (*it)->PlacesHandedOver();
        // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
        it = waiting.erase(it);
      } else {
        ++it;
      }
    }
    if (waiting.empty()) break;
    // A gap: its slot stays without seats so the higher numbers keep their places.
    world().GetLog().Error(std::string("Rest camp: no ") + what + " with serial number " + std::to_string(next) +
                           "; that slot is skipped");
    lists.emplace_back();
  }
}

void RestInfrustructure::OnLateFrame() {
  if (handOverChecked_) return;
  SkipMissingSerials<FireplaceRestPlaces>(_firePlacesLists, "campfire");
  SkipMissingSerials<BenchPlaces>(_benchPlacesLists, "bench");
  bool anyWaiting = false;
  // Asked again after the skipping, since a set whose number has just come up is still waiting and
  // needs a later frame. The check stays on until no soldier set waits.
  for (auto* s : world().FindObjectsOfType<FireplaceRestPlaces>()) anyWaiting = anyWaiting || (s->_forSoldiers && s->PlacesWaiting());
  for (auto* s : world().FindObjectsOfType<BenchPlaces>()) anyWaiting = anyWaiting || (s->_forSoldiers && s->PlacesWaiting());
  // Everything of the camp is made with its scene: once all have handed
  // over, later checks would only walk the scene for nothing.
  if (!anyWaiting) handOverChecked_ = true;
}

// An index past the end, a slot left empty for a gap and a full list all give null, so callers
// simply try their next choice.
RestPlacePtr RestInfrustructure::FirstFree(std::vector<std::vector<RestPlacePtr>>& lists, std::size_t index) {
  if (index >= lists.size()) return nullptr;
  for (auto& place : lists[index])
    if (place && place->_empty) return place;
  return nullptr;
}

void RestInfrustructure::Light(int n) {
  // Fires are numbered from 1. An n of 0 wraps to a huge index, which the bounds check below turns
  // away.
  const auto i = static_cast<std::size_t>(n - 1);
  if (i >= _fireplaces.size()) return;
  auto* fire = _fireplaces[i].Get();
  if (!fire) return;
  // RecountFireplaces reads this renderer flag as the sign that the fire is burning.
  if (auto* r = fire->_meshRenderer.Get()) r->SetEnabled(true);
  fire->Appear();
}

int RestInfrustructure::PeopleAtFireplace(int n) const {
  switch (n) {
    case 1: return _people1stFireplace;
    case 2: return _people2ndFireplace;
    case 3: return _people3dFireplace;
    default: return 0;
  }
}

// A unit without a counted type, such as the captain, skips the counters and the seating but still
// joins the resting list.
void RestInfrustructure::AddUnit(battle::Defender& def) {
  if (const auto type = ClassifyUnit(def)) {
    auto& w = world();
    if (auto* population = NewPopulationController::I(w))
      if (int* counter = population->Counter(static_cast<int>(core::UnitLocation::Rest), static_cast<int>(*type))) ++*counter;
    ++_currentPeopleNumber;
    if (auto* unit = def.gameObject().GetComponent<SoldierBase>()) {
      auto fireplace = [&](std::size_t list, int n, int& people, Types kind) {
        RestPlacePtr seat = FirstFree(_firePlacesLists, list);
        if (!seat) return false;
        // Tested before the tally goes up, so the first arrival lights the fire and later ones do
        // not light it again.
        if (people == 0) Light(n);
        ++people;
        unit->SetRestingType(kind);
        unit->SendToFireplace(seat);
        return true;
      };
      auto bench = [&](std::size_t list) {
        RestPlacePtr seat = FirstFree(_benchPlacesLists, list);
        if (!seat) return false;
        unit->SetRestingType(Types::BENCH);
        unit->SendToBench(seat);
        return true;
      };
      // The first choice that returns true ends the chain, so a unit gets one seat at most: fire
      // 1, then benches 0 to 2, then fire 2.
      const bool seated = fireplace(0, 1, _people1stFireplace, Types::FIREPLACE_1) || bench(0) || bench(1) || bench(2) ||
                          fireplace(1, 2, _people2ndFireplace, Types::FIREPLACE_2);
      if (!seated) {
        // With those full, units walk in the first area up to its maximum, then try bench 3 and
        // fire 3.
        if (_peopleWalkArea1 < _peopleWalkAreaMax) {
          ++_peopleWalkArea1;
          unit->SetRestingType(Types::WALK_AREA_1);
          unit->SendToWalkArea();
        } else if (!bench(3) && !fireplace(2, 3, _people3dFireplace, Types::FIREPLACE_3)) {
          // The last resort has no limit and no tally, so a counted unit with a SoldierBase is
          // never left without a resting type.
          unit->SetRestingType(Types::WALK_AREA_LAST);
          unit->SendToWalkArea();
        }
      }
    }
    if (InPeace(w))
      if (auto* saves = core::SavesManager::I(w)) saves->SaveArmyCounter(core::UnitLocation::Rest, *type, 1);
  }
  _allRestingSoldiers.emplace_back(&def);
}

// Lowers the tally that AddUnit raised for this resting type. Benches and the last walk area keep
// none, so they fall to the default. RemoveUnit does not touch these tallies.
void RestInfrustructure::RemoveByRestType(RestingPlacesTypes type) {
  switch (type) {
    case Types::FIREPLACE_1: --_people1stFireplace; break;
    case Types::FIREPLACE_2: --_people2ndFireplace; break;
    case Types::FIREPLACE_3: --_people3dFireplace; break;
    case Types::WALK_AREA_1: --_peopleWalkArea1; break;
    default: break;
  }
}

void RestInfrustructure::RemoveUnit(battle::Defender& def) {
  if (const auto type = ClassifyUnit(def)) {
    CountResting(world(), *type, -1);
    --_currentPeopleNumber;
  }
  const engine::Handle<battle::Defender> handle(&def);
  // Takes out every entry of the unit, unlike posts::Drop, which removes just the first.
  _allRestingSoldiers.erase(std::remove(_allRestingSoldiers.begin(), _allRestingSoldiers.end(), handle),
                            _allRestingSoldiers.end());
  // The recount reads the seats' _empty flags, so a seat must already be free here for its fire to
  // go out now; otherwise that waits for a later recount.
  RecountFireplaces();
}

void RestInfrustructure::RecountFireplaces() {
  for (std::size_t i = 0; i < _fireplaces.size(); ++i) {
    int count = 0;
    // A fire whose seats have not been handed over counts as 0 people.
    if (i < _firePlacesLists.size())
      for (const auto& place : _firePlacesLists[i])
        if (place && !place->_empty) ++count;
    world().GetLog().Info("Fireplace " + std::to_string(i + 1) + " people: " + std::to_string(count));
    auto* fire = _fireplaces[i].Get();
    if (!fire || count != 0) continue;
    // A fire whose renderer is off is already out and is not told to disappear again.
    if (auto* r = fire->_meshRenderer.Get(); r && r->Enabled()) {
      fire->Disapear();
      world().GetLog().Info("fireplace disappear");
    }
  }
}

void RestInfrustructure::SendTo(int soldierType, int targetPos) {
  for (const auto& handle : _allRestingSoldiers) {
    battle::Defender* def = handle.Get();
    if (!def || !IsUnitOfType(*def, soldierType)) continue;
    if (auto* unit = def->gameObject().GetComponent<SoldierBase>()) unit->SetOrderState(targetPos);
    // One call orders one unit at most. Returning at once also avoids walking on through a list
    // that the order may have changed.
    return;
  }
}

// Empties the camp in one go: seats are freed, fires put out and the camp's own tallies set to
// zero. The seat lists stay, so no new hand-over is needed, and the population and saved counters
// are not changed here.
void RestInfrustructure::RefreshPositions() {
  for (std::size_t i = 0; i < _firePlacesLists.size(); ++i) {
    for (auto& place : _firePlacesLists[i])
      if (place) {
        place->_empty = true;
        place->_defenderUnit = {};
      }
    if (i < _fireplaces.size())
      if (auto* fire = _fireplaces[i].Get()) fire->Disapear();
  }
  _people1stFireplace = _people2ndFireplace = _people3dFireplace = 0;
  for (auto& list : _benchPlacesLists)
    for (auto& place : list)
      if (place) {
        place->_empty = true;
        place->_defenderUnit = {};
      }
  _peopleWalkArea1 = 0;
  _currentPeopleNumber = 0;
  _allRestingSoldiers.clear();
}

}  // namespace defence
