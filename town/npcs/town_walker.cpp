/*
 * Moves a townsperson through its day: a mode event becomes an order, the order sets a gait and a
 * destination, and the frame test notices the arrival and ends the order. Rest and war are
 * finished by the shared code, work by the derived class. The idle flag ties it together: while it
 * is set no arrival is looked for, and taking up a walk or run clears it. Ground rays turn markers
 * and wander probes into points the agent can be sent to.
 */
#include "town/npcs/town_walker.h"

#include <cmath>

#include "engine/log.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "town/npcs/npcs_manager.h"

namespace town {

using engine::Vec3;

namespace {

const char* OrderText(TownWalker::OrderState order) {
  switch (order) {
    case TownWalker::OrderState::PIECE_REST: return "walks home";
    case TownWalker::OrderState::PREPARE_WORK: return "goes to work";
    case TownWalker::OrderState::WAR_HIDE: return "runs to hide";
  }
  return "";
}

}  // namespace

void TownWalker::OnCreated() {
  _navMeshAgent = GetComponent<engine::NavAgent>();
  _animator = GetComponent<engine::Animator>();
  LoadLook();
  Subscribe();
}

void TownWalker::Subscribe() {
  if (subscribed_) return;
  auto* manager = NPCsManager::I(world());
  if (!manager) return;
  subscribed_ = true;
  // The handlers hold a handle, not the bare pointer. Raise walks a copy of the list, so a handler
  // removed during the same raise is still called and must find out for itself that its walker is
  // gone.
  engine::Handle<TownWalker> self(this);
  const auto call = [self](void (TownWalker::*op)()) {
    return [self, op] {
      if (TownWalker* w = self.Get(); w && !w->Destroyed()) (w->*op)();
    };
  };
  subscriptions_[0] = manager->onPieceMode.Add(call(&TownWalker::OnPieceMode));
  subscriptions_[1] = manager->onPrepareMode.Add(call(&TownWalker::OnPrepareMode));
  subscriptions_[2] = manager->onWarMode.Add(call(&TownWalker::OnWarMode));
}

void TownWalker::LoadLook() {
  // Its look comes with it: the body's material, with its colour, is loaded
  // for whoever draws it. The body may be made after the walker.
  for (GameObject* part : gameObject().Children())
    if (auto* look = part->GetComponent<engine::Renderer>()) (void)look->SharedMaterial();
}

void TownWalker::OnFirstFrame() {
  LoadLook();
  Subscribe();
}

void TownWalker::OnDestroyed() {
  if (!subscribed_) return;
  // The manager may already be gone when the walker is destroyed, and then there is nothing to
  // leave.
  if (auto* manager = NPCsManager::I(world())) {
    manager->onPieceMode.Remove(subscriptions_[0]);
    manager->onPrepareMode.Remove(subscriptions_[1]);
    manager->onWarMode.Remove(subscriptions_[2]);
  }
}

void TownWalker::OnFrame() {
  // The fast path first: a walker that stands costs one test a frame.
  if (_isOnIdle) return;
  const engine::NavAgent* agent = _navMeshAgent.Get();
  if (!agent || !agent->IsActiveAndEnabled()) return;
  // Until the path is worked out, the remaining distance says nothing about the new destination,
  // so a fresh order could pass for an arrival.
  if (agent->PathPending()) return;
  if (!agent->RemainingWithin(agent->StoppingDistance())) return;
  // Within the stopping distance but still moving is not yet an arrival; the walker must have lost
  // its path or come to a full stop.
  if (agent->HasPath()) {
    const Vec3 v = agent->Velocity();
    if (glm::dot(v, v) != 0) return;
  }
  switch (_currentOrderState) {
    case OrderState::PIECE_REST: ArriveHome(); break;
    case OrderState::PREPARE_WORK: ArriveAtWork(); break;
    case OrderState::WAR_HIDE:
      _isOnIdle = true;
      SetActionState(IDLE);
      gameObject().SetActive(false);
      break;
  }
}

void TownWalker::SetToHidePoint() {
  if (GameObject* hide = _hidePoint.Get()) {
    Vec3 p;
    if (GroundUnder(hide->transform.Position(), p)) PlaceAt(p);
    else WarnNoGround(*hide);
  }
}

void TownWalker::PlaceAt(const Vec3& point) {
  // A warp keeps the agent's own idea of where it is in step at once.
  engine::NavAgent* agent = _navMeshAgent.Get();
  // The plain move below serves a missing or disabled agent, and a warp that was refused.
  if (agent && agent->IsActiveAndEnabled() && agent->Warp(point)) return;
  transform().SetPosition(point);
}

void TownWalker::SetOrderState(OrderState order) {
  if (order != OrderState::PIECE_REST && order != OrderState::PREPARE_WORK && order != OrderState::WAR_HIDE) return;
  // Recording the order without applying it leaves the agent, the gait and the job routines of a
  // hidden walker untouched.
  if (!gameObject().ActiveInHierarchy()) {
    _currentOrderState = order;
    return;
  }
  world().GetLog().Info(std::string("townsfolk: ") + Who() + " " + OrderText(order));
  ApplyOrder(order);
}

void TownWalker::ApplyOrder(OrderState order) {
  switch (order) {
    case OrderState::PIECE_REST:
      // A job routine still waiting would otherwise wake later and send the walker off on a stroll
      // in the middle of this order.
      StopJobRoutines();
      SetActionState(WALK);
      _currentOrderState = order;
      GoToGroundUnder(_restPoint.Get());
      break;
    case OrderState::PREPARE_WORK:
      SetActionState(WALK);
      _currentOrderState = order;
      GoToGroundUnder(JobMarker());
      break;
    case OrderState::WAR_HIDE:
      StopJobRoutines();
      _currentOrderState = order;
      GoToGroundUnder(_hidePoint.Get());
      SetActionState(RunState());
      break;
  }
}

void TownWalker::ArriveHome() {
  FaceAlong(HomeFacing());
  _isOnIdle = true;
  SetActionState(IDLE);
}

Vec3 TownWalker::HomeFacing() const {
  const GameObject* rest = _restPoint.Get();
  // A zero vector means no direction, and FaceAlong then leaves the heading alone.
  return rest ? -rest->transform.Right() : Vec3(0);
}

// The counter and the flag are references used after the wait, so they must outlive the routine:
// pass fields of the walker, not locals. With visitAfter 2 and idleCount 0, two spells end in a
// wander step and raise the count to 2; the third resets it and tries the visit.
engine::Routine TownWalker::IdleThenStroll(float wait, int visitAfter, int& idleCount, bool& running,
                                           std::function<bool()> startVisit) {
  running = true;
  co_await engine::Wait(wait);
  if (idleCount == visitAfter) {
    idleCount = 0;
    if (!startVisit() && !WanderStep(minWalkDist, maxWalkDist)) co_return;
  } else {
    ++idleCount;
    if (!WanderStep(minWalkDist, maxWalkDist)) co_return;
  }
  _isOnIdle = false;
  SetActionState(WALK);
  running = false;
}

// walkArea is read only after the wait, so the handle passed in must live that long too.
engine::Routine TownWalker::VisitThenStroll(double seconds, const engine::Handle<engine::GameObject>& walkArea,
                                            bool& visiting, bool& running) {
  running = true;
  co_await engine::Wait(seconds);
  GoToGroundUnder(walkArea.Get());
  visiting = false;
  _isOnIdle = false;
  SetActionState(WALK);
  running = false;
}

void TownWalker::SetActionState(int state) {
  engine::NavAgent* agent = _navMeshAgent.Get();
  // Idle touches neither _isOnIdle, which the arrival code sets itself, nor the speed: one who ran
  // keeps the run speed until the next walk divides it out.
  if (state == IDLE) {
    _currentState = IDLE;
    Trigger("IsIdle");
  } else if (state == WALK) {
    _currentState = WALK;
    _isOnIdle = false;
    // The flag lets the factor in and out once only, however often a state is repeated. With a
    // factor of 3, speed 2 becomes 6 on the first run, stays 6 on a second, and returns to 2 on
    // the walk. Changing the factor during a run would bring back a different walk speed.
    if (_isRunSpeed) {
      _isRunSpeed = false;
      if (agent) agent->SetSpeed(agent->Speed() / _runSpeedCoef);
    }
    Trigger("IsWalk");
  } else if (state == RunState()) {
    _currentState = RUN;
    _isOnIdle = false;
    if (!_isRunSpeed) {
      _isRunSpeed = true;
      if (agent) agent->SetSpeed(agent->Speed() * _runSpeedCoef);
    }
    Trigger("IsRun");
  } else {
    JobAction(state);
  }
}

// With the default 5 m rise and 10 m ray, ground from 5 m above the point to 5 m below it is
// found. On failure out keeps its old value.
bool TownWalker::GroundUnder(const Vec3& point, Vec3& out) const {
  engine::RaycastHit hit;
  if (!world().System<engine::Physics>().Raycast(point + _heightVec, Vec3(0, -1, 0), &hit, _raycastDist, _groundLayer,
                                                 engine::QueryTriggers::Ignore))
    return false;
  out = hit.point;
  return true;
}

Vec3 TownWalker::FindPointOnTerrain(const GameObject& marker) const {
  Vec3 p(0);
  return GroundUnder(marker.transform.Position(), p) ? p : Vec3(0);
}

bool AreaSearch(engine::World& world, const Vec3& from, float dist, engine::LayerMask area, engine::LayerMask ground,
                const Vec3& heightVec, float rayLength, int tries, float step, engine::Random& rng, Vec3& out) {
  // The only two draws of a search, however many tries follow, so its use of the random stream
  // does not depend on the terrain.
  const float x = rng.Range(-100.0f, 100.0f);
  const float z = rng.Range(-100.0f, 100.0f);
  const float len = std::sqrt(x * x + z * z);
  Vec3 d = len > 0.00001f ? Vec3(x, 0, z) / len : Vec3(0);
  auto& physics = world.System<engine::Physics>();
  auto& nav = world.System<engine::Navigation>();
  // The default step is -45 degrees, so eight tries go once round the circle.
  const engine::Quat turn = glm::angleAxis(step, engine::kUp);
  for (int i = 0; i < tries; ++i, d = turn * d) {
    const Vec3 probe = from + d * dist + heightVec;
    engine::RaycastHit inArea, onGround;
    if (!physics.Raycast(probe, Vec3(0, -1, 0), &inArea, rayLength, area)) continue;
    if (!physics.Raycast(probe, Vec3(0, -1, 0), &onGround, rayLength, ground, engine::QueryTriggers::Ignore)) continue;
    engine::NavMeshHit edge;
    // A hit here means the mesh's edge lies between the walker and the point, so it could not walk
    // there in a straight line.
    if (nav.Raycast(from, onGround.point, &edge)) continue;
    out = onGround.point;
    return true;
  }
  return false;
}

bool TownWalker::FindPointOnTerrain(float dist, engine::LayerMask areaLayer, Vec3& out) {
  return AreaSearch(world(), transform().Position(), dist, areaLayer, _groundLayer, _heightVec, _raycastDist,
                    SearchTries(), SearchStep(), TownRng(), out);
}

bool TownWalker::WanderStep(float lo, float hi) {
  const float dist = TownRng().Range(lo, hi);
  Vec3 p;
  if (!FindPointOnTerrain(dist, _farmAreaLayer, p)) {
    // The walk area is out of reach from here: stand until the next order.
    if (!warnedSearch_)
      world().GetLog().Warning(std::string("townsfolk: ") + Who() + " found no ground to walk to (Terrain not found)");
    warnedSearch_ = true;
    return false;
  }
  SetDestination(p);
  _isOnIdle = false;
  SetActionState(WALK);
  return true;
}

void TownWalker::WarnNoGround(const GameObject& marker) {
  if (warnedMarkers_.insert(marker.Name()).second)
    world().GetLog().Warning(std::string("townsfolk: no ground under ") + marker.Name() + " for " + Who() +
                             ", who stays where it is");
}

void TownWalker::GoToGroundUnder(const GameObject* marker) {
  // Without a marker the destination is the walker's own position, so the order still ends through
  // the usual arrival test.
  Vec3 p = transform().Position();
  if (marker && !GroundUnder(marker->transform.Position(), p)) {
    WarnNoGround(*marker);
    p = transform().Position();
  }
  SetDestination(p);
}

void TownWalker::GoToGroundUnderPoint(const Vec3& point) {
  Vec3 p;
  if (!GroundUnder(point, p)) p = transform().Position();
  SetDestination(p);
}

void TownWalker::SetDestination(const Vec3& point) {
  engine::NavAgent* agent = _navMeshAgent.Get();
  if (agent && agent->IsActiveAndEnabled()) agent->SetDestination(point);
}

void TownWalker::FaceAlong(const Vec3& dir) {
  const Vec3 flat(dir.x, 0, dir.z);
  // A zero or purely vertical direction gives no heading to turn to. Height is dropped beforehand
  // so that the walker stays upright.
  if (glm::dot(flat, flat) < 1e-12f) return;
  transform().SetRotation(engine::LookRotation(flat));
}

void TownWalker::Trigger(const char* name) {
  if (auto* a = _animator.Get()) a->SetTrigger(name);
}

void TownWalker::StopJob(engine::RoutineHandle& handle, bool& running) {
  if (!running) return;
  StopRoutine(handle);
  running = false;
}

}  // namespace town
