#include "war/foot_soldiers/new_orc_ai.h"

#include <algorithm>
#include <cmath>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "war/foot_soldiers/goblin_sounds.h"
#include "war/waves/loot_spawner.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

CASTLE_COMPONENT(NewOrcAI);

using engine::Vec3;
using AS = NewOrcAI::AttackStates;

namespace {

constexpr const char* kScanTimer = "FindNearbyEnemies";

// Distances of the fight, in metres.
constexpr float kStrikeReach = 0.8f;      ///< A chase turns into a strike.
constexpr float kHitReach = 1.2f;         ///< A swing that starts nearer lands.
constexpr float kRestrikeReach = 0.7f;    ///< Close enough after a swing to swing again.
constexpr float kGiveUpFactor = 1.25f;    ///< Times the detection radius: the chase is given up.
constexpr float kChaseMeshReach = 2;      ///< Mesh point searched around a chased defender.
constexpr float kSeeHeight = 0.4f;        ///< Defenders above or below this are not seen.
constexpr float kNoTarget = 1000;         ///< Best distance before any candidate.
/// The detection sphere grows by this at a unit's step onto the wall walk or
/// inside, and never beyond its template radius grown once: a unit makes that
/// step once, and a radius that grew on every fight would soon take in the
/// whole castle.
constexpr float kDetectGrowth = 1.8f;
constexpr float kRefollowDistance = 1;    ///< The princess this far from a follower's aim is aimed at anew.

// Timings, in seconds and fractions of the attack clip.
constexpr double kGoFasterDelay = 0.1;
constexpr double kHitFraction = 0.6;
constexpr double kAfterHitFraction = 0.4;
constexpr double kAfterSwingIdle = 1.2;
constexpr double kAttackSoundDelay = 0.5;
constexpr int kSmallRoarMin = 5, kSmallRoarMax = 10;

}  // namespace

// --- Creation ---

void NewOrcAI::OnCreated() {
  _sounds = engine::Handle<GoblinSounds>(GetComponent<GoblinSounds>());
  FindCommonParts();
  _enemiesDetectCollider = engine::Handle<engine::SphereCollider>(GetComponent<engine::SphereCollider>());
  if (const auto* sphere = _enemiesDetectCollider.Get()) _detectRadiusLimit = sphere->radius * kDetectGrowth;
  if (_castleWalkLine1 && _castleWalkLine2)
    _offsetToPrincess = Vec3(0, 0, engine::Distance(_castleWalkLine1->transform().Position(), _castleWalkLine2->transform().Position()));
}

void NewOrcAI::OnFirstFrame() {
  _materialBlock = engine::PropertyBlock();
  _nearbyEnemies.clear();
  UpdateAnimClipTimes();
  Fade(0, 1, _materializeTime);
  StartRandomRoars();
}

void NewOrcAI::UpdateAnimClipTimes() {
  const auto* record = _enemyUnit.Get();
  ReadClipTimes(record && record->GetKind() == battle::EnemyUnit::Kind::ORC);
}

// --- Terrain and movement ---

void NewOrcAI::SetDestination(const Vec3& point) {
  _followsPrincess = false;
  // A called carrier sets its ladder only where the call sent it.
  _placeLadderOnArrival = false;
  FootSoldierBase::SetDestination(point);
}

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
  if (auto* sphere = _enemiesDetectCollider.Get()) sphere->radius = std::min(sphere->radius * kDetectGrowth, _detectRadiusLimit);
}

void NewOrcAI::SetActionState(Animations state) {
  if (state != Animations::BATTLE_WALK_FAST) _animationSet = false;
  FootSoldierBase::SetActionState(state);
  switch (state) {
    case Animations::BATTLE_WALK_FAST:
      _animationSet = true;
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
  WalkOutOfPortal();
}

// --- The march ---

void NewOrcAI::MarchedToWall() {
  if (_ladderCarrier) StartRoutine(GoFaster(), "GoFaster");
}

engine::Routine NewOrcAI::GoFaster() {
  co_await engine::Wait(kGoFasterDelay);
  SetActionState(Animations::BATTLE_WALK_FAST);
}

void NewOrcAI::GoToWallPlaceLadder() {
  // A call during the war cries stands: the march would send the carrier to its first position instead.
  StopMarch();
  RunUnderWall();
  _placeLadderOnArrival = true;
}

// --- Inside the castle ---

void NewOrcAI::GoInsideCastle() {
  const auto* record = _enemyUnit.Get();
  if (record && record->IsDead()) return;
  StopMarch();
  SetBodyCollider(true);
  StartLookingForEnemies();
  WalkThroughGate();
}

void NewOrcAI::NextWalkLineStep() {
  WalkToLine2();
  GrowDetectCollider();
}

void NewOrcAI::StepOntoWall() {
  GrowDetectCollider();
  GoFromWallToPrincessMode();
}

void NewOrcAI::GoFromWallToPrincessMode() {
  RemoveFromLadderOrSiegeTower();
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
  if (_checkForNewTarget && !_nearbyEnemies.empty() && !_hasCurrentTarget && !Busy()) FindClosestTarget();
  if (_attackState == AS::kChasing) Chase();
  SiegeRouteFrame();
  ArrivalStep();
}

void NewOrcAI::ArrivedInAttack() {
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
  // A running scan keeps its period: begun anew at every resumed march, a unit
  // waiting beside a defender it may not engage would scan ten times a second.
  if (IsTimerRunning(kScanTimer)) return;
  StartTimer(kScanTimer, 0.1, _enemyUpdatesTime, [this] { FindNearbyEnemies(); });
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
    if ((!_hasCurrentTarget || !target || !HoldsNearby(target)) && !Busy()) {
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
    EndChase();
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
  StartChase();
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
      EndChase();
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
  StopAgent();
  if (_isGateBreaker) RemoveGateBreaker();
  co_await FallAndFadeOut();
}

void NewOrcAI::RemoveFromAllLists() { FootSoldierBase::RemoveFromAllLists(_hasCurrentTarget); }

// --- Voice ---

void NewOrcAI::StartRandomRoars() {
  // Cries that overlap each give the small roars back at their end: one run of them, not one per cry.
  StopRoutine(_smallRoarRoutine);
  _smallRoarRoutine = StartRoutine(RandomSmallRoars(), "RandomSmallRoars");
}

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
