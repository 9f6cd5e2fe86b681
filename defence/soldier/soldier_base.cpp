/*
 * Carries out a defender's post orders, from leaving the old post to walking, arriving, resting
 * and dying. SetOrderState stops the unit's routines and picks one order method, which finds a
 * place, gives up the old post, sets the walk and joins the new post, or turns to rest when it
 * finds none. SetActionState plays a state and sets the idle flag that Arrived reads, so a walk
 * needs both a destination and a walk or run state. Mode changes set off short delayed routines
 * that adjust the stance or repeat the order. The order state, the held place and its list index
 * describe one post together and must change together.
 */
#include "defence/soldier/soldier_base.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/battle_zones.h"
#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "battle/ground.h"
#include "core/bus/message_bus.h"
#include "defence/army/army_messages.h"
#include "defence/partners.h"
#include "defence/posts/castle_defence_line_manager.h"
#include "defence/posts/guard_manager.h"
#include "defence/posts/patrol_manager.h"
#include "defence/posts/wall_manager.h"
#include "defence/soldier/post_orders.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace defence {

using engine::Vec3;
using A = SoldierBase::Animations;

namespace {

constexpr const char* kAlpha = "_Alpha";

// Distances, in metres.
constexpr float kAtPlaceReach = 0.1f;  ///< Close enough to a place to only turn.

// Timings, in seconds.
constexpr float kModeJitter = 0.7f;             ///< Units take a new mode a little apart.
// Whole seconds with both ends possible, because RandomIdleSeconds adds one to the upper bound it
// draws with.
constexpr int kIdleVariationMin = 10, kIdleVariationMax = 29;
constexpr int kSeatedVariationMin = 10, kSeatedVariationMax = 19;
constexpr double kGateFlinchFraction = 0.02;    ///< Of the take-damage clip.
constexpr double kFadeTail = 0.1;

// Heights of the fireplace seat above its sit point. Metres.
constexpr float kSoldierFireplaceSeat = 0.044f;
constexpr float kCaptainFireplaceSeat = 0.077f;
constexpr float kPrincessFireplaceSeat = 0.054f;

// War boosts of the statues, in percent.
constexpr int kStatueBoost = 50;

// Draws on 0..99.
constexpr int kDeath1Below = 50;
// Draws 0..32 give the first victory, 67..99 the second and 33..66 the third: 33, 33 and 34
// chances in a hundred.
constexpr int kVictory1UpTo = 32, kVictory2Above = 66;
// Seated, 0..49 plays the long idle and 50..69 the talk; 70..99 changes nothing.
constexpr int kSitLongBelow = 50, kSitTalkBelow = 70;
// Standing, 0..39 plays the long idle and 40..69 the third idle; 70..99 changes nothing.
constexpr int kIdleLongBelow = 40, kIdle3Below = 70;

// What SetActionState does for one state. Rows are found by position, so a row put in or moved
// without the same change in the enum shifts all later states.
struct StateRule {
  const char* trigger;  ///< Null: chosen when set (the celebration).
  // Becomes _isOnIdle. Only walk and run have false, and only then can Arrived report an arrival.
  bool idle;
  // False leaves _curAnimation at the state before: after a run and then a battle idle it still
  // says run.
  bool recorded;
};

// The action-state switch, indexed by SoldierBase::Animations.
constexpr StateRule kStates[] = {
    {"IsIdle", true, true},         {"IsWalk", false, true},        {"IsRun", false, true},
    {"IsSitDown", true, true},      {"IsSit", true, true},          {"IsSitIdleLong", true, true},
    {"IsSitTalk", true, true},      {"IsIdleLong", true, true},     {"IsIdle3", true, true},
    {"IsBattleIdle", true, false},  {"IsHoldGate", true, true},     {"IsTakeDamage", true, true},
    {"IsAttack1", true, true},      {"IsAttack2", true, true},      {"IsDeath1", true, true},
    {"IsDeath2", true, true},       {"IsShootUp", true, false},     {"IsShootFront", true, false},
    {"IsShootDown", true, false},   {nullptr, true, false},         {"SitOnGround", true, false},
    {"TrainTrigger", true, false},
};
// The upper limit in SetActionState: a state without a row is ignored rather than read past the
// table.
constexpr int kStateCount = int(sizeof(kStates) / sizeof(kStates[0]));

}  // namespace

// --- Creation ---

void SoldierBase::OnCreated() { FindCommonObjects(); }

