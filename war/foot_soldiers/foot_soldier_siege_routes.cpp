// The foot soldiers' ways over the wall: carrying, setting and climbing a
// ladder, the jump from its top, falling from a ladder that breaks, riding a
// siege tower up to its bridge, and vanishing with a tower that breaks. The
// soldier decides when these steps run (the live one in the physics step,
// the older goblin once a frame) and what it does on the wall walk.

#include <cmath>

#include "battle/battle_zones.h"
#include "battle/enemy_unit.h"
#include "engine/world.h"
#include "war/foot_soldiers/foot_soldier_base.h"
#include "war/foot_soldiers/goblin_sounds.h"
#include "war/siege/new_siege_tower_ai.h"
#include "war/siege/orc_laddar_ai.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

using engine::Vec3;
using AS = FootSoldierBase::AttackStates;
using SS = FootSoldierBase::SiegeStates;
using A = FootSoldierBase::Animations;

namespace {

/// Where a sent unit stands before a ladder (in front of it) and a tower (before its ramp). Metres.
constexpr Vec3 kBeforeLadder{0, 0, 0.4f};
// The offset is subtracted from the tower's position, so a tower at z = 20 gives an entry point at
// z = 19, on the field side.
constexpr Vec3 kBeforeTower{0, 0, 1};
/// A falling unit lands this far back towards the field. Metres.
constexpr Vec3 kFallBack{0, 0, 0.6f};
// Positive z leads from the field to the castle. The walk on the tower's upper floor and the aim
// of both jumps use it.
constexpr Vec3 kWalkDirTower{0, 0, 1};
// This and the three waits below are in seconds.
constexpr double kBeforeLadderJump = 0.6;
constexpr double kRampWalk = 2;
constexpr double kUpperFloorWalk = 2.6;
constexpr double kLieAfterFall = 2;
// Out of 100: a roll of 29 gives a cry before the jump, a roll of 30 does not.
constexpr int kTowerCryChance = 30;
/// Shorter jump directions than this count as none.
constexpr float kNoDirection = 0.00001f;

Vec3 DirectionTo(const Vec3& from, const Vec3& to) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  // The zero vector for a tiny length avoids a division by zero. MoveTowardsPoint then sees no
  // progress and arrives at once.
  return len <= kNoDirection ? Vec3(0) : d / len;
}

}  // namespace

// Null when the unit has no ladder or the object lacks the ladder component, so callers check the
// result.
OrcLaddarAI* FootSoldierBase::MyLadder() const {
  engine::GameObject* o = _myLadder.Get();
  return o ? o->GetComponent<OrcLaddarAI>() : nullptr;
}

NewSiegeTowerAI* FootSoldierBase::MySiegeTower() const { return _mySiegeTower.Get(); }

// --- Carrying and placing ---

void FootSoldierBase::CarryLadder() {
  // With no ladder set, the unit does not become a carrier here.
  if (!_ladder) return;
  engine::GameObject* point = _ladderPoint.Get();
  engine::GameObject* ladder =
      world().Instantiate(_ladder.name, point ? point->transform.Position() : transform().Position(), engine::Quat(1, 0, 0, 0));
  _myLadder = engine::Handle<engine::GameObject>(ladder);
  if (auto* ai = ladder->GetComponent<OrcLaddarAI>()) ai->InitValues(point ? point : &gameObject());
  _ladderCarrier = true;
}

// A ladder with its AI takes itself down; an object without one is destroyed directly. The handle
// is cleared afterwards, so MyLadder finds nothing.
void FootSoldierBase::DropLadder() {
  if (auto* ladder = MyLadder())
    ladder->DestroySelf();
  else if (auto* o = _myLadder.Get())
    world().Destroy(o);
  _myLadder.Reset();
  _ladderCarrier = false;
}

bool FootSoldierBase::SetLadderAgainstWall() {
  OrcLaddarAI* ladder = MyLadder();
  // Cleared before the check, so the unit stops being a carrier even when the ladder is gone or
  // broken and the result is false.
  _ladderCarrier = false;
  if (!ladder || ladder->IsBroken()) return false;
  ladder->PlaceToWall(_ladderPosNumber, _isSecondBlock);
  // The offset on the next line is added to the position the ladder has after this call, so the
  // order matters.
  ladder->transform().SetPosition(ladder->transform().Position() + _ladderPlaceOffset);
  return true;
}

