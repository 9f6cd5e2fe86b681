/*
 * Moves several kinds of scene characters, with setup in OnFirstFrame and movement or arrival
 * tests in OnFrame. The princess leaves movement to her navigation agent, the patrol walkers and
 * the dark lord write their own position, and the follower switches between the two. Pauses and
 * the summoning run in timers or routines, and a state flag set beforehand keeps OnFrame from
 * acting in the meantime. A walker without an animator still moves; its animation number is simply
 * not written.
 */
#include "town/older/older_walkers.h"

#include <cmath>

#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "town/npcs/town_walker.h"

namespace town {

using engine::Vec3;

// PatrolWalker is missing from this list because it is abstract; its two concrete subclasses stand
// here instead.
CASTLE_COMPONENT(PrincessAI);
CASTLE_COMPONENT(AllySoldierAI);
CASTLE_COMPONENT(MobAI);
CASTLE_COMPONENT(BaseCharacterNav);
CASTLE_COMPONENT(SimpleDarkLordAI);
CASTLE_COMPONENT(ReachableEnemiesCollector);
CASTLE_COMPONENT(HeroesWalkInCityArea);
CASTLE_COMPONENT(SoldiersSpawnPlace);

namespace {
void SetAnimationNumber(engine::Component& c, int n) {
  if (auto* a = c.GetComponent<engine::Animator>()) a->SetInteger("animation", n);
}
// Drops the height and scales the rest to length 1: (3, 7, 4) has flat length 5 and gives (0.6, 0,
// 0.8). A vector with almost no flat length gives zero instead of a division by zero, so callers
// must cope with a zero direction.
Vec3 FlatUnit(const Vec3& v) {
  const Vec3 flat(v.x, 0, v.z);
  const float len = std::sqrt(flat.x * flat.x + flat.z * flat.z);
  return len < 0.00001f ? Vec3(0) : flat / len;
}
}  // namespace

// --- The older princess ---

void PrincessAI::SetAction(ActionState s) {
  _currentState = s;
  SetAnimationNumber(*this, s == ActionState::IDLE ? 1 : 18);
}

bool PrincessAI::NextPoint() {
  engine::Random& rng = world().CosmeticRng();
  const float dist = rng.Range(minWalkDist, maxWalkDist);
  Vec3 p;
  if (!AreaSearch(world(), transform().Position(), dist, _princessWalkAreaLayer, _groundLayer, _heightVec,
                  _raycastDist, kTries, -0.78539816f, rng, p)) {
    // Nothing in reach: she stands, and the frame test leaves her be.
    if (failed_++ == 0) world().GetLog().Warning("PrincessAI: no point of her walk area in reach; she stands");
    // OnFrame returns early while this is set, so after a failed search no further stroll is
    // scheduled.
    _isOnIdle = true;
    SetAction(ActionState::IDLE);
    return false;
  }
  ++strolls_;
  if (auto* agent = _navMeshAgent.Get()) agent->SetDestination(p);
  return true;
}

void PrincessAI::OnFirstFrame() {
  _navMeshAgent = GetComponent<engine::NavAgent>();
  _animator = GetComponent<engine::Animator>();
  _isOnIdle = true;  // until the walk begins
  if (!NextPoint()) return;
  // Until this timer fires, started_ is false, which keeps OnFrame from taking an agent that has
  // not set off yet for one that has arrived.
  StartTimer("PrincessWalk", 0.1, 0, [this] {
    _isOnIdle = false;
    started_ = true;
    SetAction(ActionState::WALK);
  });
}

void PrincessAI::OnFrame() {
  if (!started_ || _isOnIdle || _currentOrderState != OrderState::WALK) return;
  const auto* agent = _navMeshAgent.Get();
  // Arrival means no path pending, no path left and, below, a velocity of exactly zero. A pending
  // path has to count as walking, or she would stop just after being given a new point.
  if (!agent || agent->PathPending() || agent->HasPath()) return;
  const Vec3 v = agent->Velocity();
  if (glm::dot(v, v) != 0) return;
  // Set before the timer starts, so that the following frames do not start another timer for the
  // same arrival.
  _isOnIdle = true;
  SetAction(ActionState::IDLE);
  StartTimer("PrincessIdle", world().CosmeticRng().Range(_minIdleTime, _maxIdleTime), 0, [this] {
    if (_currentOrderState != OrderState::WALK) return;
    if (!NextPoint()) return;
    _isOnIdle = false;
    SetAction(ActionState::WALK);
  });
}

// --- The patrol walkers ---

void PatrolWalker::SetState(MobState s) {
  _currentMobState = s;
  SetAnimationNumber(*this, s == MobState::IDLE ? IdleAnimation() : WalkAnimation());
}

// Fixes the direction and heading for a whole leg; OnFrame then moves along it without steering
// again. The yaw turns +z onto the direction, so (1, 0, 0) gives atan2(1, 0), a quarter turn.
// _nextPoint must already be a valid index, and an empty marker leaves the old direction in place.
void PatrolWalker::HeadForNext() {
  const auto* next = _PathPoints[std::size_t(_nextPoint)].Get();
  if (!next) return;
  _currentMoveDir = FlatUnit(next->transform.Position() - transform().Position());
  transform().SetRotation(glm::angleAxis(std::atan2(_currentMoveDir.x, _currentMoveDir.z), engine::kUp));
}

void PatrolWalker::OnFirstFrame() {
  if (_PathPoints.size() < 2) return;  // no path to pace
  _currentPoint = 0;
  _lastPointNumber = int(_PathPoints.size()) - 1;
  SetState(MobState::WALK);
  if (const auto* first = _PathPoints[0].Get()) {
    const Vec3 p = first->transform.Position();
    // She or he starts on the first marker in x and z but keeps the height of the scene placement,
    // as the later steps are flat too.
    transform().SetPosition(Vec3(p.x, transform().Position().y, p.z));
  }
  _nextPoint = _currentPoint + (_onWayBack ? -1 : 1);
  HeadForNext();
}

void PatrolWalker::OnFrame() {
  if (_currentMobState != MobState::WALK || _PathPoints.size() < 2) return;
  const auto* next = _PathPoints[std::size_t(_nextPoint)].Get();
  if (!next) return;
  const Vec3 at = transform().Position(), to = next->transform.Position();
  // Each axis is tested separately, so the arrival zone is a square around the marker, and height
  // plays no part.
  if (std::abs(at.x - to.x) < _distanceDifference && std::abs(at.z - to.z) < _distanceDifference) {
    reached_.push_back(_nextPoint);
    // The turn is decided from the point being left, before _currentPoint moves on. With three
    // markers the last number is 2: reaching 2 while _currentPoint is 1 sets the way back, so
    // _currentPoint becomes 2 and _nextPoint 1. Reaching 0 from 1 clears it again, giving 0 and 1.
    if (!_onWayBack) {
      if (_currentPoint >= _lastPointNumber - 1) _onWayBack = true;
      ++_currentPoint;
    } else {
      if (_currentPoint <= 1) _onWayBack = false;
      --_currentPoint;
    }
    _nextPoint = _currentPoint + (_onWayBack ? -1 : 1);
    // IDLE halts the movement in OnFrame until Pause sets WALK again.
    SetState(MobState::IDLE);
    StartRoutine(Pause(world().CosmeticRng().Range(_minIdleTime, _maxIdleTime)), "PatrolPause");
    return;
  }
  _moveVec = _currentMoveDir * _moveSpeed * float(world().Clock().deltaTime);
  transform().SetPosition(at + _moveVec);
}

engine::Routine PatrolWalker::Pause(float seconds) {
  co_await engine::Wait(seconds);
  // OnFrame advanced _nextPoint before the pause, so the walker keeps its old facing while resting
  // and turns only now.
  HeadForNext();
  SetState(MobState::WALK);
}

// --- The follower with probes ---

void BaseCharacterNav::OnFirstFrame() {
  nma = GetComponent<engine::NavAgent>();
  // Without probe objects of their own, the rays start at the walker itself.
  if (!probePoint) probePoint = &gameObject();
  if (!leftR) leftR = &gameObject();
  if (!rightR) rightR = &gameObject();
  if (auto* agent = nma.Get(); agent && target) agent->SetDestination(target->transform.Position());
}

bool BaseCharacterNav::Probe(engine::GameObject* from, bool log, Vec3& wish) {
  if (!from) return false;
  engine::RaycastHit hit;
  if (!world().System<engine::Physics>().Raycast(from->transform.Position(), transform().Forward(), &hit, probeRange))
    return false;
  engine::GameObject* thing = hit.gameObject();
  // Neither a target remembered as the obstacle nor a ray that meets the target counts as blocked,
  // otherwise the walker would steer away from its goal.
  if (obstacleInPath.Get() == target.Get() && target) return false;
  if (thing == target.Get()) return false;
  auto& logger = world().GetLog();
  if (log) logger.Info("Found an object in path! - " + gameObject().Name());
  obstacleAvoid = true;
  if (auto* agent = nma.Get(); agent && agent->IsActiveAndEnabled()) {
    // From here OnFrame moves the transform by hand, so the agent must stop and lose its path or
    // both would drive the walker.
    agent->SetStopped(true);
    agent->ResetPath();
  }
  if (thing != &gameObject()) {
    obstacleInPath = thing;
    if (log) logger.Info("I hit: " + (thing ? thing->Name() : std::string()));
    // The push outweighs the unit direction to the goal: with turnSpeed 50, a wish of (0, 0, 1)
    // and a normal of (1, 0, 0) give (50, 0, 1), which is almost straight along the normal once
    // flattened to unit length.
    wish += hit.normal * turnSpeed;
    if (log) logger.Info("moving around an object - " + gameObject().Name());
  }
  return true;
}

void BaseCharacterNav::OnFrame() {
  engine::GameObject* goal = target.Get();
  if (!goal) return;
  Vec3 wish = FlatUnit(goal->transform.Position() - transform().Position());
  // The side probes run only while avoiding and when the middle one finds nothing, and the right
  // one only if the left finds nothing, so at most one probe adds its push per frame.
  if (!Probe(probePoint.Get(), true, wish) && obstacleAvoid)
    if (!Probe(leftR.Get(), false, wish)) Probe(rightR.Get(), false, wish);
  if (engine::GameObject* obstacle = obstacleInPath.Get()) {
    const Vec3 offset = obstacle->transform.Position() - transform().Position();
    // A negative dot product means the obstacle lies behind: facing +z at z = 5 with the obstacle
    // at z = 4 gives -1. Only then does the agent get its destination back.
    if (glm::dot(offset, transform().Forward()) < 0) {
      world().GetLog().Info("Back on Navigation! unit - " + gameObject().Name());
      obstacleAvoid = false;
      obstacleInPath = nullptr;
      if (auto* agent = nma.Get(); agent && agent->IsActiveAndEnabled()) {
        agent->ResetPath();
        agent->SetDestination(goal->transform.Position());
        agent->SetStopped(false);
      }
    }
  }
  if (!obstacleAvoid) return;
  const float dt = float(world().Clock().deltaTime);
  const Vec3 flat = FlatUnit(wish);
  // Turns by the fraction dt of the remaining angle, so 0.02 seconds closes 2% of it; the cap at 1
  // prevents overshooting on a long frame. A zero wish keeps the present rotation.
  if (glm::dot(flat, flat) > 0)
    transform().SetRotation(glm::slerp(transform().Rotation(), engine::LookRotation(flat), std::min(dt, 1.0f)));
  const float speed = nma ? nma->Speed() : 0;
  transform().SetPosition(transform().Position() + transform().Forward() * speed * dt);
}

// --- The dark lord ---

void SimpleDarkLordAI::OnFirstFrame() {
  // Summon waits this long, so without an animator the length stays 0.
  if (auto* a = GetComponent<engine::Animator>()) _summonAnimLength = a->ClipLength("skeleton_mage_summon");
}

// The enum values go to the animator unchanged, so renumbering them would change which animation
// plays. NONE is ignored.
void SimpleDarkLordAI::SetAnimation(AnimationStates s) {
  if (s != AnimationStates::IDLE && s != AnimationStates::WALK && s != AnimationStates::SUMMON) return;
  _currentAnimState = s;
  SetAnimationNumber(*this, static_cast<int>(s));
}

void SimpleDarkLordAI::GoTo(const Vec3& point) {
  _currentTargetPoint = point;
  _isMoving = true;
  SetAnimation(AnimationStates::WALK);
  const Vec3 d = point - transform().Position();
  const float len = glm::length(d);
  // The direction keeps its height part, unlike the patrol walkers', and is zero when he already
  // stands on the point.
  _moveDir = len > 0.00001f ? d / len : Vec3(0);
  world().GetLog().Info("SimpleDarkLordAI: walks along (" + std::to_string(_moveDir.x) + ", " +
                        std::to_string(_moveDir.y) + ", " + std::to_string(_moveDir.z) + ")");
}

void SimpleDarkLordAI::OnFrame() {
  if (!_isMoving) return;
  if (glm::length(_currentTargetPoint - transform().Position()) > 0.1f) {
    transform().SetPosition(transform().Position() + _moveDir * _moveSpeed * float(world().Clock().deltaTime));
    return;
  }
  // Cleared first, so that one arrival starts one summoning.
  _isMoving = false;
  StartRoutine(Summon(), "Summon");
}

engine::Routine SimpleDarkLordAI::Summon() {
  SetAnimation(AnimationStates::SUMMON);
  co_await engine::Wait(_summonAnimLength);
  SetAnimation(AnimationStates::IDLE);
}

}  // namespace town
