#include "war/foot_soldiers/new_goblin_ai.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_zones.h"
#include "battle/defender.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "war/siege/new_siege_tower_ai.h"
#include "war/siege/orc_laddar_ai.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

CASTLE_COMPONENT(NewGoblinAI);

using engine::Vec3;
using AS = NewGoblinAI::AttackStates;
using SS = NewGoblinAI::SiegeStates;
using A = NewGoblinAI::Animations;

namespace {

constexpr float kStrikeReach = 0.6f;   ///< Metres: a chase turns into a strike.
constexpr float kSeeHeight = 0.4f;     ///< Metres: defenders above or below are not seen.
constexpr double kHitFraction = 0.6;
constexpr double kAfterHitFraction = 0.4;
constexpr double kAfterSwingIdle = 1.2;
constexpr double kBeforeTowerJump = 0.5;

}  // namespace

// --- Creation ---

void NewGoblinAI::OnCreated() {
  FindCommonParts();
  if (!_enemyDetectCollider) _enemyDetectCollider = engine::Handle<engine::SphereCollider>(GetComponent<engine::SphereCollider>());
}

void NewGoblinAI::OnFirstFrame() {
  _materialBlock = engine::PropertyBlock();
  UpdateAnimClipTimes();
  Fade(0, 1, _materializeTime);
}

void NewGoblinAI::UpdateAnimClipTimes() { ReadClipTimes(false); }

// --- Movement ---

void NewGoblinAI::SetDetectCollider(bool on) {
  if (auto* sphere = _enemyDetectCollider.Get()) sphere->SetEnabled(on);
}

// --- Walk out, the march ---

void NewGoblinAI::GoToGatherPlace() { WalkOutOfPortal(); }

void NewGoblinAI::GoToWallPlaceLadder() {
  // A call during the war cries stands: the march would send the carrier to its first position instead.
  StopMarch();
  RunUnderWall();
}

void NewGoblinAI::LostItsWay() {
  if (IgnoresOrders()) return;
  StopAllRoutines();
  if (GateDestroyed()) {
    GoInsideCastle();
    return;
  }
  // The dispatcher's list of the lost holds the live AI only: this one waits for whoever gives it a job.
  if (AgentEnabled()) _navMeshAgent->ResetPath();
  FaceForward();
  SetActionState(A::BATTLE_IDLE_SHORT);
  _attackState = AS::kLostItsWay;
}

// --- Over the wall ---

void NewGoblinAI::ClimbLadder() {
  // Out of sight on the ladder: it sees nobody, and whom it saw stays listed.
  if (MountLadder()) SetDetectCollider(false);
}

void NewGoblinAI::BeginJump(int jumpState) {
  _jumpSpeedCur = _jumpSpeed * kJumpFrameFactor * float(world().Clock().deltaTime);
  _attackState = jumpState;
}

void NewGoblinAI::JoinWallZone() {
  if (auto* inside = world().Instance<battle::InsideCasleEnemiesArea>()) inside->AddMobToWallArea(_enemyUnit.Get());
}

void NewGoblinAI::StandOnWall() {
  JoinWallZone();
  SetBodyCollider(true);
  SetDetectCollider(true);
  if (OrcLaddarAI* ladder = MyLadder()) RemoveListed(ladder->enemiesOnLadder, &gameObject());
  _attackState = AS::kTowardsPrincess;
  WallStep();
}

void NewGoblinAI::ShowUpOnTowerFloor() {
  // Out of the tower's inside: a tower that breaks from now on no longer takes it along.
  if (NewSiegeTowerAI* tower = _mySiegeTower.Get()) RemoveListed(tower->enemiesInsideSiegeTower, &gameObject());
}

engine::Routine NewGoblinAI::JumpFromSiegeTowerToWall() {
  SetActionState(A::JUMP);
  AimJump(_jumpDist);
  co_await engine::Wait(kBeforeTowerJump);
  BeginJump(SS::kJumpFromTower);
}

void NewGoblinAI::LandFromTower() {
  _attackState = AS::kTowardsPrincess;
  _isInsideSiegeTower = false;
  SetBodyCollider(true);
  JoinWallZone();
  WallStep();
}

// --- Inside the castle ---