void FootSoldierBase::GoToLadder(OrcLaddarAI* ladder) {
  if (IgnoresOrders() || !ladder) return;
  StopMarch();
  _myLadder = engine::Handle<engine::GameObject>(&ladder->gameObject());
  // The unit stays on this list until MountLadder moves it to the list of those on the ladder.
  AddListed(ladder->enemiesGoingToLadder, &gameObject());
  SetDestination(FindPointOnTerrain(ladder->transform().Position() - kBeforeLadder));
  // A job during the war cries is an attack order too: only in the attack does the arrival step act.
  _currentOrderState = OrderState::ATTACK;
  SetActionState(A::BATTLE_WALK_FAST);
  _attackState = AS::kToLadder;
}

// --- Climbing ---

bool FootSoldierBase::MountLadder() {
  // The ladder may have broken while the unit walked. False means no climb began, so the caller
  // must not apply its own climbing changes.
  OrcLaddarAI* ladder = MyLadder();
  if (!ladder || ladder->IsBroken()) {
    LostItsWay();
    return false;
  }
  if (auto* sounds = _sounds.Get()) sounds->LadderClimbStart();
  SetBodyCollider(false);
  RemoveListed(ladder->enemiesGoingToLadder, &gameObject());
  AddListed(ladder->enemiesOnLadder, &gameObject());
  if (auto* before = world().Instance<battle::BeforeWallArchersArea>()) before->RemoveMob(_enemyUnit.Get());
  FaceForward();
  _isClimbingLadder = true;
  // From here SiegeRouteStep writes the position itself, so the path agent is off until the unit
  // walks on the wall.
  if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(false);
  SetActionState(A::CLIMB);
  _attackState = AS::kClimbing;
  return true;
}

engine::Routine FootSoldierBase::JumpFromLadderOnWall() {
  if (auto* sounds = _sounds.Get()) sounds->LadderClimbStop();
  // Leaving kClimbing ends the climb step, which would otherwise keep raising the unit and start
  // this routine again.
  _attackState = SS::kBeforeJump;
  SetActionState(A::JUMP_FROM_LADDER);
  AimJump(_jumpFromLadderDist);
  co_await engine::Wait(kBeforeLadderJump);
  // The flight begins only now: SiegeRouteStep moves the unit once the state is the jump state.
  BeginJump(SS::kJumpFromLadder);
}

// The jump is a straight line to the ground point ahead. From (0, 5, 10) with reach 2 it looks up
// (0, 5, 12); if the ground there is at y = 4, the direction is about (0, -0.45, 0.89).
void FootSoldierBase::AimJump(float reach) {
  const Vec3 here = transform().Position();
  _jumpToPoint = FindPointOnTerrain(here + kWalkDirTower * reach);
  _jumpDir = DirectionTo(here, _jumpToPoint);
}

// Returns true on arrival. The length comes from the physics step whoever calls: speed 2 and a
// step of 0.02 s give 0.04 m.
bool FootSoldierBase::MoveTowardsPoint(const Vec3& point, const Vec3& dir, float speed) {
  const double dt = world().Clock().physicsStep;
  const Vec3 here = transform().Position();
  const Vec3 next = here + dir * float(speed * dt);
  const float before = engine::Distance(here, point);
  const float after = engine::Distance(next, point);
  // A step is taken only if it ends nearer the point. With 0.1 m left, a 0.3 m step would end 0.2
  // m beyond, so the unit is put on the point instead.
  if (before > after) {
    transform().SetPosition(next);
    return false;
  }
  // A step that would overshoot ends exactly on the point.
  transform().SetPosition(point);
  return true;
}

