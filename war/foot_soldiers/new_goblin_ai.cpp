#include "war/foot_soldiers/new_goblin_ai.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_zones.h"
#include "battle/defender.h"
#include "battle/ground.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "war/waves/markers.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

CASTLE_COMPONENT(NewGoblinAI);

using engine::Vec3;
using AS = NewGoblinAI::AttackStates;
using A = NewGoblinAI::Animations;

namespace {

constexpr const char* kAlpha = "_Alpha";
constexpr float kStrikeReach = 0.6f;   ///< Metres: a chase turns into a strike.
constexpr float kSeeHeight = 0.4f;     ///< Metres: defenders above or below are not seen.
constexpr double kWarStartIdle = 3;
constexpr float kWarStartJitter = 0.6f;
constexpr double kScreamShortening = 8;
constexpr double kAfterScreamIdle = 5;
constexpr float kMarchJitter = 0.5f;
constexpr double kHitFraction = 0.6;
constexpr double kAfterHitFraction = 0.4;
constexpr double kAfterSwingIdle = 1.2;
constexpr float kFirstIdleMin = 8, kFirstIdleMax = 20;
constexpr double kFadeTail = 0.1;

const char* TriggerOf(A a) {
  switch (a) {
    case A::BATTLE_IDLE: return "IsBattleIdleShort";
    case A::WALK: return "IsWalk";
    case A::BATTLECRY_SHORT: return "IsBattleCryShort";
    case A::BATTLECRY_LONG: return "IsBattleCryLong";
    case A::BATTLE_IDLE_SHORT: return "IsBattleIdleShort";
    case A::BATTLE_IDLE_LONG: return "IsBattleIdleLong";
    case A::BATTLE_WALK_1: return "IsBattleWalk1";
    case A::BATTLE_WALK_2: return "IsBattleWalk2";
    case A::ATTACK: return "IsAttack";
    case A::TAKE_DAMAGE_SM: return "IsTakeDamageSm";
    case A::TAKE_DAMAGE_BIG: return "IsTakeDamageBig";
    case A::DEATH: return "IsDeath";
    case A::CLIMB: return "IsClimb";
    case A::DEATH_2: return "IsDeath2";
    case A::BATTLE_WALK_FAST: return "IsBattleWalkFast";
    case A::JUMP: return "IsJump";
    case A::JUMP_FROM_LADDER: return "IsJumpFromLadder";
    case A::FALL_FROM_LADDER: return "IsFallFromLadder";
  }
  return nullptr;
}

bool IsIdleState(A a) {
  return a == A::BATTLE_IDLE || a == A::BATTLECRY_SHORT || a == A::BATTLECRY_LONG || a == A::BATTLE_IDLE_SHORT ||
         a == A::BATTLE_IDLE_LONG || a == A::ATTACK;
}

}  // namespace

// --- Creation ---

void NewGoblinAI::OnCreated() {
  _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
  _navMeshAgent = engine::Handle<engine::NavAgent>(GetComponent<engine::NavAgent>());
  _enemyUnit = engine::Handle<battle::EnemyUnit>(GetComponent<battle::EnemyUnit>());
  if (!_enemyDetectCollider) _enemyDetectCollider = engine::Handle<engine::SphereCollider>(GetComponent<engine::SphereCollider>());
  auto& w = world();
  if (auto* line = w.FindObjectOfType<CastleWalkLine1>())
    _castleWalkLine1 = engine::Handle<engine::BoxCollider>(line->gameObject().GetComponent<engine::BoxCollider>());
  if (auto* line = w.FindObjectOfType<CastleWalkLine2>())
    _castleWalkLine2 = engine::Handle<engine::BoxCollider>(line->gameObject().GetComponent<engine::BoxCollider>());
}

void NewGoblinAI::OnFirstFrame() {
  _materialBlock = engine::PropertyBlock();
  UpdateAnimClipTimes();
  Fade(0, 1, _materializeTime);
}

void NewGoblinAI::UpdateAnimClipTimes() {
  const auto* animator = _animator.Get();
  if (!animator) return;
  _battlecryShortAnimTime = animator->ClipLength("Goblin_BattleCry");
  _battlecryLongAnimTime = animator->ClipLength("Goblin_BattleCry_2");
  _attackAnimTime = animator->ClipLength("GoblinAttack_1");
  _deathAnimTime = animator->ClipLength("Goblin_Death");
}

