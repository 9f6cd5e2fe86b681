// The live foot soldier's part of the ways over the wall (the rest is
// FootSoldierBase's): the climb, jumps and fall run in the physics step, the
// ladder is climbed at once when set, the landing on the wall walk goes on
// towards the princess, and a soldier whose ladder or tower is gone waits
// for the dispatcher.

#include "engine/world.h"
#include "war/foot_soldiers/goblin_sounds.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

using AS = NewOrcAI::AttackStates;
using SS = NewOrcAI::SiegeStates;

namespace {

constexpr const char* kScanTimer = "FindNearbyEnemies";
constexpr double kBeforeTowerJump = 0.5;
constexpr float kTowerJumpReach = 1.1f;

}  // namespace

void NewOrcAI::SiegeRouteFields(engine::FieldList<NewOrcAI>& f) {
  RouteFields(f);
  f("_jumpLadderSpeed", &NewOrcAI::_jumpLadderSpeed);
}

bool NewOrcAI::IgnoresOrders() const {
  const auto* record = _enemyUnit.Get();
  return record && record->IsDead();
}

void NewOrcAI::PlaceLadder() {
  _placeLadderOnArrival = false;
  if (SetLadderAgainstWall()) ClimbLadder();
}

void NewOrcAI::ClimbLadder() {
  if (MountLadder()) _nearbyEnemies.clear();
}

void NewOrcAI::StandOnWall() {
  if (auto* sounds = _sounds.Get()) sounds->WoodHitSound();
  _attackState = AS::kTowardsPrincess;
  StepOntoWall();
}

void NewOrcAI::LandFromTower() {
  _attackState = AS::kTowardsPrincess;
  StepOntoWall();
}

void NewOrcAI::OnPhysicsStep() { SiegeRouteStep(_jumpSpeed, _jumpLadderSpeed); }

engine::Routine NewOrcAI::JumpFromSiegeTowerToWall() {
  SetActionState(Animations::JUMP);
  AimJump(_jumpDist * kTowerJumpReach);
  _isInsideSiegeTower = false;
  co_await engine::Wait(kBeforeTowerJump);
  _attackState = SS::kJumpFromTower;
}

void NewOrcAI::LeaveBattle() {
  StopRandomRoars();
  CancelTimer(kScanTimer);
  FootSoldierBase::LeaveBattle();
}

void NewOrcAI::LostItsWay() {
  const auto* record = _enemyUnit.Get();
  if (record && record->IsDead()) return;
  StopAllRoutines();
  if (GateDestroyed()) {
    GoInsideCastle();
    return;
  }
  if (auto* spawner = _newWaveSpawner.Get()) spawner->EnemiesLostTheirSiegeWepon().emplace_back(this);
  if (AgentEnabled()) _navMeshAgent->ResetPath();
  FaceForward();
  SetActionState(Animations::BATTLE_IDLE_SHORT);
  _attackState = AS::kLostItsWay;
}

}  // namespace war