void NewGoblinAI::GoInsideCastle() {
  if (IgnoresOrders()) return;
  StopMarch();
  WalkThroughGate();
}

void NewGoblinAI::WallStep() {
  if (const auto* line = _castleWalkLine2.Get()) _walkTargetPoint = FindPointOnTerrain(RandomPointOnWalkLine(line));
  _walkTargetSet = true;
  if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(true);
  SetDestination(_walkTargetPoint);
  _isClimbingLadder = false;
  SetActionState(A::BATTLE_WALK_FAST);
}

// --- The frame ---

void NewGoblinAI::OnFrame() {
  // The record hands its death only to the live AI: this one notices its own.
  if (!dying_)
    if (const auto* record = _enemyUnit.Get(); record && record->IsDead()) Die();
  if (dying_) return;
  if (_checkForNewTarget && !_nearbyEnemies.empty() && !_hasCurrentTarget && !Busy()) FindClosestTarget();
  if (_attackState == AS::kChasing) Chase();
  // Climbs, jumps and falls go one physics step's length a frame, whatever the frame's length.
  SiegeRouteStep(_jumpSpeedCur, _jumpSpeedCur);
  SiegeRouteFrame();
  ArrivalStep();
  if (_isGateBreaker)
    if (auto* input = world().FindSystem<engine::Input>(); input && input->GetKeyDown("I")) {
      world().GetLog().Info("die");
      if (auto* record = _enemyUnit.Get()) record->DyingProcess();
      Die();
    }
}

void NewGoblinAI::ArrivedInAttack() {
  switch (_attackState) {
    case AS::kToFirstPosition:
    case AS::kTowardsPrincess:
    case AS::kToWalkLine2:
      SetActionState(A::BATTLE_IDLE_SHORT);
      break;
    case AS::kToWall:
      // Under the wall, whichever block it marched with: without a ladder it
      // asks the gate for breakers, a carrier sets its ladder and climbs.
      SetActionState(A::BATTLE_IDLE_SHORT);
      _attackState = AS::kUnderWall;
      FaceForward();
      if (!_ladderCarrier)
        AskGateForBreakers();
      else if (SetLadderAgainstWall())
        ClimbLadder();
      break;
    case AS::kToLadder:
      if (auto* spawner = _newWaveSpawner.Get()) spawner->RemoveEnemyFromGointToLadders(&gameObject());
      ClimbLadder();
      break;
    case AS::kToSiegeTower:
      StartWalkIntoSiegeTower();
      break;
    case AS::kThroughGate:
      WalkToLine2();
      break;
    case AS::kToGateBreakPlace:
      ReachedGateBreakPlace();
      break;
    default:
      break;
  }
}

// --- Seeing defenders ---

void NewGoblinAI::OnTriggerEnter(engine::Collider& other) {
  if (dying_ || !other.CompareTag(battle::kDefenderTag)) return;
  if (std::fabs(other.transform().Position().y - transform().Position().y) > kSeeHeight) return;
  engine::GameObject* parent = other.gameObject().Parent();
  auto* d = parent ? parent->GetComponent<battle::Defender>() : nullptr;
  if (!d) return;
  _nearbyEnemies.emplace_back(d);
  if (!Busy()) _checkForNewTarget = true;
}

void NewGoblinAI::OnTriggerExit(engine::Collider& other) {
  if (dying_ || !other.CompareTag(battle::kDefenderTag)) return;
  engine::GameObject* parent = other.gameObject().Parent();
  auto* d = parent ? parent->GetComponent<battle::Defender>() : nullptr;
  if (!d) return;
  auto it = std::find_if(_nearbyEnemies.begin(), _nearbyEnemies.end(), [d](const auto& h) { return h.Get() == d; });
  if (it != _nearbyEnemies.end()) _nearbyEnemies.erase(it);
  auto* record = _enemyUnit.Get();
  if (record && record->CurrentTarget() == d) {
    d->RemoveEnemy(record);
    record->SetCurrentTarget(nullptr);
    _hasCurrentTarget = false;
    if (!Busy()) FindClosestTarget();
  }
}

