#pragma once
// The post bookkeeping every walking defender does alike, the soldier base's
// units and the older standalone knight: finding, holding and freeing a
// post's places, the walk that first stands a seated unit up, leaving a seat
// and the rest post, the arrival test, a patrol's areas, and the army
// windows' recount after an order. Free functions, so that the knight can
// share them without being a soldier.

#include <cstddef>
#include <vector>

#include "defence/posts/defend_place.h"
#include "defence/rest/rest_post.h"
#include "engine/math.h"

namespace battle {
class Defender;
}  // namespace battle

namespace engine {
class BoxCollider;
class NavAgent;
class Transform;
class World;
}  // namespace engine

namespace defence {

class PatrolManager;

// --- Places ---

/// The first free place of a list from an index on; -1 for none.
int FirstFreePlace(const std::vector<DefendPlacePtr>& places, std::size_t from = 0);
/// The place is taken, by `holder`.
void HoldPlace(DefendPlace& place, battle::Defender* holder);
/// The place is free again and held by nobody.
void FreePlace(DefendPlace& place);
/// Frees entry `index` of a list; nothing for no list, an index outside it or an empty entry.
void FreeListedPlace(std::vector<DefendPlacePtr>* places, int index);

// --- Walking, seats and rest ---

/// Sends the agent to a point. A seated unit has its agent off: it stands up
/// at its seat's sit point first (when it has one), or the order would be
/// lost on the disabled agent.
void WalkTo(engine::NavAgent& agent, engine::Transform& body, const RestPlace* seat, const engine::Vec3& point);
/// The unit stands at the seat's sit point and its agent is switched back on.
void StandUp(engine::NavAgent& agent, engine::Transform& body, const RestPlace& seat);
/// The seat is free again and held by nobody.
void FreeSeat(RestPlace& seat);
/// A unit bound for rest takes a camp seat (fireplace or bench): the seat is
/// no longer free, names its sitter and becomes the unit's held place.
/// Returns the point to walk to, the seat's sit point.
engine::Vec3 TakeSeat(RestPlacePtr& held, const RestPlacePtr& seat, battle::Defender* sitter);
/// Leaves rest: when `heldIsCampSeat`, the held place is freed as a seat and
/// a seated unit (its agent off) stands up at it first; the held place is
/// forgotten either way; then the unit leaves the rest post (LeaveRestPost).
void LeaveRest(engine::World& world, RestPlacePtr& held, bool heldIsCampSeat, engine::NavAgent* agent,
               engine::Transform& body, IRestPost::RestingPlacesTypes& group, battle::Defender* record);
/// Leaves the rest post: the unit's seat group counts one fewer, the unit
/// is taken off, and the group it held is forgotten.
void LeaveRestPost(engine::World& world, IRestPost::RestingPlacesTypes& group, battle::Defender* record);

// --- Arrival and facing ---

/// The arrival test of every frame: an agent that is on, no path pending,
/// within the stopping distance, and standing still or without a path.
bool AgentArrived(const engine::NavAgent* agent);
/// Turns the body towards a direction on the ground; a vertical one leaves it be.
void FaceFlat(engine::Transform& body, const engine::Vec3& dir);

// --- Posts ---

/// Patrol area `index`; null without the patrol, such an index or the area.
const engine::BoxCollider* PatrolArea(const PatrolManager* patrol, int index);
/// After every post order the army windows recount their figures.
void RecountArmy(engine::World& world);

}  // namespace defence
