/*
 * Runs a melee unit's fight and its return to duty. A repeating scan fills _nearbyEnemies and sets
 * the flags; OnFrame then lets FindClosestTarget choose an enemy and GoAttackCurrentTarget run to
 * it. Once within reach, OnFrame starts HitCurrentEnemy, which swings again, chases or searches
 * anew. When nobody is left to fight, the unit goes back to its place or walks on. _battleState
 * holds the phase, and _attackStateBeforeHit keeps the state to go back to after the fight.
 */
#include "defence/soldier/new_soldier_ai.h"

#include <algorithm>
#include <cmath>

#include "battle/enemy_unit.h"
#include "core/partners.h"
#include "defence/soldier/soldier_sounds.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(NewSoldierAI);

using engine::Vec3;
using A = SoldierBase::Animations;

namespace {

// Starting and cancelling find the timer by this name, so both must use the same constant.
constexpr const char* kScanTimer = "FindNearbyEnemies";

// Distances, in metres.
constexpr float kStrikeReach = 0.6f;     ///< A run to the target turns into the hit cycle.
// The limit itself is already out of sight: a soldier at height 3 does not see an enemy at height
// 0, nor one at 2.5, but does see one at 2.7.
constexpr float kSeeHeight = 0.4f;       ///< Enemies above or below this are not seen.
constexpr float kLeftPlaceReach = 0.05f; ///< Farther from its place, a unit walks back after a fight.
constexpr float kRetargetReach = 0.3f;   ///< A target that moved this far from the run's end is followed.

// Timings, in seconds and fractions of the attack clip.
constexpr double kFirstScan = 0.1;
// Together with kAfterHitFraction this makes up the whole clip. Changing one without the other
// makes the swing end before or after its animation.
constexpr double kHitFraction = 0.6;
constexpr double kAfterHitFraction = 0.4;
constexpr double kAfterSwingIdle = 1.2;
constexpr double kSwingSoundDelay = 0.4;
constexpr double kFlinchTime = 1;
constexpr int kPostIdleVariationMin = 10, kPostIdleVariationMax = 29;
// Draws of 50 to 99 give the second attack and 0 to 49 the first, an even chance.
constexpr int kSecondAttackFrom = 50;  ///< Of a draw on 0..99.

constexpr const char* kTakeDamageClip = "Take_Damage";
constexpr const char* kAttack1Clip = "Attack_1";
constexpr const char* kAttack2Clip = "Attack_2";
// The text is the key ClipLength searches by, so altering its spelling here changes which clip is
// asked for.
constexpr const char* kDeath1Clip = "Deth_1";
constexpr const char* kDeath2Clip = "Death_2";

}  // namespace

// --- Creation ---

void NewSoldierAI::OnCreated() {
  _sounds = engine::Handle<SoldierSounds>(GetComponent<SoldierSounds>());
  SoldierBase::OnCreated();
  minIdleTime = _minIdleTime;
  maxIdleTime = _maxIdleTime;
}

void NewSoldierAI::OnFirstFrame() {
  _materialBlock = engine::PropertyBlock();
  // The clip lengths are read before the scan starts, because the hit cycle times its blow by
  // them.
  UpdateAnimClipTimes();
  if (auto* population = NewPopulationController::I(world())) population->AddSoldier(*this);
  StartLookingForEnemies();
}

void NewSoldierAI::UpdateAnimClipTimes() {
  const auto* animator = _animator.Get();
  if (!animator) return;
  _takeDamageAnimTime = animator->ClipLength(kTakeDamageClip);
  _attack1AnimTime = animator->ClipLength(kAttack1Clip);
  _attack2AnimTime = animator->ClipLength(kAttack2Clip);
  _death1AnimTime = animator->ClipLength(kDeath1Clip);
  _death2AnimTime = animator->ClipLength(kDeath2Clip);
}

// --- The frame ---