void NewGoblinAI::FindClosestTarget() {
  auto* record = _enemyUnit.Get();
  if (!record) return;
  std::erase_if(_nearbyEnemies, [](const auto& h) { return !h; });
  _hasCurrentTarget = false;
  record->SetHasCurrentTarget(false);
  StopAllRoutines();
  const battle::Defender* current = record->CurrentTarget();
  battle::Defender* chosen = nullptr;
  for (const auto& h : _nearbyEnemies) {
    battle::Defender* d = h.Get();
    if (d && d != current && d->AvailableToAttack()) {
      chosen = d;
      break;
    }
  }
  if (chosen) {
    record->SetCurrentTarget(chosen);
    _hasCurrentTarget = true;
    record->SetHasCurrentTarget(true);
    GoAttackCurrentTarget();
  } else {
    EndChase();
    ContinueGoingToTargetPoint();
  }
  _checkForNewTarget = false;
}

void NewGoblinAI::GoAttackCurrentTarget() {
  auto* record = _enemyUnit.Get();
  battle::Defender* target = record ? record->CurrentTarget() : nullptr;
  if (!target) {
    ContinueGoingToTargetPoint();
    return;
  }
  target->AddEnemy(record);
  // The destination stays where the target stood when it was chosen.
  SetDestination(target->transform().Position());
  SetActionState(A::BATTLE_WALK_1);
  StartChase();
}

void NewGoblinAI::Chase() {
  auto* record = _enemyUnit.Get();
  battle::Defender* target = record ? record->CurrentTarget() : nullptr;
  if (!target) {
    _hasCurrentTarget = false;
    _attackState = _attackStateBeforeHit;
    FindClosestTarget();
    return;
  }
  if (engine::Distance(transform().Position(), target->transform().Position()) < kStrikeReach) {
    if (AgentEnabled()) _navMeshAgent->ResetPath();
    _attackState = AS::kStriking;
    _hitRoutine = StartRoutine(HitCurrentEnemy(), "HitCurrentEnemy");
  }
}

void NewGoblinAI::LoseCurrentTarget(battle::Defender* defender) {
  DropNearby(defender);
  if (AgentEnabled()) _navMeshAgent->ResetPath();
  FindClosestTarget();
}

void NewGoblinAI::ContinueGoingToTargetPoint() {
  if (!_walkTargetSet) return;
  SetDestination(_walkTargetPoint);
  SetActionState(A::BATTLE_WALK_FAST);
  _attackState = AS::kTowardsPrincess;
  WallStep();
}

engine::Routine NewGoblinAI::HitCurrentEnemy() {
  auto* record = _enemyUnit.Get();
  if (!record) co_return;
  SetActionState(A::ATTACK);
  co_await engine::Wait(kHitFraction * _attackAnimTime);
  if (battle::Defender* target = record->CurrentTarget()) target->GetDamage(kStrikeDamage);
  co_await engine::Wait(kAfterHitFraction * _attackAnimTime);
  SetActionState(A::BATTLE_IDLE_SHORT);
  co_await engine::Wait(kAfterSwingIdle);
  // A fallen defender is no target to strike again.
  const battle::Defender* target = record->CurrentTarget();
  if (target && !target->IsDead()) {
    _hitRoutine = StartRoutine(HitCurrentEnemy(), "HitCurrentEnemy");
  } else {
    if (target) {
      DropNearby(target);
      record->SetCurrentTarget(nullptr);
    }
    _hasCurrentTarget = false;
    FindClosestTarget();
  }
}

// --- Death ---

void NewGoblinAI::Die() {
  if (dying_) return;
  dying_ = true;
  StopAllRoutines();
  StartRoutine(DeathRoutine(), "DeathRoutine");
}

engine::Routine NewGoblinAI::DeathRoutine() {
  _attackState = AS::kNone;
  // Only the carried ladder goes: the spawner's carriers and the second row are the live AI's.
  if (_ladderCarrier) DropLadder();
  if (AgentEnabled() && _navMeshAgent->HasPath()) _navMeshAgent->ResetPath();
  if (_isGateBreaker) RemoveGateBreaker();
  StopAgent();
  SetBodyCollider(false);
  SetDetectCollider(false);
  RemoveFromAllLists(true);
  _hasCurrentTarget = false;
  co_await FallAndFadeOut();
}

}  // namespace war