// The fade's callback holds a plain pointer to this unit, so the tween must not outlive it.
void SoldierBase::OnDestroyed() {
  // A unit removed from outside (the army cleared for a replay, a scene
  // unloaded) leaves its post's bookkeeping to whoever cleared it: counters
  // touched here would rewrite the saved army.
  if (auto* tweens = world().FindSystem<engine::Tweens>()) tweens->Kill(_fade);
}

// With the order state at NONE, the first order has no post to give up. The walk area found here
// may be null; OrderToRest looks it up again.
void SoldierBase::FindCommonObjects() {
  _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
  _navMeshAgent = engine::Handle<engine::NavAgent>(GetComponent<engine::NavAgent>());
  _defender = engine::Handle<battle::Defender>(GetComponent<battle::Defender>());
  _currentOrderState = OrderState::NONE;
  _currentRestType = RestTypes::NONE;
  if (auto* rest = world().Instance<IRestPost>()) _walkArea = engine::Handle<engine::BoxCollider>(rest->WalkArea());
  _nearbyEnemies.clear();
  _curMode = core::CurrentWorldMode(world());
}

// Shooters and melee units have separate lists, so an index means something only together with the
// unit's own list. Without a wall the null result sends an order to rest and makes freeing by
// index do nothing.
std::vector<DefendPlacePtr>* SoldierBase::WallPositions() const {
  auto* wall = WallManager::I(world());
  if (!wall) return nullptr;
  return IsShooter() ? &wall->wallShootPositions : &wall->wallMeleePositions;
}

std::vector<DefendPlacePtr>* SoldierBase::DefLinePositions() const {
  auto* line = CastleDefenceLineManager::I(world());
  if (!line) return nullptr;
  return IsShooter() ? &line->castleDefLineArchersPositions : &line->castleDefLineMeleePositions;
}

// --- Movement ---

bool SoldierBase::AgentEnabled() const {
  const auto* agent = _navMeshAgent.Get();
  return agent && agent->IsActiveAndEnabled();
}

// The held rest place goes along so that a seated unit, whose agent is off, can stand up before it
// walks. A dead unit is refused, since its agent must stay off.
void SoldierBase::SetDestination(const Vec3& point) {
  auto* agent = _navMeshAgent.Get();
  if (!agent || _isDead) return;
  WalkTo(*agent, transform(), _myRestPlace.get(), point);
}

void SoldierBase::ResetPath() {
  if (AgentEnabled()) _navMeshAgent->ResetPath();
}

// The idle flag makes an arrival a single event: the arrival handling sets an idle state, and the
// test stays false until the next walk or run.
bool SoldierBase::Arrived() const { return !_isDead && !_isOnIdle && AgentArrived(_navMeshAgent.Get()); }

void SoldierBase::FaceDirection(const Vec3& dir) { FaceFlat(transform(), dir); }

