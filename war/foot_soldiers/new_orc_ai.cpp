#include "war/foot_soldiers/new_orc_ai.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_zones.h"
#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "battle/ground.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/presentation/animator.h"
#include "engine/world.h"
#include "war/foot_soldiers/goblin_sounds.h"
#include "war/waves/loot_spawner.h"
#include "war/waves/markers.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

CASTLE_COMPONENT(NewOrcAI);

using engine::Vec3;
using AS = NewOrcAI::AttackStates;

namespace {

constexpr const char* kScanTimer = "FindNearbyEnemies";
constexpr const char* kAlpha = "_Alpha";

// Distances of the fight, in metres.
constexpr float kStrikeReach = 0.8f;      ///< A chase turns into a strike.
constexpr float kHitReach = 1.2f;         ///< A swing that starts nearer lands.
constexpr float kRestrikeReach = 0.7f;    ///< Close enough after a swing to swing again.
constexpr float kGiveUpFactor = 1.25f;    ///< Times the detection radius: the chase is given up.
constexpr float kChaseMeshReach = 2;      ///< Mesh point searched around a chased defender.
constexpr float kSeeHeight = 0.4f;        ///< Defenders above or below this are not seen.
constexpr float kNoTarget = 1000;         ///< Best distance before any candidate.
constexpr float kDetectGrowth = 1.8f;     ///< The detection sphere grows at each wall or inside step.
constexpr float kRefollowDistance = 1;    ///< The princess this far from a follower's aim is aimed at anew.

// Timings, in seconds and fractions of the attack clip.
constexpr double kWarStartIdle = 3;
constexpr float kWarStartJitter = 0.6f;
constexpr double kScreamShortening = 8;
constexpr double kAfterScreamIdle = 5;
constexpr float kMarchJitter = 0.5f;
constexpr double kGoFasterDelay = 0.1;
constexpr double kHitFraction = 0.6;
constexpr double kAfterHitFraction = 0.4;
constexpr double kAfterSwingIdle = 1.2;
constexpr double kAttackSoundDelay = 0.5;
constexpr float kFirstIdleMin = 8, kFirstIdleMax = 20;
constexpr int kSmallRoarMin = 5, kSmallRoarMax = 10;
constexpr double kFadeTail = 0.1;

struct ClipNames {
  const char* shortCry;
  const char* longCry;
  const char* attack;
  const char* death;
};
constexpr ClipNames kOrcClips{"Orcs_BattleCry", "Orcs_BattleCry_2", "OrcsAttack_1", "Orcs_Death"};
constexpr ClipNames kGoblinClips{"Goblin_BattleCry", "Goblin_BattleCry_2", "GoblinAttack_1", "Goblin_Death"};

const char* TriggerOf(NewOrcAI::Animations a) {
  using A = NewOrcAI::Animations;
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

bool IsIdleState(NewOrcAI::Animations a) {
  using A = NewOrcAI::Animations;
  return a == A::BATTLE_IDLE || a == A::BATTLECRY_SHORT || a == A::BATTLECRY_LONG || a == A::BATTLE_IDLE_SHORT ||
         a == A::BATTLE_IDLE_LONG || a == A::ATTACK;
}

}  // namespace

// --- Creation ---

void NewOrcAI::OnCreated() {
  _sounds = engine::Handle<GoblinSounds>(GetComponent<GoblinSounds>());
  _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
  _navMeshAgent = engine::Handle<engine::NavAgent>(GetComponent<engine::NavAgent>());
  _enemyUnit = engine::Handle<battle::EnemyUnit>(GetComponent<battle::EnemyUnit>());
  _enemiesDetectCollider = engine::Handle<engine::SphereCollider>(GetComponent<engine::SphereCollider>());
  auto& w = world();
  if (auto* line = w.FindObjectOfType<CastleWalkLine1>())
    _castleWalkLine1 = engine::Handle<engine::BoxCollider>(line->gameObject().GetComponent<engine::BoxCollider>());
  if (auto* line = w.FindObjectOfType<CastleWalkLine2>())
    _castleWalkLine2 = engine::Handle<engine::BoxCollider>(line->gameObject().GetComponent<engine::BoxCollider>());
  _climbDir = glm::normalize(Vec3(0, 1.5f, 0.4f));
  if (_castleWalkLine1 && _castleWalkLine2)
    _offsetToPrincess = Vec3(0, 0, engine::Distance(_castleWalkLine1->transform().Position(), _castleWalkLine2->transform().Position()));
  _walkInsideTowerDir = glm::normalize(Vec3(0, 0.6f, 1));
}

void NewOrcAI::OnFirstFrame() {
  _materialBlock = engine::PropertyBlock();
  _nearbyEnemies.clear();
  UpdateAnimClipTimes();
  Fade(0, 1, _materializeTime);
  StartRandomRoars();
}

void NewOrcAI::UpdateAnimClipTimes() {
  const auto* animator = _animator.Get();
  const auto* record = _enemyUnit.Get();
  if (!animator) return;
  const ClipNames& names = record && record->GetKind() == battle::EnemyUnit::Kind::ORC ? kOrcClips : kGoblinClips;
  _battlecryShortAnimTime = animator->ClipLength(names.shortCry);
  _battlecryLongAnimTime = animator->ClipLength(names.longCry);
  _attackAnimTime = animator->ClipLength(names.attack);
  _deathAnimTime = animator->ClipLength(names.death);
}

void NewOrcAI::InitValues(const Vec3& spawnPoint, const Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace, const Vec3& underWallPlace,
                          const Vec3& firstWavePlace, NewWaveSpawner* newWaveSpawner) {
  _spawnPoint = spawnPoint;
  _enterWorldPoint = enterWorldPoint;
  _gatherPlace = std::move(gatherPlace);
  _underWallPos = underWallPlace;
  _firstWavePos = firstWavePlace;
  _newWaveSpawner = engine::Handle<NewWaveSpawner>(newWaveSpawner);
}

// --- Terrain and movement ---

Vec3 NewOrcAI::FindPointOnTerrain(const Vec3& pos) const {
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

bool NewOrcAI::AgentEnabled() const {
  const auto* agent = _navMeshAgent.Get();
  return agent && agent->IsActiveAndEnabled();
}

void NewOrcAI::SetDestination(const Vec3& point) {
  _followsPrincess = false;
  if (AgentEnabled()) _navMeshAgent->SetDestination(point);
}

void NewOrcAI::FaceForward() { transform().SetRotation(engine::LookRotation(engine::kForward)); }

void NewOrcAI::FaceTowards(const Vec3& point) {
  Vec3 d = point - transform().Position();
  d.y = 0;
  if (glm::length(d) > 1e-5f) transform().SetRotation(engine::LookRotation(d));
}

float NewOrcAI::BaseSpeed() const {
  const auto* agent = _navMeshAgent.Get();
  if (!agent) return 0;
  float s = agent->Speed();
  if (_isBattleWalkSpeed) s *= _battleWalkSpeedCoef;
  if (_isBattleWalkFastSpeed) s *= _battleWalkFastSpeedCoef;
  return s;
}

float NewOrcAI::DetectColliderRadius() const {
  const auto* sphere = _enemiesDetectCollider.Get();
  return sphere ? sphere->radius : 0;
}

void NewOrcAI::GrowDetectCollider() {
  if (auto* sphere = _enemiesDetectCollider.Get()) sphere->radius *= kDetectGrowth;
}

void NewOrcAI::SetBodyCollider(bool on) {
  if (auto* body = _bodyCollider.Get()) body->SetEnabled(on);
}

void NewOrcAI::SetActionState(Animations state) {
  if (state != Animations::BATTLE_WALK_FAST) _animationSet = false;
  if (auto* animator = _animator.Get())
    if (const char* trigger = TriggerOf(state)) animator->SetTrigger(trigger);
  _isOnIdle = IsIdleState(state);
  auto* agent = _navMeshAgent.Get();
  auto scale = [agent](float k) {
    if (agent) agent->SetSpeed(agent->Speed() * k);
  };
  // Two exclusive modifiers of the template's base speed.
  switch (state) {
    case Animations::WALK:
      if (_isBattleWalkSpeed) {
        _isBattleWalkSpeed = false;
        scale(_battleWalkSpeedCoef);
      } else if (_isBattleWalkFastSpeed) {
        _isBattleWalkFastSpeed = false;
        scale(_battleWalkFastSpeedCoef);
      }
      break;
    case Animations::BATTLE_WALK_1:
    case Animations::BATTLE_WALK_2:
      if (!_isBattleWalkSpeed) {
        _isBattleWalkSpeed = true;
        if (_isBattleWalkFastSpeed) {
          _isBattleWalkFastSpeed = false;
          scale(_battleWalkFastSpeedCoef);
        }
        scale(1.0f / _battleWalkSpeedCoef);
      }
      break;
    case Animations::BATTLE_WALK_FAST:
      _animationSet = true;
      if (!_isBattleWalkFastSpeed) {
        if (_isBattleWalkSpeed) {
          _isBattleWalkSpeed = false;
          scale(_battleWalkSpeedCoef);
        }
        _isBattleWalkFastSpeed = true;
        scale(1.0f / _battleWalkFastSpeedCoef);
      }
      break;
    case Animations::BATTLECRY_SHORT:
      StartRoutine(ShortRoarSound(), "ShortRoarSound");
      break;
    case Animations::BATTLECRY_LONG:
      StartRoutine(LongRoarSounds(), "LongRoarSounds");
      break;
    default:
      break;
  }
}

// --- Walk out and wait ---

void NewOrcAI::GoToGatherPlace() {
  const auto* record = _enemyUnit.Get();
  if (record && record->IsDead()) return;
  _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  if (_gatherPlace) _gatherPlace->empty = false;
  SetDestination(FindPointOnTerrain((_spawnPoint + _enterWorldPoint) * 0.5f));
  SetActionState(Animations::WALK);
  _midway = true;
}

engine::Routine NewOrcAI::WaitIdle() {
  auto& rng = world().Rng();
  if (_waitIdleFirstTime) {
    const int r = rng.Range(0, 100);
    if (r < 40) {
      SetActionState(Animations::BATTLE_IDLE);
    } else {
      const bool shortCry = r <= 69;
      SetActionState(shortCry ? Animations::BATTLECRY_SHORT : Animations::BATTLECRY_LONG);
      co_await engine::Wait(shortCry ? _battlecryShortAnimTime : _battlecryLongAnimTime);
      SetActionState(Animations::BATTLE_IDLE);
    }
    _waitIdleFirstTime = false;
  }
  while (true) {
    co_await engine::Wait(rng.Range(kFirstIdleMin, kFirstIdleMax));
    const bool shortCry = rng.Range(0, 100) < 50;
    SetActionState(shortCry ? Animations::BATTLECRY_SHORT : Animations::BATTLECRY_LONG);
    co_await engine::Wait(shortCry ? _battlecryShortAnimTime : _battlecryLongAnimTime);
    SetActionState(Animations::BATTLE_IDLE);
  }
}

// --- War start and the march ---

void NewOrcAI::SetWarMode(int screamTime) {
  StopAllRoutines();
  _currentOrderState = OrderState::PREPARE_ATTACK;
  _marchRoutine = StartRoutine(WarStart(screamTime), "WarStart");
}

engine::Routine NewOrcAI::WarStart(int screamTime) {
  auto& rng = world().Rng();
  SetActionState(Animations::BATTLE_IDLE_SHORT);
  co_await engine::Wait(kWarStartIdle);
  co_await engine::Wait(rng.Range(0.0f, kWarStartJitter));
  _screamRoutine = StartRoutine(Scream(), "Scream");
  co_await engine::Wait(std::max(0.0, double(screamTime) - kScreamShortening));
  StopRoutine(_screamRoutine);
  SetActionState(Animations::BATTLE_IDLE_SHORT);
  co_await engine::Wait(kAfterScreamIdle);
  _marchRoutine = StartRoutine(GoToWall(), "GoToWall");
}

engine::Routine NewOrcAI::Scream() {
  auto& rng = world().Rng();
  while (true) {
    const bool shortCry = rng.Range(0, 100) < 50;
    SetActionState(shortCry ? Animations::BATTLECRY_SHORT : Animations::BATTLECRY_LONG);
    co_await engine::Wait(shortCry ? _battlecryShortAnimTime : _battlecryLongAnimTime);
  }
}

engine::Routine NewOrcAI::GoToWall() {
  auto& rng = world().Rng();
  co_await engine::Wait(rng.Range(0.0f, kMarchJitter));
  if (_gatherPlace) _gatherPlace->onSpot = false;
  // A second-block unit waits at its first position until its block is called;
  // once the first block is gone (wiped out before the march) it goes on at once.
  const auto* spawner = _newWaveSpawner.Get();
  if (_isSecondBlock && !(spawner && spawner->FirstBlockIsGone())) {
    SetDestination(FindPointOnTerrain(_firstWavePos));
    _currentOrderState = OrderState::ATTACK;
    _attackState = AS::kToFirstPosition;
  } else {
    SetDestination(FindPointOnTerrain(_underWallPos));
    _currentOrderState = OrderState::ATTACK;
    _attackState = AS::kToWall;
    if (_ladderCarrier) StartRoutine(GoFaster(), "GoFaster");
  }
  SetActionState(rng.Range(0, 100) >= 50 ? Animations::BATTLE_WALK_2 : Animations::BATTLE_WALK_1);
}

engine::Routine NewOrcAI::GoFaster() {
  co_await engine::Wait(kGoFasterDelay);
  SetActionState(Animations::BATTLE_WALK_FAST);
}

void NewOrcAI::CallSeconBlockToWall() {
  // A new order: whatever the unit was doing (its war-start cries too) ends.
  StopAllRoutines();
  _marchRoutine = StartRoutine(GoToWallSecondBlock(), "GoToWallSecondBlock");
}

engine::Routine NewOrcAI::GoToWallSecondBlock() {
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
  SetActionState(rng.Range(0, 100) >= 50 ? Animations::BATTLE_WALK_2 : Animations::BATTLE_WALK_1);
}

void NewOrcAI::StopMarch() {
  // Otherwise the march, when its wait ends, would send the unit back under the
  // wall with its job forgotten, out of every list the dispatcher takes from.
  StopRoutine(_marchRoutine);
  StopRoutine(_screamRoutine);
}

void NewOrcAI::GoToWallPlaceLadder() {
  _placeLadderOnArrival = true;
  SetDestination(FindPointOnTerrain(_underWallPos));
  _currentOrderState = OrderState::ATTACK;
  _attackState = AS::kToWall;
  SetActionState(Animations::BATTLE_WALK_FAST);
}

// --- Inside the castle ---

Vec3 NewOrcAI::RandomPointOnWalkLine(const engine::BoxCollider* box) {
  const engine::Bounds b = box->WorldBounds();
  auto& rng = world().Rng();
  return Vec3(rng.Range(b.min.x, b.max.x), box->transform().Position().y, rng.Range(b.min.z, b.max.z));
}

void NewOrcAI::GoInsideCastle() {
  const auto* record = _enemyUnit.Get();
  if (record && record->IsDead()) return;
  StopMarch();
  SetBodyCollider(true);
  StartLookingForEnemies();
  if (const auto* line = _castleWalkLine1.Get()) {
    _walkTargetPoint = FindPointOnTerrain(RandomPointOnWalkLine(line));
    SetDestination(_walkTargetPoint);
  }
  SetActionState(Animations::BATTLE_WALK_FAST);
  _currentOrderState = OrderState::ATTACK;
  _attackState = AS::kThroughGate;
  _walkTargetSet = true;
}

void NewOrcAI::NextWalkLineStep() {
  if (const auto* line = _castleWalkLine2.Get()) {
    const Vec3 g = FindPointOnTerrain(RandomPointOnWalkLine(line));
    // The unit keeps its lane.
    _walkTargetPoint = Vec3(transform().Position().x, g.y, g.z);
    SetDestination(_walkTargetPoint);
  }
  _attackState = AS::kToWalkLine2;
  GrowDetectCollider();
}

void NewOrcAI::GoFromWallToPrincessMode() {
  RemoveFromLadderOrSiegeTower();
  GrowDetectCollider();
  SetBodyCollider(true);
  StartLookingForEnemies();
  if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(true);
  if (!_animationSet) {
    if (const auto* line = _castleWalkLine2.Get()) {
      _walkTargetPoint = FindPointOnTerrain(RandomPointOnWalkLine(line));
      SetDestination(_walkTargetPoint);
    }
    _walkTargetSet = true;
    SetActionState(Animations::BATTLE_WALK_FAST);
  }
  _isClimbingLadder = false;
}

battle::Defender* NewOrcAI::FindPrincess() const {
  for (auto* d : world().FindObjectsOfType<battle::Defender>())
    if (d->GetKind() == battle::Defender::Kind::PRINCESS) return d;
  return nullptr;
}

void NewOrcAI::FollowPrincess() { FollowPrincess(FindPrincess()); }

void NewOrcAI::FollowPrincess(const battle::Defender* princess) {
  if (princess && !princess->IsDead()) {
    const Vec3 point = FindPointOnTerrain(princess->transform().Position());
    SetDestination(point);
    _princessPoint = point;
    _followsPrincess = true;
  } else {
    SetActionState(Animations::BATTLE_IDLE_SHORT);
  }
}

void NewOrcAI::RefollowPrincess() {
  // Followers take her new place only on arrival, and two bodies bound for one
  // point can hold each other off it for good: a point she has left is dropped.
  if (!_followsPrincess || (_attackState != AS::kTowardsPrincess && _attackState != AS::kToWalkLine2) || !AgentEnabled())
    return;
  const battle::Defender* princess = FindPrincess();
  if (!princess || princess->IsDead()) return;
  if (engine::FlatDistance(princess->transform().Position(), _princessPoint) > kRefollowDistance) FollowPrincess(princess);
}

// --- The frame ---

void NewOrcAI::OnFrame() {
  if (_checkForNewTarget && !_nearbyEnemies.empty() && !_hasCurrentTarget && !_isClimbingLadder && !_isInsideSiegeTower &&
      !_isGateBreaker)
    FindClosestTarget();
  if (_attackState == AS::kChasing) Chase();
  SiegeRouteFrame();
  ArrivalStep();
}

bool NewOrcAI::Arrived() const {
  if (!AgentEnabled() || _isOnIdle) return false;
  const auto* agent = _navMeshAgent.Get();
  if (agent->PathPending()) return false;
  if (agent->RemainingDistance() > agent->StoppingDistance()) return false;
  return !agent->HasPath() || agent->Velocity() == Vec3(0);
}

void NewOrcAI::ArrivalStep() {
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
      SetActionState(Animations::BATTLE_IDLE_SHORT);
      break;
    case AS::kToWall:
      if (_isSecondBlock && GateDestroyed()) {
        GoInsideCastle();
      } else if (!_ladderCarrier) {
        SetActionState(Animations::BATTLE_IDLE_SHORT);
        _attackState = AS::kUnderWall;
        FaceForward();
        if (auto* spawner = _newWaveSpawner.Get()) spawner->NotifyReachedWall(*this);
        AskGateForBreakers();
      }
      // A first-block carrier, or a second-row one called to a fallen ladder's place, sets its ladder and climbs.
      if (_attackState == AS::kToWall && _ladderCarrier && (!_isSecondBlock || _placeLadderOnArrival)) PlaceLadder();
      break;
    case AS::kTowardsPrincess:
    case AS::kToWalkLine2:
      FollowPrincess();
      break;
    case AS::kToLadder:
      if (auto* spawner = _newWaveSpawner.Get()) spawner->RemoveEnemyFromGointToLadders(&gameObject());
      ClimbLadder();
      break;
    case AS::kToSiegeTower:
      StartWalkIntoSiegeTower();
      break;
    case AS::kThroughGate:
      NextWalkLineStep();
      break;
    case AS::kToGateBreakPlace:
      ReachedGateBreakPlace();
      break;
    default:
      break;
  }
}

// --- Targeting ---

void NewOrcAI::StartLookingForEnemies() {
  CancelTimer(kScanTimer);
  StartTimer(kScanTimer, 0.1, _enemyUpdatesTime, [this] { FindNearbyEnemies(); });
}

bool NewOrcAI::HoldsNearby(const battle::Defender* d) const {
  return std::any_of(_nearbyEnemies.begin(), _nearbyEnemies.end(), [d](const auto& h) { return h.Get() == d; });
}

void NewOrcAI::DropNearby(const battle::Defender* d) {
  std::erase_if(_nearbyEnemies, [d](const auto& h) { return h.Get() == d; });
}

void NewOrcAI::FindNearbyEnemies() {
  RefollowPrincess();
  _nearbyEnemies.clear();
  const auto* body = _bodyCollider.Get();
  const Vec3 centre = body ? body->transform().Position() : transform().Position();
  const float ownHeight = transform().Position().y;
  auto& physics = world().System<engine::Physics>();
  for (engine::Collider* c : physics.OverlapSphere(centre, _enemyDetectRadius, _enemyCollidersLayer)) {
    engine::GameObject* parent = c->gameObject().Parent();
    if (!parent) continue;
    auto* d = parent->GetComponent<battle::Defender>();
    if (!d || d->IsDead()) continue;
    if (std::fabs(c->transform().Position().y - ownHeight) >= kSeeHeight) continue;
    _nearbyEnemies.emplace_back(d);  // one entry per collider hit
  }
  auto* record = _enemyUnit.Get();
  if (!_nearbyEnemies.empty()) {
    battle::Defender* target = record ? record->CurrentTarget() : nullptr;
    if ((!_hasCurrentTarget || !target || !HoldsNearby(target)) && !_isClimbingLadder && !_isInsideSiegeTower && !_isGateBreaker) {
      _hasCurrentTarget = false;
      _checkForNewTarget = true;
    }
  }
  if (record) record->RemoveEmptyEnemies();
}

void NewOrcAI::FindClosestTarget() {
  auto* record = _enemyUnit.Get();
  if (!record || record->IsDead()) return;
  std::erase_if(_nearbyEnemies, [](const auto& h) { return !h; });
  _hasCurrentTarget = false;
  record->SetHasCurrentTarget(false);
  StopAllRoutines();
  battle::Defender* best = nullptr;
  float bestDistance = kNoTarget;
  const Vec3 here = transform().Position();
  const battle::Defender* current = record->CurrentTarget();
  for (const auto& h : _nearbyEnemies) {
    battle::Defender* d = h.Get();
    if (!d || d == current || d->IsDead() || !d->AvailableToAttack()) continue;
    const float dist = engine::Distance(here, d->transform().Position());
    if (dist < bestDistance) {
      bestDistance = dist;
      best = d;
    }
  }
  if (best) {
    record->SetCurrentTarget(best);
    _hasCurrentTarget = true;
    record->SetHasCurrentTarget(true);
    world().GetLog().Info("target found");
    GoAttackCurrentTarget();
  } else {
    if (_attackState == AS::kChasing || _attackState == AS::kStriking) _attackState = _attackStateBeforeHit;
    ContinueGoingToTargetPoint();
  }
  _checkForNewTarget = false;
}

void NewOrcAI::GoAttackCurrentTarget() {
  auto* record = _enemyUnit.Get();
  battle::Defender* target = record ? record->CurrentTarget() : nullptr;
  if (!target || record->IsDead() || !AgentEnabled()) {
    ContinueGoingToTargetPoint();
    return;
  }
  target->AddEnemy(record);
  SetDestination(target->transform().Position());
  SetActionState(Animations::BATTLE_WALK_FAST);
  // A chase that follows a swing keeps the route it interrupted.
  if (_attackState != AS::kChasing && _attackState != AS::kStriking) _attackStateBeforeHit = _attackState;
  _attackState = AS::kChasing;
}

void NewOrcAI::Chase() {
  auto* record = _enemyUnit.Get();
  battle::Defender* target = record ? record->CurrentTarget() : nullptr;
  if (!target) {
    _attackState = _attackStateBeforeHit;
    FindClosestTarget();
    return;
  }
  const Vec3 to = target->transform().Position();
  const float d = engine::Distance(transform().Position(), to);
  if (d < kStrikeReach) {
    FaceTowards(to);
    if (AgentEnabled()) _navMeshAgent->ResetPath();
    _attackState = AS::kStriking;
    _hitRoutine = StartRoutine(HitCurrentEnemy(), "HitCurrentEnemy");
  } else if (d > kGiveUpFactor * _enemyDetectRadius) {
    GiveUpTarget();
  } else {
    engine::NavMeshHit hit;
    if (world().System<engine::Navigation>().SamplePosition(to, &hit, kChaseMeshReach, engine::kAllAreas))
      SetDestination(hit.position);
    else
      GiveUpTarget();
  }
}

void NewOrcAI::GiveUpTarget() {
  auto* record = _enemyUnit.Get();
  if (!record) return;
  if (battle::Defender* target = record->CurrentTarget()) {
    target->RemoveEnemy(record);
    DropNearby(target);
  }
  record->SetCurrentTarget(nullptr);
  if (AgentEnabled()) _navMeshAgent->ResetPath();
  ClearTarget();
}

void NewOrcAI::ClearTarget() {
  const auto* record = _enemyUnit.Get();
  if (!record || record->IsDead()) return;
  StopAllRoutines();
  _hasCurrentTarget = false;
  FindClosestTarget();
}

void NewOrcAI::LoseCurrentTarget(battle::Defender* defender) {
  DropNearby(defender);
  if (AgentEnabled()) _navMeshAgent->ResetPath();
  if (auto* record = _enemyUnit.Get()) record->SetCurrentTarget(nullptr);
  _hasCurrentTarget = false;
  FindClosestTarget();
}

void NewOrcAI::ContinueGoingToTargetPoint() {
  auto* record = _enemyUnit.Get();
  const bool alive = record && !record->IsDead();
  if (_walkTargetSet && alive && AgentEnabled()) {
    _attackState = AS::kTowardsPrincess;
    GoFromWallToPrincessMode();
  } else if (!AgentEnabled() && alive) {
    // Last resort: a climber or passenger whose routines were stopped leaves the battle.
    RemoveFromLadderOrSiegeTower();
    record->DyingProcess();
  }
}

// --- Strikes ---

engine::Routine NewOrcAI::HitCurrentEnemy() {
  auto* record = _enemyUnit.Get();
  if (!record) co_return;
  auto& rng = world().Rng();
  const int roll = rng.Range(record->_minDamage, record->_maxDamage);
  engine::Handle<battle::Defender> struck(record->CurrentTarget());
  float d0 = kNoTarget;
  if (struck) {
    FaceTowards(struck->transform().Position());
    d0 = engine::Distance(transform().Position(), struck->transform().Position());
  }
  SetActionState(Animations::ATTACK);
  StartRoutine(PlayAttackSound(d0), "PlayAttackSound");
  co_await engine::Wait(kHitFraction * _attackAnimTime);

  if (struck && record->CurrentTarget() == struck.Get() && d0 < kHitReach) {
    battle::Defender* target = struck.Get();
    const bool last = target->LastHit(roll);
    target->GetDamage(roll);
    // A killing blow may already have made the unit choose anew (the defender's
    // death releases its attackers); only a target that is still the struck one is dropped.
    if (last && record->CurrentTarget() == target) {
      if (_attackState == AS::kChasing || _attackState == AS::kStriking) _attackState = _attackStateBeforeHit;
      DropNearby(target);
      record->SetCurrentTarget(nullptr);
    }
  }
  co_await engine::Wait(kAfterHitFraction * _attackAnimTime);
  SetActionState(Animations::BATTLE_IDLE_SHORT);
  co_await engine::Wait(kAfterSwingIdle);

  battle::Defender* target = record->CurrentTarget();
  if (target && !record->IsDead()) {
    const float d = engine::Distance(transform().Position(), target->transform().Position());
    if (d < kRestrikeReach) {
      _hitRoutine = StartRoutine(HitCurrentEnemy(), "HitCurrentEnemy");
    } else if (d < kGiveUpFactor * _enemyDetectRadius) {
      GoAttackCurrentTarget();
    } else {
      target->RemoveEnemy(record);
      DropNearby(target);
      record->SetCurrentTarget(nullptr);
      ClearTarget();
    }
  } else {
    ClearTarget();
  }
}

// --- Death ---

void NewOrcAI::Die() {
  StopAllRoutines();
  StartRoutine(DeathRoutine(), "DeathRoutine");
}

engine::Routine NewOrcAI::DeathRoutine() {
  if (auto* loot = GetComponent<LootSpawner>()) loot->SpawnLoot();
  StopRandomRoars();
  if (auto* sounds = _sounds.Get()) sounds->DeathSound();
  CancelTimer(kScanTimer);
  if (auto* record = _enemyUnit.Get()) record->ClearNearbyEnemiesText();
  RemoveFromAllLists();
  SetBodyCollider(false);
  _hasCurrentTarget = false;
  _attackState = AS::kNone;
  if (_ladderCarrier) {
    DropLadder();
    if (auto* spawner = _newWaveSpawner.Get()) {
      spawner->RemoveLadderCarrier(&gameObject());
      // The second row takes over the ladder's place.
      if (!_isSecondBlock) spawner->CallSecondRowLadderToWall(_ladderPosNumber);
    }
  }
  if (auto* agent = _navMeshAgent.Get()) {
    if (agent->IsActiveAndEnabled() && agent->HasPath()) agent->ResetPath();
    agent->SetEnabled(false);
  }
  if (_isGateBreaker) RemoveGateBreaker();
  SetActionState(Animations::DEATH);
  co_await engine::Wait(_deathAnimTime);
  Fade(1, 0, _fadeOutTime);
  co_await engine::Wait(_fadeOutTime + kFadeTail);
  world().Destroy(&gameObject());
}

void NewOrcAI::RemoveFromAllLists() {
  auto* record = _enemyUnit.Get();
  if (auto* spawner = _newWaveSpawner.Get()) {
    spawner->RemoveDeadEnemy(&gameObject());
    spawner->RemoveEnemyFromBlock(&gameObject(), _isSecondBlock ? NewWaveSpawner::Block::Second : NewWaveSpawner::Block::First);
  }
  if (record && _hasCurrentTarget)
    if (battle::Defender* target = record->CurrentTarget()) target->RemoveEnemy(record);
  // Every zone lets the dead go, not only the first that lists them.
  if (auto* before = world().Instance<battle::BeforeWallArchersArea>()) before->RemoveMob(record);
  if (auto* inside = world().Instance<battle::InsideCasleEnemiesArea>()) {
    inside->RemoveMobFromWallArea(record);
    inside->RemoveMobInsideCastleArea(record);
  }
}

// --- Fading ---

void NewOrcAI::Fade(float from, float to, double seconds) {
  auto& tweens = world().System<engine::Tweens>();
  tweens.Kill(_fade);
  SetAlpha(from);
  _fade = tweens.Float(this, from, to, seconds, [this](float a) { SetAlpha(a); });
}

void NewOrcAI::SetAlpha(float alpha) {
  alpha_ = alpha;
  _materialBlock.SetFloat(kAlpha, alpha);
  if (auto* renderer = _meshRenderer.Get()) renderer->SetPropertyBlock(_materialBlock);
}

float NewOrcAI::Alpha() const { return alpha_; }

// --- Voice ---

void NewOrcAI::StartRandomRoars() { _smallRoarRoutine = StartRoutine(RandomSmallRoars(), "RandomSmallRoars"); }

void NewOrcAI::StopRandomRoars() { StopRoutine(_smallRoarRoutine); }

engine::Routine NewOrcAI::RandomSmallRoars() {
  auto& rng = world().Rng();
  while (true) {
    if (auto* sounds = _sounds.Get()) sounds->SmallRoarSound();
    co_await engine::Wait(double(rng.Range(kSmallRoarMin, kSmallRoarMax + 1)));
  }
}

engine::Routine NewOrcAI::ShortRoarSound() {
  StopRandomRoars();
  const double s = _battlecryShortAnimTime;
  co_await engine::Wait(s / 6);
  if (auto* sounds = _sounds.Get()) sounds->RoarSound();
  co_await engine::Wait(s - s / 6);
  StartRandomRoars();
}

engine::Routine NewOrcAI::LongRoarSounds() {
  StopRandomRoars();
  const double l = _battlecryLongAnimTime;
  co_await engine::Wait(l / 12);
  if (auto* sounds = _sounds.Get()) sounds->RoarSound();
  co_await engine::Wait(l / 2 - l / 12);
  if (auto* sounds = _sounds.Get()) sounds->RoarSound();
  co_await engine::Wait(l / 2);
  StartRandomRoars();
}

engine::Routine NewOrcAI::PlayAttackSound(float startDistance) {
  co_await engine::Wait(kAttackSoundDelay);
  const auto* record = _enemyUnit.Get();
  auto* sounds = _sounds.Get();
  if (!sounds) co_return;
  if (record && record->CurrentTarget() && startDistance < kHitReach)
    sounds->HitSound();
  else
    sounds->HitAirSound();
}

}  // namespace war
