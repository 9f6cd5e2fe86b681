/*
 * Runs a knight's life at his posts: an order picks a place or an area, the agent walks him there,
 * and OnFrame notices the arrival and settles him according to the order. The current order, the
 * place number and the held place are shared state, and LeavePost reads them to undo the old post
 * before a new order overwrites them. Orders that find no free place end in rest. Mode changes
 * adjust the stance or move him between guard places after a short random delay, while routines
 * drive the pauses, idle variations and death.
 */
#include "defence/knight/new_knight_ai.h"

#include "battle/defender.h"
#include "battle/ground.h"
#include "defence/posts/castle_defence_line_manager.h"
#include "defence/posts/guard_manager.h"
#include "defence/posts/patrol_manager.h"
#include "defence/posts/post_lists.h"
#include "defence/posts/wall_manager.h"
#include "defence/soldier/post_orders.h"
#include "defence/soldier/soldier_base.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(NewKnightAI);

using A = NewKnightAI::Animations;
using engine::Vec3;

namespace {

// Indexed by the Animations value, so the order here must follow that enum; SetActionState takes
// DEATH_2 as the last valid index.
constexpr const char* kTriggers[] = {"IsIdle",        "IsWalk",  "IsRun",       "IsSitDown",    "IsSit",       "IsSitIdleLong",
                                     "IsSitTalk",     "IsIdleLong", "IsIdle3",  "IsBattleIdle", "IsHoldGate",  "IsTakeDamage",
                                     "IsAttack1",     "IsAttack2",  "IsDeath1", "IsDeath2"};
constexpr const char* kAlpha = "_Alpha";
/// The wall's first place is not the older knight's.
constexpr std::size_t kFirstWallPlace = 1;

}  // namespace

void NewKnightAI::OnCreated() {
  _navMeshAgent = engine::Handle<engine::NavAgent>(GetComponent<engine::NavAgent>());
  _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
  _defender = engine::Handle<battle::Defender>(GetComponent<battle::Defender>());
  _currentOrderState = OrderState::NONE;
  _currentRestType = RestTypes::NONE;
  // Read from the world at creation, so a knight who appears during war takes up the war stance
  // without waiting for the next SetMode.
  _curMode = core::CurrentWorldMode(world());
  if (auto* rest = world().Instance<IRestPost>()) _walkArea = engine::Handle<engine::BoxCollider>(rest->WalkArea());
}

void NewKnightAI::OnFirstFrame() {
  _materialBlock = engine::PropertyBlock();
  UpdateAnimClipTimes();
  // Joins the population after OnCreated has filled the handles and the clip times have been read.
  if (auto* population = NewPopulationController::I(world())) population->AddKnight(*this);
}

// Without an animator the times keep their earlier values. DeathRoutine waits for the two death
// lengths, so they decide how long the body stays before it fades.
void NewKnightAI::UpdateAnimClipTimes() {
  const auto* animator = _animator.Get();
  if (!animator) return;
  _takeDamageAnimTime = animator->ClipLength("Take_Damage");
  _attack1AnimTime = animator->ClipLength("Attack_1");
  _attack2AnimTime = animator->ClipLength("Attack_2");
  _death1AnimTime = animator->ClipLength("Deth_1");
  _death2AnimTime = animator->ClipLength("Death_2");
}

// --- Movement ---