void NewSoldierAI::OnFrame() {
  // Waits for a scan to ask for a target. While the unit is engaged, _hasCurrentTarget keeps this
  // from stopping its run or swing.
  if (_checkForNewTarget && !_nearbyEnemies.empty() && !_hasCurrentTarget) FindClosestTarget();
  if (_battleState == kRunningToTarget) {
    battle::EnemyUnit* target = LivingTarget();
    if (!target) {
      // The target died or went during the run. The earlier state is put back first, so that a
      // search that finds nobody does not leave the unit running.
      _battleState = _attackStateBeforeHit;
      FindClosestTarget();
    } else if (!_isDead) {
      const Vec3 to = target->transform().Position();
      if (engine::Distance(transform().Position(), to) < kStrikeReach) {
        RotateTowardsTarget();
        // Ends the walk, so the agent does not push the unit on while it swings.
        ResetPath();
        _battleState = kHitting;
        hit_ = StartRoutine(HitCurrentEnemy(), "HitCurrentEnemy");
      } else if (AgentEnabled() && engine::Distance(_navMeshAgent->Destination(), to) > kRetargetReach) {
        // The target walks on: the run follows it rather than ending where it stood.
        SetDestination(to);
      }
    }
  }
  // A run to a target that ends short is not an arrival at the post.
  if (_battleState != kRunningToTarget && _battleState != kHitting && Arrived()) ArrivedAtPlace();
}

void NewSoldierAI::ArrivedAtPlace() {
  switch (_currentOrderState) {
    case OrderState::STAND_GUARD_ON_WALL:
    case OrderState::GUARD_CASTLE_DEFENCE_LINE:
      // Wall and line posts go by the unit's own mode, while the gate guards below ask the world
      // for its current one.
      StandAtPost(_curMode == core::WorldModes::WAR, A::BATTLE_IDLE);
      break;
    case OrderState::GUARD_PLACES:
      // The guards hold the gate in war.
      StandAtPost(core::CurrentWorldMode(world()) == core::WorldModes::WAR, A::START_HOLDING_DOOR);
      break;
    default:
      ArrivedOffPost(_minIdleTime, _maxIdleTime);
      break;
  }
}

void NewSoldierAI::StandAtPost(bool war, Animations warState) {
  _curIdleType = IdleTypes::STAND;
  if (war) {
    SetActionState(warState);
  } else {
    SetActionState(A::IDLE_SHORT);
    // Only in peace is the idle varied; in war the unit holds the given stance.
    StartRandomizeIdle(RandomIdleSeconds(kPostIdleVariationMin, kPostIdleVariationMax));
  }
  if (_myDefendPlace) {
    _myDefendPlace->onPlace = true;
    FaceDirection(_myDefendPlace->dir);
  }
}

// --- Scan and targets ---

void NewSoldierAI::StartLookingForEnemies() {
  // Cancelling first makes a repeated call restart the scan rather than add a second timer.
  CancelTimer(kScanTimer);
  StartTimer(kScanTimer, kFirstScan, _enemyUpdatesTime, [this] { FindNearbyEnemies(); });
}

void NewSoldierAI::StopLookingForEnemies() { CancelTimer(kScanTimer); }

// Rebuilds the list from scratch on every scan. The sphere is centred on the body collider when
// there is one, but heights are compared with the unit's own position.
void NewSoldierAI::FindNearbyEnemies() {
  _nearbyEnemies.clear();
  const auto* body = _bodyCollider.Get();
  const Vec3 centre = body ? body->transform().Position() : transform().Position();
  const float ownHeight = transform().Position().y;
  for (engine::Collider* c : world().System<engine::Physics>().OverlapSphere(centre, _enemyDetectRadius, _enemyCollidersLayer)) {
    // The EnemyUnit is looked for on the parent of the object that carries the collider. An enemy
    // with several colliders in the sphere can be listed more than once; the removals elsewhere
    // use erase_if, which drops every match.
    engine::GameObject* parent = c->gameObject().Parent();
    auto* enemy = parent ? parent->GetComponent<battle::EnemyUnit>() : nullptr;
    if (!enemy) continue;
    // Soldiers on the wall do not see the enemies below it.
    if (std::fabs(c->transform().Position().y - ownHeight) >= kSeeHeight) continue;
    _nearbyEnemies.emplace_back(enemy);
  }
  battle::Defender* record = Record();
  if (!_nearbyEnemies.empty()) {
    battle::EnemyUnit* target = record ? record->CurrentTarget() : nullptr;
    const bool listed = target && std::any_of(_nearbyEnemies.begin(), _nearbyEnemies.end(),
                                              [target](const auto& h) { return h.Get() == target; });
    // A target that is still listed is left alone. One that has dropped out of the list while
    // others are near is given up, and the next frame searches again.
    if (!_hasCurrentTarget || !listed) {
      _hasCurrentTarget = false;
      _checkForNewTarget = true;
    }
  }
  if (record) record->RemoveEmptyEnemies();
}