void FootSoldierBase::SiegeRouteStep(float towerJumpSpeed, float ladderJumpSpeed) {
  const float dt = float(world().Clock().physicsStep);
  if (_attackState == AS::kClimbing) {
    transform().SetPosition(transform().Position() + _climbDir * (_climbSpeed * dt));
    // The test uses the distance before this step. With 1 m to climb and 0.4 m steps the count
    // goes 0.4, 0.8, 1.2, and the fourth call starts the jump.
    if (_distClimbed < _distToClimbe)
      _distClimbed += _climbSpeed * dt;
    else
      StartRoutine(JumpFromLadderOnWall(), "JumpFromLadderOnWall");
  }
  if (_attackState == SS::kJumpFromTower) {
    _prevJumpDistLeft = engine::Distance(transform().Position(), _jumpToPoint);
    if (MoveTowardsPoint(_jumpToPoint, _jumpDir, towerJumpSpeed)) LandFromTower();
    _jumpDistLeft = engine::Distance(transform().Position(), _jumpToPoint);
  }
  if (_attackState == SS::kJumpFromLadder) {
    _prevJumpDistLeft = engine::Distance(transform().Position(), _jumpToPoint);
    if (MoveTowardsPoint(_jumpToPoint, _jumpDir, ladderJumpSpeed)) StandOnWall();
    _jumpDistLeft = engine::Distance(transform().Position(), _jumpToPoint);
  }
  // The state stays kFalling after landing, so _isFalling is what keeps DieAfterFalling from
  // starting again each step.
  if (_attackState == SS::kFalling && _isFalling) {
    _prevFallDistLeft = engine::Distance(transform().Position(), _fallToPoint);
    if (!MoveTowardsPoint(_fallToPoint, _fallFromLadderDir, _curFallSpeed)) {
      const float faster = _curFallSpeed * _fallSpeedIncreaseCoef;
      // The speed grows only while the result stays under the maximum: with a maximum of 10 and a
      // factor of 1.1, 9.5 stays 9.5 because 10.45 is too fast.
      if (faster < _maxFallSpeed) _curFallSpeed = faster;
    } else {
      _isFalling = false;
      StartRoutine(DieAfterFalling(), "DieAfterFalling");
    }
    _fallDistLeft = engine::Distance(transform().Position(), _fallToPoint);
  }
}

// --- Falling ---

void FootSoldierBase::FallFromLadder() {
  // The dead only lie where they fell.
  if (IgnoresOrders()) return;
  const Vec3 here = transform().Position();
  _fallToPoint = FindPointOnTerrain(here - kFallBack);
  _curFallSpeed = _startfallSpeed;
  _fallDist = engine::Distance(here, _fallToPoint);
  _fallFromLadderDir = DirectionTo(here, _fallToPoint);
  _isFalling = true;
  if (auto* sounds = _sounds.Get()) sounds->LadderClimbStop();
  SetActionState(A::FALL_FROM_LADDER);
  _attackState = SS::kFalling;
}

engine::Routine FootSoldierBase::DieAfterFalling() {
  co_await engine::Wait(kLieAfterFall);
  Fade(1, 0, _fadeOutTime);
  // The wait matches the fade, so the unit is removed only after it has faded out.
  co_await engine::Wait(_fadeOutTime);
  // No kill, no loot, no experience: the fall took it.
  LeaveBattle();
}

// Destroying comes last, because the steps before it still hand out the unit's object. State kNone
// keeps the route steps from moving it meanwhile.
void FootSoldierBase::LeaveBattle() {
  RemoveFromAllLists(_hasCurrentTarget);
  if (auto* spawner = _newWaveSpawner.Get()) {
    spawner->RemoveLadderCarrier(&gameObject());
    spawner->RemoveEnemyFromGointToLadders(&gameObject());
  }
  SetBodyCollider(false);
  _attackState = AS::kNone;
  world().Destroy(&gameObject());
}

// --- Siege tower ---

void FootSoldierBase::GoToSiegeTower(NewSiegeTowerAI* tower) {
  if (IgnoresOrders() || !tower) return;
  StopMarch();
  _mySiegeTower = engine::Handle<NewSiegeTowerAI>(tower);
  AddListed(tower->enemiesGoingToSiegeTower, &gameObject());
  // Kept in a field because InsideSiegeTower later measures the upper floor from this same point.
  _siegeTowertEnterPoint = FindPointOnTerrain(tower->transform().Position() - kBeforeTower);
  SetDestination(_siegeTowertEnterPoint);
  _currentOrderState = OrderState::ATTACK;
  SetActionState(A::BATTLE_WALK_FAST);
  _attackState = AS::kToSiegeTower;
}