void NewGoblinAI::InitValues(const Vec3& spawnPoint, const Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                             const Vec3& underWallPlace, const Vec3& firstWavePlace, NewWaveSpawner* newWaveSpawner) {
  _spawnPoint = spawnPoint;
  _enterWorldPoint = enterWorldPoint;
  _gatherPlace = std::move(gatherPlace);
  _underWallPos = underWallPlace;
  _firstWavePos = firstWavePlace;
  _newWaveSpawner = engine::Handle<NewWaveSpawner>(newWaveSpawner);
}

void NewGoblinAI::CarryLadder() {
  if (!_ladder) return;
  engine::GameObject* point = _ladderPoint.Get();
  engine::GameObject* ladder = world().Instantiate(_ladder.name, point ? point->transform.Position() : transform().Position(),
                                                   engine::Quat(1, 0, 0, 0), point ? point : &gameObject());
  _myLadder = engine::Handle<engine::GameObject>(ladder);
  _ladderCarrier = true;
}

void NewGoblinAI::DropLadder() {
  if (auto* ladder = _myLadder.Get()) world().Destroy(ladder);
  _myLadder.Reset();
  _ladderCarrier = false;
}

// --- Movement ---

Vec3 NewGoblinAI::FindPointOnTerrain(const Vec3& pos) const {
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

bool NewGoblinAI::AgentEnabled() const {
  const auto* agent = _navMeshAgent.Get();
  return agent && agent->IsActiveAndEnabled();
}

void NewGoblinAI::SetDestination(const Vec3& point) {
  if (AgentEnabled()) _navMeshAgent->SetDestination(point);
}

void NewGoblinAI::FaceForward() { transform().SetRotation(engine::LookRotation(engine::kForward)); }

void NewGoblinAI::SetBodyCollider(bool on) {
  if (auto* body = _bodyCollider.Get()) body->SetEnabled(on);
}

void NewGoblinAI::SetDetectCollider(bool on) {
  if (auto* sphere = _enemyDetectCollider.Get()) sphere->SetEnabled(on);
}

void NewGoblinAI::SetActionState(A state) {
  if (auto* animator = _animator.Get())
    if (const char* trigger = TriggerOf(state)) animator->SetTrigger(trigger);
  _isOnIdle = IsIdleState(state);
  auto* agent = _navMeshAgent.Get();
  auto scale = [agent](float k) {
    if (agent) agent->SetSpeed(agent->Speed() * k);
  };
  switch (state) {
    case A::WALK:
      if (_isBattleWalkSpeed) {
        _isBattleWalkSpeed = false;
        scale(_battleWalkSpeedCoef);
      } else if (_isBattleWalkFastSpeed) {
        _isBattleWalkFastSpeed = false;
        scale(_battleWalkFastSpeedCoef);
      }
      break;
    case A::BATTLE_WALK_1:
    case A::BATTLE_WALK_2:
      if (!_isBattleWalkSpeed) {
        _isBattleWalkSpeed = true;
        if (_isBattleWalkFastSpeed) {
          _isBattleWalkFastSpeed = false;
          scale(_battleWalkFastSpeedCoef);
        }
        scale(1.0f / _battleWalkSpeedCoef);
      }
      break;
    case A::BATTLE_WALK_FAST:
      if (!_isBattleWalkFastSpeed) {
        if (_isBattleWalkSpeed) {
          _isBattleWalkSpeed = false;
          scale(_battleWalkSpeedCoef);
        }
        _isBattleWalkFastSpeed = true;
        scale(1.0f / _battleWalkFastSpeedCoef);
      }
      break;
    default:
      break;
  }
}

Vec3 NewGoblinAI::RandomPointOnWalkLine(const engine::BoxCollider* box) {
  const engine::Bounds b = box->WorldBounds();
  auto& rng = world().Rng();
  return Vec3(rng.Range(b.min.x, b.max.x), box->transform().Position().y, rng.Range(b.min.z, b.max.z));
}

// --- Walk out, wait, war start, march ---

void NewGoblinAI::GoToGatherPlace() {
  _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  if (_gatherPlace) _gatherPlace->empty = false;
  SetDestination(FindPointOnTerrain((_spawnPoint + _enterWorldPoint) * 0.5f));
  SetActionState(A::WALK);
  _midway = true;
}

engine::Routine NewGoblinAI::WaitIdle() {
  auto& rng = world().Rng();
  if (_waitIdleFirstTime) {
    const int r = rng.Range(0, 100);
    if (r < 40) {
      SetActionState(A::BATTLE_IDLE);
    } else {
      const bool shortCry = r <= 69;
      SetActionState(shortCry ? A::BATTLECRY_SHORT : A::BATTLECRY_LONG);
      co_await engine::Wait(shortCry ? _battlecryShortAnimTime : _battlecryLongAnimTime);
      SetActionState(A::BATTLE_IDLE);
    }
    _waitIdleFirstTime = false;
  }
  while (true) {
    co_await engine::Wait(rng.Range(kFirstIdleMin, kFirstIdleMax));
    const bool shortCry = rng.Range(0, 100) < 50;
    SetActionState(shortCry ? A::BATTLECRY_SHORT : A::BATTLECRY_LONG);
    co_await engine::Wait(shortCry ? _battlecryShortAnimTime : _battlecryLongAnimTime);
    SetActionState(A::BATTLE_IDLE);
  }
}

void NewGoblinAI::SetWarMode(int screamTime) {
  StopAllRoutines();
  _currentOrderState = OrderState::PREPARE_ATTACK;
  StartRoutine(WarStart(screamTime), "WarStart");
}

engine::Routine NewGoblinAI::WarStart(int screamTime) {
  auto& rng = world().Rng();
  SetActionState(A::BATTLE_IDLE_SHORT);
  co_await engine::Wait(kWarStartIdle);
  co_await engine::Wait(rng.Range(0.0f, kWarStartJitter));
  _screamRoutine = StartRoutine(Scream(), "Scream");
  co_await engine::Wait(std::max(0.0, double(screamTime) - kScreamShortening));
  StopRoutine(_screamRoutine);
  SetActionState(A::BATTLE_IDLE_SHORT);
  co_await engine::Wait(kAfterScreamIdle);
  StartRoutine(GoToWall(), "GoToWall");
}

engine::Routine NewGoblinAI::Scream() {
  auto& rng = world().Rng();
  while (true) {
    const bool shortCry = rng.Range(0, 100) < 50;
    SetActionState(shortCry ? A::BATTLECRY_SHORT : A::BATTLECRY_LONG);
    co_await engine::Wait(shortCry ? _battlecryShortAnimTime : _battlecryLongAnimTime);
  }
}

engine::Routine NewGoblinAI::GoToWall() {
  auto& rng = world().Rng();
  co_await engine::Wait(rng.Range(0.0f, kMarchJitter));
  if (_gatherPlace) _gatherPlace->onSpot = false;
  const auto* spawner = _newWaveSpawner.Get();
  _currentOrderState = OrderState::ATTACK;
  if (_isSecondBlock && !(spawner && spawner->FirstBlockIsGone())) {
    SetDestination(FindPointOnTerrain(_firstWavePos));
    _attackState = AS::kToFirstPosition;
  } else {
    SetDestination(FindPointOnTerrain(_underWallPos));
    _attackState = AS::kToWall;
  }
  SetActionState(rng.Range(0, 100) >= 50 ? A::BATTLE_WALK_2 : A::BATTLE_WALK_1);
}

void NewGoblinAI::CallSeconBlockToWall() {
  StopAllRoutines();
  StartRoutine(GoToWallSecondBlock(), "GoToWallSecondBlock");
}

engine::Routine NewGoblinAI::GoToWallSecondBlock() {
  auto& rng = world().Rng();
  co_await engine::Wait(rng.Range(0.0f, kMarchJitter));
  if (_gatherPlace) _gatherPlace->onSpot = false;
  const auto* spawner = _newWaveSpawner.Get();
  if (_ladderCarrier && spawner) {
    const Vec3 p = transform().Position();
    SetDestination(FindPointOnTerrain(Vec3(p.x, p.y, spawner->SecondRowLaddersCloseToWallsZpos())));
  } else {
    SetDestination(FindPointOnTerrain(_underWallPos));
  }
  _currentOrderState = OrderState::ATTACK;
  _attackState = AS::kToWall;
  SetActionState(rng.Range(0, 100) >= 50 ? A::BATTLE_WALK_2 : A::BATTLE_WALK_1);
}

void NewGoblinAI::GoToWallPlaceLadder() {
  SetDestination(FindPointOnTerrain(_underWallPos));
  _currentOrderState = OrderState::ATTACK;
  _attackState = AS::kToWall;
  SetActionState(A::BATTLE_WALK_FAST);
}

void NewGoblinAI::LostItsWay() {
  StopAllRoutines();
  if (AgentEnabled()) _navMeshAgent->ResetPath();
  SetActionState(A::BATTLE_IDLE_SHORT);
  _attackState = AS::kLostItsWay;
}

// --- Inside the castle ---

void NewGoblinAI::GoInsideCastle() {
  if (const auto* line = _castleWalkLine1.Get()) {
    _walkTargetPoint = FindPointOnTerrain(RandomPointOnWalkLine(line));
    SetDestination(_walkTargetPoint);
  }
  SetActionState(A::BATTLE_WALK_FAST);
  _currentOrderState = OrderState::ATTACK;
  _attackState = AS::kThroughGate;
  _walkTargetSet = true;
}

void NewGoblinAI::WalkLine2Step() {
  if (const auto* line = _castleWalkLine2.Get()) {
    const Vec3 g = FindPointOnTerrain(RandomPointOnWalkLine(line));
    _walkTargetPoint = Vec3(transform().Position().x, g.y, g.z);
    SetDestination(_walkTargetPoint);
  }
  _attackState = AS::kToWalkLine2;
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
  if (_checkForNewTarget && !_nearbyDefenders.empty() && !_hasCurrentTarget && !Busy()) FindClosestTarget();
  if (_attackState == AS::kChasing) Chase();
  ArrivalStep();
  if (_isGateBreaker)
    if (auto* input = world().FindSystem<engine::Input>(); input && input->GetKeyDown("I")) {
      world().GetLog().Info("die");
      if (auto* record = _enemyUnit.Get()) record->DyingProcess();
      Die();
    }
}

bool NewGoblinAI::Arrived() const {
  if (!AgentEnabled() || _isOnIdle) return false;
  const auto* agent = _navMeshAgent.Get();
  if (agent->PathPending()) return false;
  if (agent->RemainingDistance() > agent->StoppingDistance()) return false;
  return !agent->HasPath() || agent->Velocity() == Vec3(0);
}

void NewGoblinAI::ArrivalStep() {
  if (!Arrived()) return;
  switch (_currentOrderState) {
    case OrderState::WALK_OUT_OF_PORTAL:
      if (_midway) {
        SetDestination(FindPointOnTerrain(_gatherPlace ? _gatherPlace->position : transform().Position()));
        _midway = false;
      } else {
        _currentOrderState = OrderState::STAND_WAIT_GATHER_WAVE;
        if (_gatherPlace) _gatherPlace->onSpot = true;
        FaceForward();
        _waitIdleRoutine = StartRoutine(WaitIdle(), "WaitIdle");
      }
      return;
    case OrderState::STAND_WAIT_GATHER_WAVE:
    case OrderState::PREPARE_ATTACK:
      return;
    case OrderState::ATTACK:
      break;
  }
  switch (_attackState) {
    case AS::kToFirstPosition:
    case AS::kTowardsPrincess:
    case AS::kToWalkLine2:
      SetActionState(A::BATTLE_IDLE_SHORT);
      break;
    case AS::kToWall:
      SetActionState(A::BATTLE_IDLE_SHORT);
      _attackState = AS::kUnderWall;
      FaceForward();
      // Without a ladder it waits for the gate's breakers; a carrier sets its ladder with the ladders' own work.
      break;
    case AS::kThroughGate:
      WalkLine2Step();
      break;
    default:
      break;
  }
}

// --- Seeing defenders ---

bool NewGoblinAI::HoldsNearby(const battle::Defender* d) const {
  return std::any_of(_nearbyDefenders.begin(), _nearbyDefenders.end(), [d](const auto& h) { return h.Get() == d; });
}

void NewGoblinAI::DropNearby(const battle::Defender* d) {
  std::erase_if(_nearbyDefenders, [d](const auto& h) { return h.Get() == d; });
}

void NewGoblinAI::OnTriggerEnter(engine::Collider& other) {
  if (dying_ || !other.CompareTag(battle::kDefenderTag)) return;
  if (std::fabs(other.transform().Position().y - transform().Position().y) > kSeeHeight) return;
  engine::GameObject* parent = other.gameObject().Parent();
  auto* d = parent ? parent->GetComponent<battle::Defender>() : nullptr;
  if (!d) return;
  _nearbyDefenders.emplace_back(d);
  if (!Busy()) _checkForNewTarget = true;
}

void NewGoblinAI::OnTriggerExit(engine::Collider& other) {
  if (dying_ || !other.CompareTag(battle::kDefenderTag)) return;
  engine::GameObject* parent = other.gameObject().Parent();
  auto* d = parent ? parent->GetComponent<battle::Defender>() : nullptr;
  if (!d) return;
  auto it = std::find_if(_nearbyDefenders.begin(), _nearbyDefenders.end(), [d](const auto& h) { return h.Get() == d; });
  if (it != _nearbyDefenders.end()) _nearbyDefenders.erase(it);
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
  std::erase_if(_nearbyDefenders, [](const auto& h) { return !h; });
  _hasCurrentTarget = false;
  record->SetHasCurrentTarget(false);
  StopAllRoutines();
  const battle::Defender* current = record->CurrentTarget();
  battle::Defender* chosen = nullptr;
  for (const auto& h : _nearbyDefenders) {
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
    if (_attackState == AS::kChasing || _attackState == AS::kStriking) _attackState = _attackStateBeforeHit;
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
  if (_attackState != AS::kChasing && _attackState != AS::kStriking) _attackStateBeforeHit = _attackState;
  _attackState = AS::kChasing;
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
  if (_ladderCarrier) DropLadder();
  if (auto* agent = _navMeshAgent.Get()) {
    if (agent->IsActiveAndEnabled() && agent->HasPath()) agent->ResetPath();
    agent->SetEnabled(false);
  }
  SetBodyCollider(false);
  SetDetectCollider(false);
  RemoveFromAllLists();
  _hasCurrentTarget = false;
  SetActionState(A::DEATH);
  co_await engine::Wait(_deathAnimTime);
  Fade(1, 0, _fadeOutTime);
  co_await engine::Wait(_fadeOutTime + kFadeTail);
  world().Destroy(&gameObject());
}

void NewGoblinAI::RemoveFromAllLists() {
  auto* record = _enemyUnit.Get();
  if (auto* spawner = _newWaveSpawner.Get()) {
    spawner->RemoveDeadEnemy(&gameObject());
    spawner->RemoveEnemyFromBlock(&gameObject(), _isSecondBlock ? NewWaveSpawner::Block::Second : NewWaveSpawner::Block::First);
  }
  if (record)
    if (battle::Defender* target = record->CurrentTarget()) target->RemoveEnemy(record);
  if (auto* before = world().Instance<battle::BeforeWallArchersArea>()) before->RemoveMob(record);
  if (auto* inside = world().Instance<battle::InsideCasleEnemiesArea>()) {
    inside->RemoveMobFromWallArea(record);
    inside->RemoveMobInsideCastleArea(record);
  }
}

// --- Fading ---

void NewGoblinAI::Fade(float from, float to, double seconds) {
  auto& tweens = world().System<engine::Tweens>();
  tweens.Kill(_fade);
  SetAlpha(from);
  _fade = tweens.Float(this, from, to, seconds, [this](float a) { SetAlpha(a); });
}

void NewGoblinAI::SetAlpha(float alpha) {
  alpha_ = alpha;
  _materialBlock.SetFloat(kAlpha, alpha);
  if (auto* renderer = _meshRenderer.Get()) renderer->SetPropertyBlock(_materialBlock);
}

}  // namespace war