// Takes the first usable enemy in the order of the scan's list, without comparing distances. If
// there is none, it ends the engagement and sends the unit back to its duty.
void NewSoldierAI::FindClosestTarget() {
  if (_isDead) return;
  battle::Defender* record = Record();
  if (!record) return;
  std::erase_if(_nearbyEnemies, [](const auto& h) { return !h; });
  _hasCurrentTarget = false;
  // Read before StopAll ends the routines, so that a unit whose pause on a walk is cut short here
  // can still be sent on below.
  const bool pausedOnWalk = idlePauseWaiting_;
  StopAll();
  const battle::EnemyUnit* current = record->CurrentTarget();
  for (const auto& h : _nearbyEnemies) {
    battle::EnemyUnit* e = h.Get();
    // The record's present target is passed over too, so a search moves on to a different enemy.
    if (!e || e->IsDead() || !e->AvailableToAttack() || e == current) continue;
    // The record must hold the enemy before GoAttackCurrentTarget runs, since that method reads
    // its target from there.
    record->SetCurrentTarget(e);
    _hasCurrentTarget = true;
    GoAttackCurrentTarget();
    _checkForNewTarget = false;
    return;
  }
  if (_battleState == kRunningToTarget || _battleState == kHitting) _battleState = _attackStateBeforeHit;
  // A killing blow, or a target that fell to another, has already put the
  // battle state back: the engagement itself tells that there was a fight.
  const bool fought = engagedSinceWalk_;
  engagedSinceWalk_ = false;
  if (_myDefendPlace && engine::Distance(transform().Position(), _myDefendPlace->position) > kLeftPlaceReach) {
    ReturnToPosition();
  } else if ((fought || pausedOnWalk) &&
             (_currentOrderState == OrderState::PATROL_CITY || _currentOrderState == OrderState::REST)) {
    // Units without a place walk on after a fight instead of standing for good.
    ReturnToPosition();
  }
  // Nobody was found, so the search rests until a scan sees an enemy and sets the flag again.
  _checkForNewTarget = false;
}

void NewSoldierAI::GoAttackCurrentTarget() {
  if (_isDead) return;
  battle::Defender* record = Record();
  battle::EnemyUnit* target = record ? record->CurrentTarget() : nullptr;
  if (!target) {
    ReturnToPosition();
    return;
  }
  // Tells the enemy who is attacking it; Die takes this unit off the target again.
  target->AddEnemy(record);
  engagedSinceWalk_ = true;
  SetDestination(target->transform().Position());
  SetActionState(A::RUN);
  // Saved only when coming from outside a fight. A chase begun in the middle of a hit cycle would
  // otherwise save kHitting, and the unit would return to that instead of its state before the
  // fight.
  if (_battleState != kRunningToTarget && _battleState != kHitting) _attackStateBeforeHit = _battleState;
  _battleState = kRunningToTarget;
}

void NewSoldierAI::RotateTowardsTarget() {
  const battle::Defender* record = Record();
  const battle::EnemyUnit* target = record ? record->CurrentTarget() : nullptr;
  if (!target) return;
  const Vec3 d = target->transform().Position() - transform().Position();
  // Normalizing a vector of almost no length gives no usable direction, so a unit standing on its
  // target keeps its facing.
  if (glm::length(d) < 1e-5f) return;
  const Vec3 n = glm::normalize(d);
  // Straight up or down has no heading to turn to.
  if (std::fabs(n.y) > 0.9999f) return;
  transform().SetRotation(engine::LookRotation(n));
}

void NewSoldierAI::LoseCurrentTarget(battle::EnemyUnit* enemyUnit) {
  // Taken off the list before the search below, so that the enemy just lost cannot be chosen
  // again.
  std::erase_if(_nearbyEnemies, [enemyUnit](const auto& h) { return h.Get() == enemyUnit; });
  ResetPath();
  if (battle::Defender* record = Record()) record->RemoveEnemy(enemyUnit);
  FindClosestTarget();
}

// --- The hit cycle ---

battle::EnemyUnit* NewSoldierAI::LivingTarget() {
  battle::Defender* record = Record();
  battle::EnemyUnit* target = record ? record->CurrentTarget() : nullptr;
  // More than a reader: a dead target is also removed from the list and the record, so callers
  // that get null need not clean up after it.
  if (target && target->IsDead()) {
    std::erase_if(_nearbyEnemies, [target](const auto& h) { return h.Get() == target; });
    record->SetCurrentTarget(nullptr);
    return nullptr;
  }
  return target;
}