void FootSoldierBase::StartWalkIntoSiegeTower() {
  // Done before the tower is checked, so the spawner drops the unit from this list even if the
  // tower has broken.
  if (auto* spawner = _newWaveSpawner.Get()) spawner->RemoveEnemyFromGointToLadders(&gameObject());
  NewSiegeTowerAI* tower = _mySiegeTower.Get();
  if (!tower || tower->IsBroken()) {
    LostItsWay();
    return;
  }
  _walkIntoTowerRoutine = StartRoutine(WalkIntoSiegeTower(), "WalkIntoSiegeTower");
}

engine::Routine FootSoldierBase::WalkIntoSiegeTower() {
  SetBodyCollider(false);
  _isInsideSiegeTower = true;
  if (NewSiegeTowerAI* tower = _mySiegeTower.Get()) {
    RemoveListed(tower->enemiesGoingToSiegeTower, &gameObject());
    AddListed(tower->enemiesInsideSiegeTower, &gameObject());
  }
  if (auto* before = world().Instance<battle::BeforeWallArchersArea>()) before->RemoveMob(_enemyUnit.Get());
  if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(false);
  FaceForward();
  // In this state SiegeRouteFrame walks the unit up the ramp while it fades out; _isOnIdle then
  // halts it.
  _attackState = SS::kIntoTower;
  Fade(1, 0, _fadeOutTime);
  co_await engine::Wait(kRampWalk);
  _isOnIdle = true;
  StartRoutine(InsideSiegeTower(), "InsideSiegeTower");
}

engine::Routine FootSoldierBase::InsideSiegeTower() {
  StopRandomRoars();
  co_await engine::Wait(_timeInSiegeTower);
  // No wait lies between this and the change to kOnTowerFloor, so the ramp walk does not resume.
  _isOnIdle = false;
  // Placed from the stored entry point, not from where the ramp walk ended, so the distance walked
  // inside has no effect here.
  transform().SetPosition(_siegeTowertEnterPoint + _towerFloorOffset);
  FaceForward();
  Fade(0, 1, _materializeTime);
  _attackState = SS::kOnTowerFloor;
  SetActionState(A::BATTLE_WALK_1);
  ShowUpOnTowerFloor();
  co_await engine::Wait(kUpperFloorWalk);
  // Stops the floor walk, so the unit stands still for the cry and the wind-up of the jump.
  _attackState = SS::kBeforeJump;
  if (world().Rng().Range(0, 100) < kTowerCryChance) {
    SetActionState(A::BATTLECRY_SHORT);
    co_await engine::Wait(_battlecryShortAnimTime);
  }
  StartRoutine(JumpFromSiegeTowerToWall(), "JumpFromSiegeTowerToWall");
  StartRandomRoars();
}

void FootSoldierBase::SiegeRouteFrame() {
  const float dt = float(world().Clock().deltaTime);
  if (_attackState == SS::kOnTowerFloor) transform().SetPosition(transform().Position() + kWalkDirTower * (_battleWalkSpeed * dt));
  // Twice the walking speed: at 0.5 m/s the two seconds on the ramp cover about 2 m.
  if (_attackState == SS::kIntoTower && !_isOnIdle)
    transform().SetPosition(transform().Position() + _walkInsideTowerDir * (2 * _battleWalkSpeed * dt));
}

// --- Lists and lost weapons ---

void FootSoldierBase::RemoveFromLadderOrSiegeTower() {
  // The tower is looked at only when there is no ladder.
  if (OrcLaddarAI* ladder = MyLadder()) {
    RemoveListed(ladder->enemiesOnLadder, &gameObject());
  } else if (NewSiegeTowerAI* tower = _mySiegeTower.Get()) {
    RemoveListed(tower->enemiesInsideSiegeTower, &gameObject());
  }
}

void FootSoldierBase::DieInsideSiegeTower() {
  if (IgnoresOrders()) return;
  // Stops the tower routines first, so none of them goes on to show the unit or make it jump.
  StopAllRoutines();
  // Gone at once with its tower: no death clip, no kill, no loot.
  LeaveBattle();
}

}  // namespace war