// Lifts the point by _heightVec and drops it on the ground layer, because the random points carry
// the height of the area's transform and not that of the terrain beneath.
Vec3 SoldierBase::FindPointOnTerrain(const Vec3& pos) const {
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

// Draws x and z inside the world bounds and takes the height from the transform; callers put the
// point on the ground with FindPointOnTerrain.
Vec3 SoldierBase::RandomPointInBounds(const engine::BoxCollider& coll, engine::Random& rng) {
  const engine::Bounds b = coll.WorldBounds();
  return Vec3(rng.Range(b.min.x, b.max.x), coll.transform().Position().y, rng.Range(b.min.z, b.max.z));
}

// Draws in the box's own space and then transforms the point, so it follows the box's turn and
// scale, and its height varies too.
Vec3 SoldierBase::RandomPointInBounds2(const engine::BoxCollider& coll, engine::Random& rng) {
  const Vec3 h = coll.size * 0.5f;
  const Vec3 local = coll.center + Vec3(rng.Range(-h.x, h.x), rng.Range(-h.y, h.y), rng.Range(-h.z, h.z));
  return coll.transform().TransformPoint(local);
}

// Enemies that no longer exist are skipped, the earlier one wins a tie, and an empty list gives
// null.
battle::EnemyUnit* SoldierBase::GetClosestEnemy(const std::vector<engine::Handle<battle::EnemyUnit>>& enemies) const {
  battle::EnemyUnit* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  const Vec3 here = transform().Position();
  for (const auto& h : enemies) {
    battle::EnemyUnit* e = h.Get();
    if (!e) continue;
    const float d = engine::Distance(here, e->transform().Position());
    if (d < bestDistance) {
      bestDistance = d;
      best = e;
    }
  }
  return best;
}

// --- Action states ---

const char* SoldierBase::CelebrationTrigger(int r) {
  return r <= kVictory1UpTo ? "IsVictory1" : r > kVictory2Above ? "IsVictory2" : "IsVictory3";
}

void SoldierBase::SetActionState(int state) {
  if (state < 0 || state >= kStateCount) return;
  const StateRule& rule = kStates[state];
  const char* trigger = rule.trigger;
  if (state == int(A::CELEBRATE)) trigger = CelebrationTrigger(world().Rng().Range(0, 100));
  if (auto* animator = _animator.Get()) animator->SetTrigger(trigger);
  _isOnIdle = rule.idle;
  if (rule.recorded) _curAnimation = static_cast<Animations>(state);
  auto* agent = _navMeshAgent.Get();
  // The run speed is a toggle, so repeated runs or walks change it once.
  if (state == int(A::WALK) && _isRunSpeed) {
    // Undoes the run's factor: with a factor of 1.5, a speed of 2 runs at 3 and comes back to 2.
    // Idle states leave the speed alone, so run, idle, walk divides once, at the walk.
    if (agent) agent->SetSpeed(agent->Speed() / _runSpeedCoef);
    _isRunSpeed = false;
  } else if (state == int(A::RUN) && !_isRunSpeed) {
    if (agent) agent->SetSpeed(agent->Speed() * _runSpeedCoef);
    _isRunSpeed = true;
  }
}

// --- Post orders ---

void SoldierBase::SetOrderState(int orderState) {
  // This also ends a routine that is itself giving the order, such as PeaceRoutine, so there the
  // order has to be the last step.
  StopAll();
  bool held = true;
  switch (orderState) {
    case int(OrderState::STAND_GUARD_ON_WALL): held = OrderToWall(); break;
    case int(OrderState::GUARD_CASTLE_DEFENCE_LINE): held = OrderToDefenceLine(); break;
    case int(OrderState::GUARD_PLACES): held = OrderToGuardPlaces(); break;
    case int(OrderState::PATROL_CITY): held = OrderToPatrol(); break;
    case int(OrderState::REST): OrderToRest(); break;
    default: break;
  }
  // An order turned into rest has recounted already.
  if (held) RecountArmy(world());
}

// A repeated order keeps the place the unit has; searching again would pass over it as taken and
// move the unit.
bool SoldierBase::OrderToWall() {
  if (_currentOrderState == OrderState::STAND_GUARD_ON_WALL) return true;
  return TakeListedPlace(WallPositions(), OrderState::STAND_GUARD_ON_WALL, WallManager::I(world()));
}

bool SoldierBase::OrderToDefenceLine() {
  if (_currentOrderState == OrderState::GUARD_CASTLE_DEFENCE_LINE) return true;
  return TakeListedPlace(DefLinePositions(), OrderState::GUARD_CASTLE_DEFENCE_LINE, CastleDefenceLineManager::I(world()));
}

// Shared by the wall and the defence line. The place is looked for before the old post is left, so
// when none is free the unit still holds its old post and OrderToRest gives it up in the usual
// way.
bool SoldierBase::TakeListedPlace(std::vector<DefendPlacePtr>* places, OrderState post, IUnitPost* manager) {
  battle::Defender* record = Record();
  const int index = places && manager && record ? FirstFreePlace(*places) : -1;
  if (index < 0) {
    SetOrderState(int(OrderState::REST));
    return false;
  }
  // Must run before the order state and index are overwritten below, as it uses the old values to
  // know which post and place to free.
  SoldierRemoveFromPastArray();
  DefendPlacePtr place = (*places)[std::size_t(index)];
  _currentOrderState = post;
  _curArrayNumber = index;
  HoldPlace(*place, record);
  place->onPlace = false;
  _myDefendPlace = place;
  SetDestination(place->position);
  SetActionState(A::RUN);
  SetBattleStateForPost();
  manager->AddUnit(*record);
  return true;
}

// A unit posted while the battle is already on starts in the on-post battle state at once.
// _battleStarted is only ever set here, not cleared.
void SoldierBase::SetBattleStateForPost() {
  const auto* zone = world().Instance<battle::BeforeWallArchersArea>();
  if (zone && zone->battleActive) {
    _battleState = kOnPostInBattle;
    _battleStarted = true;
  } else {
    _battleState = kNotFighting;
  }
}

bool SoldierBase::OrderToGuardPlaces() {
  battle::Defender* record = Record();
  auto* guard = GuardManager::I(world());
  int index = -1;
  std::vector<DefendPlacePtr>* places = nullptr;
  if (guard && record) {
    places = &guard->PlacesForCurrentMode();
    // Only indexes present in both lists count: with 6 soldier positions and 4 places, places 0 to
    // 3 are tried.
    const std::size_t count = std::min(guard->_soldiersPositions.size(), places->size());
    for (std::size_t i = 0; i < count && index < 0; ++i)
      if ((*places)[i]->empty) index = int(i);
    // A guard that re-picks moves to the first free place; only when none
    // is free does it keep its own rather than go to rest.
    for (std::size_t i = 0; i < count && index < 0 && _myDefendPlace; ++i)
      if ((*places)[i] == _myDefendPlace) index = int(i);
  }
  if (index < 0) {
    SetOrderState(int(OrderState::REST));
    return false;
  }
  guard->AddUnit(*record);
  SoldierRemoveFromPastArray();
  // A guard that keeps its own place has just had it freed and its pointer dropped by the call
  // above, so the place is read from the list again and marked taken anew.
  DefendPlacePtr place = (*places)[std::size_t(index)];
  _currentOrderState = OrderState::GUARD_PLACES;
  _curArrayNumber = index;
  SetActionState(A::RUN);
  place->empty = false;
  place->onPlace = false;
  SetDestination(place->position);
  _myDefendPlace = place;
  return true;
}

bool SoldierBase::OrderToPatrol() {
  auto& w = world();
  if (_currentOrderState == OrderState::PATROL_CITY) {
    // The routines just stopped took a waiting idle pause with them, and a
    // patroller left standing (after a fight) has none: either would stand
    // there for good, so its walk goes on after a new pause. One still
    // walking keeps its way.
    const bool fighting = _battleState != kNotFighting && _battleState != kOnPostInBattle;
    if (idlePauseWaiting_ || (_isOnIdle && !fighting)) StartIdlePause(w.Rng().Range(minIdleTime, maxIdleTime));
    return true;
  }
  battle::Defender* record = Record();
  auto* patrol = PatrolManager::I(w);
  if (!patrol || !record) {
    SetOrderState(int(OrderState::REST));
    return false;
  }
  SoldierRemoveFromPastArray();
  _currentOrderState = OrderState::PATROL_CITY;
  // Every new patrol starts at area 0 going forwards, whatever an earlier patrol left behind.
  _currentPatrolPos = 0;
  _patrolMoveBackwards = false;
  _battleState = kNotFighting;
  // A patrol without areas keeps the unit where it stands.
  if (const auto* area = PatrolArea(patrol, 0)) SetDestination(FindPointOnTerrain(RandomPointInBounds(*area, w.Rng())));
  SetActionState(A::WALK);
  patrol->AddUnit(*record);
  return true;
}

// Rest needs no free place and cannot fail, which is why the other orders can fall back on it
// without going round in circles. The unit heads for the middle of the walk area first; a later
// SendTo call replaces that destination.
void SoldierBase::OrderToRest() {
  if (_currentOrderState == OrderState::REST) return;
  if (_currentOrderState != OrderState::NONE) SoldierRemoveFromPastArray();
  _currentOrderState = OrderState::REST;
  _battleState = kNotFighting;
  auto* rest = world().Instance<IRestPost>();
  _walkArea = engine::Handle<engine::BoxCollider>(rest ? rest->WalkArea() : nullptr);
  if (const auto* area = _walkArea.Get()) SetDestination(FindPointOnTerrain(area->transform().Position()));
  SetActionState(A::WALK);
  if (battle::Defender* record = Record(); rest && record) rest->AddUnit(*record);
}

// Gives up the post named by the current order state but leaves that state as it is, so the caller
// must set a new one straight after or the post would be left twice.
void SoldierBase::SoldierRemoveFromPastArray() {
  if (idlePauseWaiting_) {
    // A stopped pause never reaches its last line, so its flag is cleared here. The unit then
    // counts as standing until the next walk or run.
    StopRoutine(idlePause_);
    idlePauseWaiting_ = false;
    _isOnIdle = true;
  }
  battle::Defender* record = Record();
  auto& w = world();
  switch (_currentOrderState) {
    case OrderState::STAND_GUARD_ON_WALL:
      // Frees by list index, then below through the held pointer. If the wall is gone the list is
      // null and only the pointer still frees the place.
      FreeListedPlace(WallPositions(), _curArrayNumber);
      if (auto* wall = WallManager::I(w); wall && record) wall->RemoveUnit(*record);
      if (_myDefendPlace) {
        FreePlace(*_myDefendPlace);
        _myDefendPlace->onPlace = false;
      }
      _myDefendPlace.reset();
      break;
    case OrderState::GUARD_CASTLE_DEFENCE_LINE:
      FreeListedPlace(DefLinePositions(), _curArrayNumber);
      if (auto* line = CastleDefenceLineManager::I(w); line && record) line->RemoveUnit(*record);
      if (_myDefendPlace) FreePlace(*_myDefendPlace);
      _myDefendPlace.reset();
      break;
    case OrderState::GUARD_PLACES:
      // Freed through the pointer alone: the guard list depends on the mode, so after a mode
      // change the stored index may belong to another place.
      if (_myDefendPlace) FreePlace(*_myDefendPlace);
      _myDefendPlace.reset();
      if (auto* guard = GuardManager::I(w); guard && record) guard->RemoveUnit(*record);
      break;
    case OrderState::PATROL_CITY:
      if (auto* patrol = PatrolManager::I(w); patrol && record) patrol->RemoveUnit(*record);
      break;
    case OrderState::REST: {
      // Not every place held at rest is a camp seat: the captain also holds his ground place or training place here.
      const bool campSeat = _currentRestType == RestTypes::FIREPLACE || _currentRestType == RestTypes::BENCH;
      LeaveRest(w, _myRestPlace, campSeat, _navMeshAgent.Get(), transform(), _myRestingPlaceType, record);
      break;
    }
    default:
      break;
  }
}

// --- Rest ---

void SoldierBase::SendToFireplace(const RestPlacePtr& place) { SendToSeat(place, RestTypes::FIREPLACE); }

void SoldierBase::SendToBench(const RestPlacePtr& place) { SendToSeat(place, RestTypes::BENCH); }

// Sets no action state of its own. The arrival is noticed only if the unit is already in a walk or
// run state, as OrderToRest leaves it.
void SoldierBase::SendToSeat(const RestPlacePtr& place, RestTypes type) {
  if (!place) return;
  _currentRestType = type;
  SetDestination(TakeSeat(_myRestPlace, place, Record()));
}

void SoldierBase::SendToWalkArea() {
  _currentRestType = RestTypes::WALK_AREA;
  if (const auto* area = _walkArea.Get()) SetDestination(FindPointOnTerrain(RandomPointInBounds(*area, world().Rng())));
}

// A unit without a record rests as a plain soldier. Captain and princess try their own ways first
// and use the common ones when those return false, as for a captain on a bench.
void SoldierBase::StartRestIdle() {
  const battle::Defender* record = Record();
  const battle::Defender::Kind kind = record ? record->GetKind() : battle::Defender::Kind::SOLDIER;
  if (kind == battle::Defender::Kind::CAPTAIN && CaptainRests()) return;
  if (kind == battle::Defender::Kind::PRINCESS && PrincessRests()) return;
  switch (_currentRestType) {
    case RestTypes::WALK_AREA:
      _curIdleType = IdleTypes::STAND;
      StartIdlePause(world().Rng().Range(minIdleTime, maxIdleTime));
      SetActionState(A::IDLE_SHORT);
      break;
    case RestTypes::BENCH:
      if (_myRestPlace) SeatAt(_myRestPlace->_seatPoint);
      SitIdle();
      break;
    case RestTypes::FIREPLACE:
      SeatAtFireplace(kSoldierFireplaceSeat);
      SitIdle();
      break;
    default:
      break;
  }
}

// Training comes before the rest type, so a captain set to train does so even if his rest type is
// the fireplace. For the princess the fireplace is tested first.
bool SoldierBase::CaptainRests() {
  if (_currentPrepareType == PrepareTypes::TRAIN) {
    FaceRestPlace();
    SetActionState(A::TRAIN);
    return true;
  }
  if (_currentRestType == RestTypes::FIREPLACE) {
    SeatAtFireplace(kCaptainFireplaceSeat);
    SitIdle();
    return true;
  }
  if (_currentRestType == RestTypes::SIT_ON_GROUND) {
    FaceRestPlace();
    SetActionState(A::SIT_ON_GROUND);
    _curIdleType = IdleTypes::SIT;
    return true;
  }
  return false;
}

bool SoldierBase::PrincessRests() {
  if (_currentRestType == RestTypes::FIREPLACE) {
    SeatAtFireplace(kPrincessFireplaceSeat);
    SitIdle();
    return true;
  }
  if (_currentPrepareType == PrepareTypes::STAND) {
    FaceRestPlace();
    SetActionState(A::IDLE_SHORT);
    return true;
  }
  return false;
}

// Needs a held rest place; both callers test for it. The agent goes off before the body is moved,
// so that it cannot pull the unit back to its path, and an agent that is off is also how a seated
// unit is recognised later.
void SoldierBase::SeatAt(const Vec3& seat) {
  FaceDirection(_myRestPlace->_sitDirection);
  if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(false);
  transform().SetPosition(seat);
}

// The seat is worked out from the sit point: at height 1.2 a soldier sits at 1.244 and the captain
// at 1.277.
void SoldierBase::SeatAtFireplace(float height) {
  if (_myRestPlace) SeatAt(_myRestPlace->_sitPoint + Vec3(0, height, 0));
}

// The idle type must be SIT by the time the variation draws, or it would play standing clips. The
// first change comes after 10 to 19 seconds, later ones after 10 to 29.
void SoldierBase::SitIdle() {
  SetActionState(A::SIT_IDLE_SHORT);
  _curIdleType = IdleTypes::SIT;
  StartRandomizeIdle(RandomIdleSeconds(kSeatedVariationMin, kSeatedVariationMax));
}

void SoldierBase::FaceRestPlace() {
  if (_myRestPlace) FaceDirection(_myRestPlace->_dir);
}

void SoldierBase::ArrivedOffPost(float minIdle, float maxIdle) {
  switch (_currentOrderState) {
    case OrderState::PATROL_CITY:
      StartIdlePause(world().Rng().Range(minIdle, maxIdle));
      SetActionState(A::IDLE_SHORT);
      break;
    case OrderState::REST:
      // Health is restored on reaching the resting place, not when the order is given.
      if (battle::Defender* record = Record()) record->SetFullHP();
      StartRestIdle();
      break;
    default:
      // Not yet ordered: it stands where it is.
      SetActionState(A::IDLE_SHORT);
      break;
  }
}

// --- Going back ---

void SoldierBase::ReturnToPosition() {
  if (_isDead || !Record()) return;
  auto& w = world();
  const core::WorldModes mode = core::CurrentWorldMode(w);
  const bool war = mode == core::WorldModes::WAR;
  switch (_currentOrderState) {
    case OrderState::GUARD_PLACES:
      if (!war) {
        // Peace sends a guard back to a peace place; preparation leaves it be.
        if (mode != core::WorldModes::PREPARE) SetOrderState(int(OrderState::GUARD_PLACES));
        return;
      }
      [[fallthrough]];
    case OrderState::STAND_GUARD_ON_WALL:
    case OrderState::GUARD_CASTLE_DEFENCE_LINE: {
      if (!_myDefendPlace) return;
      // At 0.05 m the unit only turns to the place's direction; at 0.5 m it runs back. In war a
      // guard falls through to here and returns to the place it holds.
      if (engine::Distance(transform().Position(), _myDefendPlace->position) <= kAtPlaceReach) {
        FaceDirection(_myDefendPlace->dir);
        if (war) {
          SetActionState(A::BATTLE_IDLE);
          _battleState = kOnPostInBattle;
        } else {
          SetActionState(A::IDLE_SHORT);
          _battleState = kNotFighting;
        }
      } else {
        SetDestination(_myDefendPlace->position);
        SetActionState(A::RUN);
        _battleState = kOnPostInBattle;
      }
      return;
    }
    case OrderState::PATROL_CITY: {
      _battleState = kNotFighting;
      // Picks a new point in the current area; the patrol index moves on only after an idle pause.
      if (const auto* area = PatrolArea(PatrolManager::I(w), _currentPatrolPos))
        SetDestination(FindPointOnTerrain(RandomPointInBounds(*area, w.Rng())));
      SetActionState(A::WALK);
      return;
    }
    case OrderState::REST:
      if (_currentRestType == RestTypes::WALK_AREA) {
        SendToWalkArea();
        SetActionState(A::WALK);
      } else {
        StartRestIdle();
      }
      return;
    default:
      return;
  }
}

// --- Modes ---

void SoldierBase::SetMode(int modeNum) {
  if (_isDead) return;
  // Patrolling and resting units keep their routines, above all the idle pause that sends them
  // walking again.
  if (_currentOrderState != OrderState::PATROL_CITY && _currentOrderState != OrderState::REST) StopAll();
  if (modeNum == int(core::WorldModes::WAR)) {
    _curMode = core::WorldModes::WAR;
    if (battle::Defender* record = Record()) {
      const auto* statues = world().Instance<IStatueStates>();
      const bool melee = record->_type == battle::Defender::Type::MELEE;
      // Only state 1 of a statue counts. Melee units look at the melee statue and all others at
      // the range statue, while the defence statue below serves both.
      if (statues && ((melee && statues->MeleeAttackStatueState() == 1) || (!melee && statues->RangeAttackStatueState() == 1)))
        record->IncreaseDamegeByPercent(kStatueBoost);
      if (statues && statues->DefenceStatueState() == 1) record->IncreaseHPByPercent(kStatueBoost);
    }
    StartRoutine(WarRoutine(), "WarRoutine");
  } else if (modeNum == int(core::WorldModes::PIECE) || modeNum == int(core::WorldModes::PREPARE)) {
    _curMode = static_cast<core::WorldModes>(modeNum);
    StartRoutine(PeaceRoutine(), "PeaceRoutine");
  }
}

engine::Routine SoldierBase::PeaceRoutine() {
  co_await engine::Wait(world().Rng().Range(0.0f, kModeJitter));
  switch (_currentOrderState) {
    case OrderState::STAND_GUARD_ON_WALL:
    case OrderState::GUARD_CASTLE_DEFENCE_LINE:
      // A unit still running to its post is left alone, since an idle state now would hide its
      // arrival.
      if (_isOnIdle) {
        SetActionState(A::IDLE_SHORT);
        StartRandomizeIdle(RandomIdleSeconds(kIdleVariationMin, kIdleVariationMax));
      }
      break;
    case OrderState::GUARD_PLACES:
      SetOrderState(int(OrderState::GUARD_PLACES));
      break;
    default:
      break;
  }
}

engine::Routine SoldierBase::WarRoutine() {
  co_await engine::Wait(world().Rng().Range(0.0f, kModeJitter));
  switch (_currentOrderState) {
    case OrderState::GUARD_PLACES:
      SetOrderState(int(OrderState::GUARD_PLACES));
      break;
    case OrderState::PATROL_CITY:
      // The unit is already on patrol, so this renews a pause or a halted walk and does not
      // restart the route.
      SetOrderState(int(OrderState::PATROL_CITY));
      break;
    case OrderState::STAND_GUARD_ON_WALL:
    case OrderState::GUARD_CASTLE_DEFENCE_LINE:
      if (_isOnIdle) SetActionState(A::BATTLE_IDLE);
      break;
    default:
      break;
  }
}

// --- Idling and patrol ---

int SoldierBase::RandomIdleSeconds(int lo, int hi) { return world().Rng().Range(lo, hi + 1); }

void SoldierBase::StartRandomizeIdle(int seconds) { idleVariation_ = StartRoutine(RandomizeIdle(seconds), "RandomizeIdle"); }

void SoldierBase::StartIdlePause(float seconds) { idlePause_ = StartRoutine(IdlePause(seconds), "IdlePause"); }

engine::Routine SoldierBase::IdlePause(float time) {
  // Stays true when StopAll cuts the pause short, and that is how OrderToPatrol knows a pause was
  // lost and starts another.
  idlePauseWaiting_ = true;
  co_await engine::Wait(time);
  auto& w = world();
  if (_currentOrderState == OrderState::REST) {
    if (const auto* area = _walkArea.Get()) SetDestination(FindPointOnTerrain(RandomPointInBounds(*area, w.Rng())));
    SetActionState(A::WALK);
  } else if (_currentOrderState == OrderState::PATROL_CITY) {
    auto* patrol = PatrolManager::I(w);
    const int count = patrol ? int(patrol->_patrolAreas.size()) : 0;
    if (count > 0) {
      _currentPatrolPos = NextPatrolArea(_currentPatrolPos, count, _curMode == core::WorldModes::WAR, _patrolMoveBackwards);
      if (const auto* area = PatrolArea(patrol, _currentPatrolPos))
        SetDestination(FindPointOnTerrain(RandomPointInBounds(*area, w.Rng())));
    }
    SetActionState(A::WALK);
  }
  idlePauseWaiting_ = false;
}

// With four areas, peace goes 0, 1, 2, 3, 0 and war goes 0, 3, 2, 1, 2, 3, 0. The direction flag
// belongs to the caller and must be kept between calls.
int SoldierBase::NextPatrolArea(int current, int count, bool war, bool& backwards) {
  if (count <= 1) return 0;
  // An index left over from a longer list counts as area 0, so the next one is 1 in peace and the
  // last in war.
  if (current < 0 || current >= count) current = 0;
  if (!war) return (current + 1) % count;
  // The war walk swings: from the first area back to the last, down to the
  // second, then up again to the last and round to the first. With two areas
  // the turn at the second would step past the end, so it goes round to the first.
  if (current == 0) {
    backwards = true;
    return count - 1;
  }
  if (backwards) {
    if (current == 1) {
      backwards = false;
      return count > 2 ? 2 : 0;
    }
    return current - 1;
  }
  return current + 1 < count ? current + 1 : 0;
}

// Runs until it is stopped. It sets only idle states, so during a walk it would make Arrived fail;
// SetOrderState therefore stops it before sending the unit off.
engine::Routine SoldierBase::RandomizeIdle(int time) {
  auto& rng = world().Rng();
  while (true) {
    co_await engine::Wait(double(time));
    const int r = rng.Range(0, 100);
    if (_curIdleType == IdleTypes::SIT) {
      if (r < kSitLongBelow) SetActionState(A::SIT_IDLE_LONG);
      else if (r < kSitTalkBelow) SetActionState(A::SIT_TALK);
    } else {
      if (r < kIdleLongBelow) SetActionState(A::IDLE_LONG);
      else if (r < kIdle3Below) SetActionState(A::IDLE_3);
    }
    time = RandomIdleSeconds(kIdleVariationMin, kIdleVariationMax);
  }
}

void SoldierBase::StopAll() {
  StopAllRoutines();
  idleVariation_ = {};
  idlePause_ = {};
}

// --- Gate, celebration, death ---

engine::Routine SoldierBase::TakeDamageFromGate(bool gateBroken) {
  SetActionState(A::TAKE_DAMAGE);
  // Waits a fiftieth of the clip: 0.02 seconds for a clip of one second.
  co_await engine::Wait(_takeDamageAnimTime * kGateFlinchFraction);
  SetActionState(gateBroken ? A::BATTLE_IDLE : A::START_HOLDING_DOOR);
}

void SoldierBase::StartCelebrating() {
  // Stopping a dead unit's routines would end its death routine and leave it in the world.
  if (_isDead) return;
  StopAll();
  StartRoutine(Celebrate(), "Celebrate");
}

engine::Routine SoldierBase::Celebrate() {
  if (_isDead) co_return;
  if (battle::Defender* record = Record()) record->SetCurrentTarget(nullptr);
  ResetPath();
  // Both flags are cleared with the record's target, so the unit's own state agrees that it has no
  // enemy while it celebrates.
  _hasCurrentTarget = false;
  _checkForNewTarget = false;
  SetActionState(A::CELEBRATE);
  co_await engine::Wait(_celebrateTime);
  // Comes last because for a guard in peace it gives a new order, which stops this very routine.
  ReturnToPosition();
}

void SoldierBase::LeaveRoster() {
  if (leftRoster_ || rosterId.empty()) return;
  // Set before the command goes out, so a call coming back while it is handled does nothing. A
  // unit with an empty id has no roster entry to remove.
  leftRoster_ = true;
  if (auto* bus = world().FindSystem<core::MessageBus>()) bus->DispatchCommand(DestroyUnitCommand(rosterId));
}

engine::Routine SoldierBase::DeathProcess(engine::Collider* bodyCollider) {
  engine::Handle<engine::Collider> body(bodyCollider);
  if (AgentEnabled() && _navMeshAgent->HasPath()) _navMeshAgent->ResetPath();
  // Needs the order state still in place to know what to free.
  SoldierRemoveFromPastArray();
  // Nothing of the post is held any more; a later leave must not free it twice.
  _currentOrderState = OrderState::NONE;
  _hasCurrentTarget = false;
  // Comes after the post is left, because a seated unit is stood up there and its agent switched
  // on again.
  if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(false);
  if (auto* b = body.Get()) b->SetEnabled(false);
  // The army loses the unit as death begins, without waiting for the clip and the fade.
  LeaveRoster();
  if (world().Rng().Range(0, 100) < kDeath1Below) {
    SetActionState(A::DEATH_1);
    co_await engine::Wait(_death1AnimTime);
  } else {
    SetActionState(A::DEATH_2);
    co_await engine::Wait(_death2AnimTime);
  }
  FadeOut();
  // The short tail lets the fade reach zero before the object goes.
  co_await engine::Wait(_fadeOutTime + kFadeTail);
  world().Destroy(&gameObject());
}

// --- Fading ---

void SoldierBase::FadeOut() { Fade(1, 0, _fadeOutTime); }

void SoldierBase::FadeIn() { Fade(0, 1, _materializeTime); }

void SoldierBase::Fade(float from, float to, float seconds) {
  auto& tweens = world().System<engine::Tweens>();
  // Two fades at once would both write the alpha, so the running one ends first. The start value
  // is then applied at once, without waiting for the tween's first step.
  tweens.Kill(_fade);
  auto apply = [this](float a) {
    alpha_ = a;
    _materialBlock.SetFloat(kAlpha, a);
    if (auto* r = FadeRenderer()) r->SetPropertyBlock(_materialBlock);
  };
  apply(from);
  _fade = tweens.Float(this, from, to, seconds, apply);
}

}  // namespace defence