// One swing: blow, recovery, rest, then the next decision. With a clip of 1.5 s the blow lands at
// 0.9 s, the clip ends at 1.5 s and the decision falls at 2.7 s.
engine::Routine NewSoldierAI::HitCurrentEnemy() {
  battle::Defender* record = Record();
  if (!record) co_return;
  StartRoutine(PlayAttackSound(), "PlayAttackSound");
  // Taken once per swing, so that LastHit and GetDamage below work with the same number.
  const float damage = record->GetDamage();
  const bool second = world().Rng().Range(0, 100) >= kSecondAttackFrom;
  const double clip = second ? _attack2AnimTime : _attack1AnimTime;
  SetActionState(second ? A::ATTACK_2 : A::ATTACK_1);
  co_await engine::Wait(kHitFraction * clip);

  // The target is read after the wait, as it may have died or changed during the swing; with none,
  // the swing plays out without a blow.
  if (battle::EnemyUnit* target = LivingTarget()) {
    // Asked before the damage is dealt, while the enemy still has the health it had before the
    // blow.
    const bool last = target->LastHit(damage);
    target->GetDamage(damage);
    if (last) {
      if (_battleState == kRunningToTarget || _battleState == kHitting) _battleState = _attackStateBeforeHit;
      std::erase_if(_nearbyEnemies, [target](const auto& h) { return h.Get() == target; });
      // _hasCurrentTarget stays set, so the swing can finish. The end of the cycle clears it, or a
      // scan that finds other enemies does so earlier.
      record->SetCurrentTarget(nullptr);
    }
  }
  co_await engine::Wait(kAfterHitFraction * clip);
  SetActionState(A::BATTLE_IDLE);
  co_await engine::Wait(kAfterSwingIdle);

  if (battle::EnemyUnit* target = LivingTarget()) {
    // At exactly 0.6 m the unit strikes again; beyond that it runs after the enemy, and OnFrame
    // starts the next swing on contact.
    if (engine::Distance(transform().Position(), target->transform().Position()) > kStrikeReach) {
      GoAttackCurrentTarget();
    } else {
      RotateTowardsTarget();
      // Starts a new routine instead of looping, so each swing draws its own damage and clip, and
      // hit_ refers to the latest one.
      hit_ = StartRoutine(HitCurrentEnemy(), "HitCurrentEnemy");
    }
  } else {
    _hasCurrentTarget = false;
    FindClosestTarget();
  }
}

engine::Routine NewSoldierAI::PlayAttackSound() {
  // A fixed time, not a share of the clip, so the sound comes 0.4 s into either attack. Running as
  // its own routine, it does not delay the blow.
  co_await engine::Wait(kSwingSoundDelay);
  if (auto* sounds = _sounds.Get()) sounds->HitMeleeSound();
}

engine::Routine NewSoldierAI::TakeDamageVisual() {
  if (_isDead) co_return;
  const Animations before = _curAnimation;
  SetActionState(A::TAKE_DAMAGE);
  co_await engine::Wait(kFlinchTime);
  SetActionState(before);
}

// Started without being awaited, so a hit cycle under way keeps its own timing.
void NewSoldierAI::DefenderFlinch() { StartRoutine(TakeDamageVisual(), "TakeDamageVisual"); }

// --- Death ---

void NewSoldierAI::Die() {
  if (_isDead) return;
  _isDead = true;
  // Stops the fight before the death routine is started at the end; called later, it would stop
  // that one as well.
  StopAll();
  CancelTimer(kScanTimer);
  // A heroNumber of -1 marks an ordinary soldier. Number 0 also clears the captain's alive flag,
  // and every hero reports his fall.
  if (heroNumber != -1) {
    if (auto* heroes = heroes_.Get(world())) {
      if (heroNumber == 0) heroes->SetCaptainAlive(false);
      heroes->HeroDie(heroNumber);
    }
  }
  if (auto* sounds = _sounds.Get()) sounds->DeathSound();
  if (auto* population = NewPopulationController::I(world())) population->RemoveSoldier(*this);
  if (battle::Defender* record = Record()) {
    // Clears the fight from both sides: first the record's own enemies, then this unit's entry
    // with the enemy it was attacking.
    record->ClearCurrentEnemiesAfterDeath();
    if (battle::EnemyUnit* target = record->CurrentTarget()) target->RemoveEnemy(record);
  }
  StartRoutine(DeathProcess(_bodyCollider.Get()), "DeathProcess");
}

}  // namespace defence