Vec3 NewKnightAI::FindPointOnTerrain(const Vec3& pos) const {
  // The search starts above the point, and its reach counts from that raised start. With a height
  // of 5 and a distance of 10, ground from 5 above the point to 5 below it can be found.
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

void NewKnightAI::SetDestination(const Vec3& p) {
  if (auto* agent = _navMeshAgent.Get()) WalkTo(*agent, transform(), _myRestPlace.get(), p);
}

void NewKnightAI::FaceDirection(const Vec3& dir) { FaceFlat(transform(), dir); }

// The idle flag makes an arrival count once. WALK and RUN clear it and other actions set it, so a
// knight who has settled is not handled as arriving again on the next frame.
bool NewKnightAI::Arrived() const { return !_isOnIdle && AgentArrived(_navMeshAgent.Get()); }

void NewKnightAI::SetActionState(int state) {
  // Numbers outside the trigger table are dropped before they change the last action, the speed or
  // the idle flag.
  if (state < 0 || state > static_cast<int>(A::DEATH_2)) return;
  lastAction_ = state;
  if (auto* animator = _animator.Get()) animator->SetTrigger(kTriggers[state]);
  auto* agent = _navMeshAgent.Get();
  if (state == static_cast<int>(A::WALK)) {
    _isOnIdle = false;
    // The speed changes only when the run flag does, so repeated triggers do not pile up. With a
    // speed of 2 and a coefficient of 1.5, RUN, RUN, WALK gives 3, 3, 2. An idle action in between
    // leaves the run speed and its flag as they are.
    if (_isRunSpeed && agent) agent->speed /= _runSpeedCoef;
    _isRunSpeed = false;
  } else if (state == static_cast<int>(A::RUN)) {
    _isOnIdle = false;
    if (!_isRunSpeed && agent) agent->speed *= _runSpeedCoef;
    _isRunSpeed = true;
  } else {
    _isOnIdle = true;
  }
}

// --- Every frame ---

void NewKnightAI::OnFrame() {
  if (world().System<engine::Input>().GetKeyDown("J")) SetOrderState(world().Rng().Range(0, 5));
  if (Arrived()) ArrivedAtPlace();
}

// Each branch must end in an action other than WALK or RUN. Otherwise the idle flag would stay
// clear and the arrival would repeat every frame, starting new routines each time.
void NewKnightAI::ArrivedAtPlace() {
  switch (_currentOrderState) {
    case OrderState::STAND_GUARD_ON_WALL:
    case OrderState::GUARD_CASTLE_DEFENCE_LINE:
      StandAtPost(A::BATTLE_IDLE);
      break;
    case OrderState::GUARD_PLACES:
      StandAtPost(A::START_HOLDING_DOOR);
      break;
    case OrderState::PATROL_CITY:
      // On patrol the stop is temporary: IdlePause sends him on to the next area when the time is
      // up.
      StartIdlePause(world().Rng().Range(_minIdleTime, _maxIdleTime));
      SetActionState(A::IDLE_SHORT);
      break;
    case OrderState::REST:
      if (_currentRestType == RestTypes::BENCH && _myRestPlace) {
        FaceDirection(_myRestPlace->_sitDirection);
        // A bench seat is a point off the walked path, so the agent goes off and the knight is
        // placed on it directly. By the campfire he sits down where the walk ended and the agent
        // stays on.
        if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(false);
        transform().SetPosition(_myRestPlace->_seatPoint);
        SetActionState(A::SIT_IDLE_SHORT);
        _curIdleType = IdleTypes::SIT;
        StartRandomizeIdle(world().Rng().Range(10, 20));
      } else if (_currentRestType == RestTypes::FIREPLACE && _myRestPlace) {
        FaceDirection(_myRestPlace->_sitDirection);
        SetActionState(A::SIT_DOWN);
        _curIdleType = IdleTypes::SIT;
        StartRandomizeIdle(world().Rng().Range(10, 20));
      } else {
        // The walk area, or no seat given.
        _curIdleType = IdleTypes::STAND;
        StartIdlePause(world().Rng().Range(_minIdleTime, _maxIdleTime));
        SetActionState(A::IDLE_SHORT);
      }
      break;
    default:
      SetActionState(A::IDLE_SHORT);
      break;
  }
}

void NewKnightAI::StandAtPost(Animations warState) {
  _curIdleType = IdleTypes::STAND;
  // In war he holds the post's war action and no idle variation is started. In the other modes he
  // stands idle and the variation begins after a random wait.
  if (_curMode == core::WorldModes::WAR) {
    SetActionState(warState);
  } else {
    SetActionState(A::IDLE_SHORT);
    StartRandomizeIdle(world().Rng().Range(10, 30));
  }
  if (_myDefendPlace) FaceDirection(_myDefendPlace->dir);
}

// --- Posts ---

void NewKnightAI::SetOrderState(int orderState) {
  bool held = true;
  switch (orderState) {
    case int(OrderState::STAND_GUARD_ON_WALL): held = OrderToWall(); break;
    case int(OrderState::GUARD_CASTLE_DEFENCE_LINE): held = OrderToDefenceLine(); break;
    case int(OrderState::GUARD_PLACES): held = OrderToGuardPlaces(); break;
    case int(OrderState::PATROL_CITY): OrderToPatrol(); break;
    case int(OrderState::REST): held = false; break;
    default: break;
  }
  // Reached both by the rest order itself and by a post that is missing or full. An unknown order
  // number counts as held, so it changes nothing but still recounts the army.
  if (!held) OrderToRest();
  RecountArmy(world());
}

bool NewKnightAI::OrderToWall() {
  // Repeating the order keeps the present place, so he does not give it up and run to another one.
  if (_currentOrderState == OrderState::STAND_GUARD_ON_WALL) return true;
  auto* wall = WallManager::I(world());
  return wall && TakeListedPlace(wall->wallMeleePositions, kFirstWallPlace, OrderState::STAND_GUARD_ON_WALL, wall);
}

bool NewKnightAI::OrderToDefenceLine() {
  if (_currentOrderState == OrderState::GUARD_CASTLE_DEFENCE_LINE) return true;
  auto* line = CastleDefenceLineManager::I(world());
  return line && TakeListedPlace(line->castleDefLineMeleePositions, 0, OrderState::GUARD_CASTLE_DEFENCE_LINE, line);
}

bool NewKnightAI::TakeListedPlace(std::vector<DefendPlacePtr>& places, std::size_t from, OrderState order,
                                  IUnitPost* post) {
  // The place is sought before the old post is left. On failure nothing has changed yet, and the
  // caller decides what follows.
  const int i = FirstFreePlace(places, from);
  if (i < 0) return false;
  // Must come before the order and the place number are overwritten, since it uses both to find
  // the old place and list.
  LeavePost();
  _currentOrderState = order;
  _curArrayNumber = i;
  const DefendPlacePtr& place = places[std::size_t(i)];
  SetDestination(place->position);
  SetActionState(A::RUN);
  battle::Defender* record = Record();
  HoldPlace(*place, record);
  _myDefendPlace = place;
  if (post && record) post->AddUnit(*record);
  return true;
}

bool NewKnightAI::OrderToGuardPlaces() {
  auto* guard = GuardManager::I(world());
  const int found = guard ? FirstFreePlace(guard->_soldiersPositions) : -1;
  if (found < 0) return false;
  auto& list = _curMode == core::WorldModes::WAR ? guard->_soldiersWarPositions : guard->_soldiersPositions;
  // The number found in the soldiers' positions is used in the list of the current mode, which may
  // be shorter: number 4 in a war list of 4 places is refused.
  if (std::size_t(found) >= list.size()) return false;
  // The mode routines repeat this order to move a guard between the two lists. His record is
  // already with the guard manager, so only the old place is released and the record is not added
  // again.
  if (_currentOrderState == OrderState::GUARD_PLACES) {
    if (_myDefendPlace) _myDefendPlace->empty = true;
  } else {
    LeavePost();
    if (battle::Defender* record = Record()) guard->AddUnit(*record);
  }
  _currentOrderState = OrderState::GUARD_PLACES;
  _curArrayNumber = found;
  const DefendPlacePtr& place = list[std::size_t(found)];
  place->empty = false;
  SetDestination(place->position);
  SetActionState(A::RUN);
  _myDefendPlace = place;
  return true;
}

void NewKnightAI::OrderToPatrol() {
  // Patrol needs no free place, so unlike the other posts this order is not refused.
  if (_currentOrderState == OrderState::PATROL_CITY) return;
  engine::World& w = world();
  LeavePost();
  _currentOrderState = OrderState::PATROL_CITY;
  _currentPatrolPos = 0;
  auto* patrol = PatrolManager::I(w);
  if (const auto* area = PatrolArea(patrol, 0)) SetDestination(FindPointOnTerrain(SoldierBase::RandomPointInBounds(*area, w.Rng())));
  SetActionState(A::WALK);
  if (battle::Defender* record = Record(); patrol && record) patrol->AddUnit(*record);
}

void NewKnightAI::OrderToRest() {
  if (_currentOrderState == OrderState::REST) return;
  engine::World& w = world();
  // A new knight has no order yet and therefore no post to leave.
  if (_currentOrderState != OrderState::NONE) LeavePost();
  _currentOrderState = OrderState::REST;
  if (auto* rest = w.Instance<IRestPost>()) _walkArea = engine::Handle<engine::BoxCollider>(rest->WalkArea());
  if (const auto* area = _walkArea.Get()) SetDestination(FindPointOnTerrain(area->transform().Position()));
  // The walk area is set as the default before the record joins the rest post, so that a seat
  // given from then on through SendToFireplace or SendToBench replaces it and is not overwritten.
  _currentRestType = RestTypes::WALK_AREA;
  SetActionState(A::WALK);
  if (auto* rest = w.Instance<IRestPost>(); rest && Record()) rest->AddUnit(*Record());
}

void NewKnightAI::LeavePost() {
  // A waiting pause would wake under the new order and could send him to another random point.
  // Stopping the routine skips its last line, so the flag has to be cleared here.
  if (idlePauseWaiting_) {
    StopRoutine(idlePause_);
    idlePauseWaiting_ = false;
    _isOnIdle = true;
  }
  engine::World& w = world();
  battle::Defender* record = Record();
  auto freeOwn = [this] {
    if (_myDefendPlace) FreePlace(*_myDefendPlace);
    _myDefendPlace.reset();
  };
  // No counter follows the knight, so it takes itself off the post's list
  // directly; the managers' RemoveUnit is for the units they count.
  switch (_currentOrderState) {
    case OrderState::STAND_GUARD_ON_WALL:
      if (auto* wall = WallManager::I(w)) {
        FreeListedPlace(&wall->wallMeleePositions, _curArrayNumber);
        if (record) posts::Drop(wall->curMelleeDefendersList, *record);
      }
      // Outside the manager check, so the knight lets go of his place even when the manager no
      // longer exists.
      freeOwn();
      break;
    case OrderState::GUARD_CASTLE_DEFENCE_LINE:
      if (auto* line = CastleDefenceLineManager::I(w)) {
        FreeListedPlace(&line->castleDefLineMeleePositions, _curArrayNumber);
        if (record) posts::Drop(line->curMelleeDefendersList, *record);
      }
      freeOwn();
      break;
    case OrderState::GUARD_PLACES:
      // The place may come from the peace or the war list and the number does not say which, so it
      // is released through the held pointer alone.
      freeOwn();
      if (auto* guard = GuardManager::I(w); guard && record) posts::Drop(guard->curGuardsList, *record);
      break;
    case OrderState::PATROL_CITY:
      if (auto* patrol = PatrolManager::I(w); patrol && record) posts::Drop(patrol->curSoldiersPatrolList, *record);
      break;
    case OrderState::REST:
      // The knight holds no place at rest but a camp seat.
      LeaveRest(w, _myRestPlace, /*heldIsCampSeat=*/true, _navMeshAgent.Get(), transform(), _myRestingPlaceType, record);
      _currentRestType = RestTypes::NONE;
      break;
    default:
      break;
  }
}

// --- Rest ---

void NewKnightAI::SendToFireplace(const RestPlacePtr& place) { SendToSeat(place, RestTypes::FIREPLACE); }

void NewKnightAI::SendToBench(const RestPlacePtr& place) { SendToSeat(place, RestTypes::BENCH); }

void NewKnightAI::SendToSeat(const RestPlacePtr& place, RestTypes type) {
  // Without a seat the earlier rest type and destination stay in force.
  if (!place) return;
  // The type selects the branch in ArrivedAtPlace. No action is set here, so the arrival is
  // noticed only if he is already walking, as he is after OrderToRest.
  _currentRestType = type;
  SetDestination(TakeSeat(_myRestPlace, place, Record()));
}

void NewKnightAI::SendToWalkArea() {
  _currentRestType = RestTypes::WALK_AREA;
  if (const auto* area = _walkArea.Get())
    SetDestination(FindPointOnTerrain(SoldierBase::RandomPointInBounds(*area, world().Rng())));
}

// --- Modes and routines ---

void NewKnightAI::SetMode(int modeNum) {
  // Patrol and rest keep their routines, because the pending pause is what sends the knight
  // walking again; stopping it would leave him standing. At the other posts the old idle variation
  // must not run on into the new mode.
  if (_currentOrderState != OrderState::PATROL_CITY && _currentOrderState != OrderState::REST) {
    StopAllRoutines();
    idlePauseWaiting_ = false;
  }
  if (modeNum == static_cast<int>(core::WorldModes::WAR)) {
    // Set before the routine starts: the guard order it gives picks its list by this mode, and a
    // knight still on his way takes his stance from it on arrival.
    _curMode = core::WorldModes::WAR;
    StartRoutine(WarRoutine(), "WarRoutine");
  } else if (modeNum == static_cast<int>(core::WorldModes::PIECE) || modeNum == static_cast<int>(core::WorldModes::PREPARE)) {
    _curMode = static_cast<core::WorldModes>(modeNum);
    StartRoutine(PeaceRoutine(), "PeaceRoutine");
  }
}

engine::Routine NewKnightAI::PeaceRoutine() {
  // The random delay keeps knights switched together from changing in the same frame. The order is
  // read after the wait, so one given meanwhile is respected.
  co_await engine::Wait(world().Rng().Range(0.0f, 0.7f));
  if (_currentOrderState == OrderState::STAND_GUARD_ON_WALL || _currentOrderState == OrderState::GUARD_CASTLE_DEFENCE_LINE) {
    // A knight still running is left alone, since StandAtPost will choose the peace stance when he
    // arrives.
    if (_isOnIdle) {
      SetActionState(A::IDLE_SHORT);
      StartRandomizeIdle(world().Rng().Range(10, 30));
    }
  } else if (_currentOrderState == OrderState::GUARD_PLACES) {
    SetOrderState(2);
  }
}

engine::Routine NewKnightAI::WarRoutine() {
  co_await engine::Wait(world().Rng().Range(0.0f, 0.7f));
  if (_currentOrderState == OrderState::GUARD_PLACES) {
    SetOrderState(2);
  } else if (_currentOrderState == OrderState::STAND_GUARD_ON_WALL ||
             _currentOrderState == OrderState::GUARD_CASTLE_DEFENCE_LINE) {
    // Interrupting a run with an idle action would set the idle flag, and his arrival would then
    // go unnoticed.
    if (_isOnIdle) SetActionState(A::BATTLE_IDLE);
  }
}

void NewKnightAI::StartRandomizeIdle(int seconds) { idleVariation_ = StartRoutine(RandomizeIdle(seconds), "RandomizeIdle"); }

void NewKnightAI::StartIdlePause(float seconds) { idlePause_ = StartRoutine(IdlePause(seconds), "IdlePause"); }

engine::Routine NewKnightAI::IdlePause(float time) {
  // Marks the span in which LeavePost may cancel the pause.
  idlePauseWaiting_ = true;
  co_await engine::Wait(time);
  engine::World& w = world();
  if (_currentOrderState == OrderState::REST) {
    // The new walk leads to another arrival and another pause, which keeps him wandering. Without
    // an area he stays idle.
    if (const auto* area = _walkArea.Get()) {
      SetDestination(FindPointOnTerrain(SoldierBase::RandomPointInBounds(*area, w.Rng())));
      SetActionState(A::WALK);
    }
  } else if (_currentOrderState == OrderState::PATROL_CITY) {
    // With no patrol areas there is nowhere to go on to, so he remains where he stopped.
    if (auto* patrol = PatrolManager::I(w); patrol && !patrol->_patrolAreas.empty()) {
      const int count = int(patrol->_patrolAreas.size());
      _currentPatrolPos =
          SoldierBase::NextPatrolArea(_currentPatrolPos, count, _curMode == core::WorldModes::WAR, _patrolMoveBackwards);
      if (const auto* area = PatrolArea(patrol, _currentPatrolPos))
        SetDestination(FindPointOnTerrain(SoldierBase::RandomPointInBounds(*area, w.Rng())));
      SetActionState(A::WALK);
    }
  }
  idlePauseWaiting_ = false;
}

engine::Routine NewKnightAI::RandomizeIdle(int time) {
  co_await engine::Wait(time);
  const int r = world().Rng().Range(0, 100);
  // The roll leaves room for no change. Seated, 30 gives the long idle, 60 the talk and 85 keeps
  // the present action; standing, the first limit is 40, so 45 gives the third idle.
  if (_curIdleType == IdleTypes::SIT) {
    if (r < 50) SetActionState(A::SIT_IDLE_LONG);
    else if (r < 70) SetActionState(A::SIT_TALK);
  } else {
    if (r < 40) SetActionState(A::IDLE_LONG);
    else if (r < 70) SetActionState(A::IDLE_3);
  }
  // Each pass starts the next with a new wait, so the variation goes on until the routines are
  // stopped, as Die does.
  StartRandomizeIdle(world().Rng().Range(10, 30));
}

// --- Death ---

void NewKnightAI::Die() {
  // Further calls would start a second death routine, with a second removal from the population
  // and a second destroy.
  if (_isDead) return;
  _isDead = true;
  // Comes before the death routine starts, as it would otherwise stop that one too.
  StopAllRoutines();
  StartRoutine(DeathRoutine(), "DeathRoutine");
}

engine::Routine NewKnightAI::DeathRoutine() {
  // Leaves the population at once, so he is not counted among the living knights while the
  // animation and the fade still run.
  if (auto* population = NewPopulationController::I(world())) population->RemoveKnight(*this);
  if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(false);
  if (auto* body = _bodyCollider.Get()) body->SetEnabled(false);
  if (auto* sphere = _enemyDetectCollider.Get()) sphere->SetEnabled(false);
  if (world().Rng().Range(0, 100) < 50) {
    SetActionState(A::DEATH_1);
    co_await engine::Wait(_death1AnimTime);
  } else {
    SetActionState(A::DEATH_2);
    co_await engine::Wait(_death2AnimTime);
  }
  FadeOut();
  // The extra tenth of a second lets the fade reach zero before the object goes: a fade of 2
  // seconds means a wait of 2.1.
  co_await engine::Wait(_fadeOutTime + 0.1);
  world().Destroy(&gameObject());
}

void NewKnightAI::FadeOut() { Fade(1, 0, _fadeOutTime); }

void NewKnightAI::FadeIn() { Fade(0, 1, _materializeTime); }

void NewKnightAI::Fade(float from, float to, float seconds) {
  auto& tweens = world().System<engine::Tweens>();
  // Ends a fade still running, so that two of them do not write opposite alphas in the same
  // frames.
  tweens.Kill(fade_);
  fade_ = tweens.Float(this, from, to, seconds, [this](float a) {
    // The alpha goes through the knight's own property block, so other renderers with the same
    // material do not fade with him.
    _materialBlock.SetFloat(kAlpha, a);
    if (auto* r = _meshRenderer.Get()) r->SetPropertyBlock(_materialBlock);
  });
}

}  // namespace defence
