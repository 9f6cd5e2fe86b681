/*
 * Keeps the free flag of a place or seat in step with the handle of its holder, and moves units
 * between a seat and their navigation agent. No state is stored here: callers pass in the lists,
 * agents and records, which stay with the units and the post managers. Finding a place does not
 * take it, so a caller that gets an index must hold the place itself. Leaving rest needs its
 * order, since the held seat is still read to stand the unit up before it is forgotten.
 */
#include "defence/soldier/post_orders.h"

#include <glm/geometric.hpp>

#include "battle/defender.h"
#include "defence/partners.h"
#include "defence/posts/patrol_manager.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/world.h"

namespace defence {

using engine::Vec3;

// An empty entry counts as taken. A start index at or past the size finds nothing and gives -1.
int FirstFreePlace(const std::vector<DefendPlacePtr>& places, std::size_t from) {
  for (std::size_t i = from; i < places.size(); ++i)
    if (places[i] && places[i]->empty) return int(i);
  return -1;
}

void HoldPlace(DefendPlace& place, battle::Defender* holder) {
  place.empty = false;
  place.defenderUnit = engine::Handle<battle::Defender>(holder);
}

void FreePlace(DefendPlace& place) {
  place.empty = true;
  place.defenderUnit.Reset();
}

void FreeListedPlace(std::vector<DefendPlacePtr>* places, int index) {
  // The sign is tested before the cast, because -1 as an unsigned index would become a huge
  // number.
  if (!places || index < 0 || std::size_t(index) >= places->size()) return;
  if (DefendPlace* place = (*places)[std::size_t(index)].get()) FreePlace(*place);
}

void WalkTo(engine::NavAgent& agent, engine::Transform& body, const RestPlace* seat, const Vec3& point) {
  if (!agent.IsActiveAndEnabled()) {
    // The body is put down while the agent is still off, so that navigation starts from the sit
    // point and not from the raised seat.
    if (seat) body.SetPosition(seat->_sitPoint);
    agent.SetEnabled(true);
  }
  agent.SetDestination(point);
}

void StandUp(engine::NavAgent& agent, engine::Transform& body, const RestPlace& seat) {
  body.SetPosition(seat._sitPoint);
  agent.SetEnabled(true);
}

void FreeSeat(RestPlace& seat) {
  seat._empty = true;
  seat._defenderUnit.Reset();
}

Vec3 TakeSeat(RestPlacePtr& held, const RestPlacePtr& seat, battle::Defender* sitter) {
  held = seat;
  held->_empty = false;
  held->_defenderUnit = engine::Handle<battle::Defender>(sitter);
  return held->_sitPoint;
}

void LeaveRest(engine::World& world, RestPlacePtr& held, bool heldIsCampSeat, engine::NavAgent* agent,
               engine::Transform& body, IRestPost::RestingPlacesTypes& group, battle::Defender* record) {
  if (held && heldIsCampSeat) {
    FreeSeat(*held);
    if (agent && !agent->IsActiveAndEnabled()) StandUp(*agent, body, *held);
  }
  held.reset();
  LeaveRestPost(world, group, record);
}

void LeaveRestPost(engine::World& world, IRestPost::RestingPlacesTypes& group, battle::Defender* record) {
  if (auto* rest = world.Instance<IRestPost>()) {
    rest->RemoveByRestType(group);
    if (record) rest->RemoveUnit(*record);
  }
  group = IRestPost::RestingPlacesTypes::NONE;
}

bool AgentArrived(const engine::NavAgent* agent) {
  // While a path is pending, the remaining distance does not yet describe the new order.
  if (!agent || !agent->IsActiveAndEnabled() || agent->PathPending()) return false;
  if (!agent->RemainingWithin(agent->StoppingDistance())) return false;
  return !agent->HasPath() || agent->Velocity() == Vec3(0);
}

void FaceFlat(engine::Transform& body, const Vec3& dir) {
  const Vec3 d(dir.x, 0, dir.z);
  // A direction such as (0, 1, 0) flattens to length zero, which cannot be normalized.
  if (glm::length(d) > 1e-5f) body.SetRotation(engine::LookRotation(glm::normalize(d)));
}

const engine::BoxCollider* PatrolArea(const PatrolManager* patrol, int index) {
  if (!patrol || index < 0 || std::size_t(index) >= patrol->_patrolAreas.size()) return nullptr;
  return patrol->_patrolAreas[std::size_t(index)].Get();
}

void RecountArmy(engine::World& world) {
  for (auto* figures : world.FindObjectsOfType<IArmyFigures>()) figures->RefreshNumbers();
}

}  // namespace defence
