/*
 * Drives an enemy soldier through its orders with timed routines and a navigation agent: out of
 * the portal to a formation place, idling there, screaming at war start, then marching to the wall
 * or on into the castle. _currentOrderState holds the order and, within ATTACK, _attackState holds
 * the step. A leg usually sets a destination and then calls SetActionState for the animation,
 * speed and idle flag; ArrivalStep later finds the agent at rest and takes the next step. Arrived
 * stays false while the idle flag is set. InitValues and FindCommonParts have to run before the
 * walk out, which uses their points and agent.
 */
#include "war/foot_soldiers/foot_soldier_base.h"

#include <algorithm>

#include "battle/battle_zones.h"
#include "battle/defender.h"
#include "battle/ground.h"
#include "engine/world.h"
#include "war/waves/markers.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

using engine::Vec3;
using AS = FootSoldierBase::AttackStates;
using A = FootSoldierBase::Animations;

namespace {

constexpr const char* kAlpha = "_Alpha";

// Timings, in seconds.
constexpr double kWarStartIdle = 3;
constexpr float kWarStartJitter = 0.6f;
// Equals kWarStartIdle plus kAfterScreamIdle (3 + 5), so the two idles and the screams together
// fill the screamTime given to WarStart. Change the three together.
constexpr double kScreamShortening = 8;
constexpr double kAfterScreamIdle = 5;
constexpr float kMarchJitter = 0.5f;
constexpr float kFirstIdleMin = 8, kFirstIdleMax = 20;
// Extra wait after a fade, so the tween can reach its end value before the object is destroyed.
constexpr double kFadeTail = 0.1;

struct ClipNames {
  const char* shortCry;
  const char* longCry;
  const char* attack;
  const char* death;
};
constexpr ClipNames kOrcClips{"Orcs_BattleCry", "Orcs_BattleCry_2", "OrcsAttack_1", "Orcs_Death"};
constexpr ClipNames kGoblinClips{"Goblin_BattleCry", "Goblin_BattleCry_2", "GoblinAttack_1", "Goblin_Death"};

// Maps a state to its animator trigger. BATTLE_IDLE and BATTLE_IDLE_SHORT share one trigger, so
// they look the same on screen. A new Animations value needs a case here, or its state changes
// without any animation.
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
  // Reached only by a value outside the cases above; SetActionState then fires no trigger.
  return nullptr;
}

// States in which the unit stands still. ATTACK counts as well: a unit that is striking must not
// be taken for one that has just arrived.
bool IsIdleState(A a) {
  return a == A::BATTLE_IDLE || a == A::BATTLECRY_SHORT || a == A::BATTLECRY_LONG || a == A::BATTLE_IDLE_SHORT ||
         a == A::BATTLE_IDLE_LONG || a == A::ATTACK;
}

}  // namespace

// --- Creation ---

void FootSoldierBase::FindCommonParts() {
  _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
  _navMeshAgent = engine::Handle<engine::NavAgent>(GetComponent<engine::NavAgent>());
  _enemyUnit = engine::Handle<battle::EnemyUnit>(GetComponent<battle::EnemyUnit>());
  auto& w = world();
  if (auto* line = w.FindObjectOfType<CastleWalkLine1>())
    _castleWalkLine1 = engine::Handle<engine::BoxCollider>(line->gameObject().GetComponent<engine::BoxCollider>());
  if (auto* line = w.FindObjectOfType<CastleWalkLine2>())
    _castleWalkLine2 = engine::Handle<engine::BoxCollider>(line->gameObject().GetComponent<engine::BoxCollider>());
  // Both directions are scaled to length 1, so that a speed multiplied by them stays in metres a
  // second. The climb becomes about (0, 0.97, 0.26): steeply up and slightly forward.
  _climbDir = glm::normalize(Vec3(0, 1.5f, 0.4f));
  _walkInsideTowerDir = glm::normalize(Vec3(0, 0.6f, 1));
}

void FootSoldierBase::ReadClipTimes(bool orcClips) {
  const auto* animator = _animator.Get();
  // Without an animator the lengths keep their initial 0. The cry and death routines use them as
  // waits, so they would then not pause for a clip.
  if (!animator) return;
  const ClipNames& names = orcClips ? kOrcClips : kGoblinClips;
  _battlecryShortAnimTime = animator->ClipLength(names.shortCry);
  _battlecryLongAnimTime = animator->ClipLength(names.longCry);
  _attackAnimTime = animator->ClipLength(names.attack);
  _deathAnimTime = animator->ClipLength(names.death);
}

void FootSoldierBase::InitValues(const Vec3& spawnPoint, const Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                                 const Vec3& underWallPlace, const Vec3& firstWavePlace, NewWaveSpawner* newWaveSpawner) {
  _spawnPoint = spawnPoint;
  _enterWorldPoint = enterWorldPoint;
  // May be null: the walk out, the arrival and the march each check it before use.
  _gatherPlace = std::move(gatherPlace);
  _underWallPos = underWallPlace;
  _firstWavePos = firstWavePlace;
  _newWaveSpawner = engine::Handle<NewWaveSpawner>(newWaveSpawner);
}

// --- Terrain and movement ---

Vec3 FootSoldierBase::FindPointOnTerrain(const Vec3& pos) const {
  // The ray starts above the point so that ground higher than the point is found too. With the
  // defaults it starts 5 m above and is 10 m long, so it reaches 5 m below the point.
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

bool FootSoldierBase::AgentEnabled() const {
  const auto* agent = _navMeshAgent.Get();
  return agent && agent->IsActiveAndEnabled();
}

void FootSoldierBase::SetDestination(const Vec3& point) {
  // With the agent missing or switched off the order is dropped, not kept for later.
  if (AgentEnabled()) _navMeshAgent->SetDestination(point);
}

void FootSoldierBase::FaceForward() { transform().SetRotation(engine::LookRotation(engine::kForward)); }

bool FootSoldierBase::Arrived() const {
  // The idle flag is tested first: a standing unit has no distance left and no velocity, and would
  // otherwise arrive again at every check.
  if (!AgentEnabled() || _isOnIdle) return false;
  const auto* agent = _navMeshAgent.Get();
  // While a path is still being computed, the remaining distance does not yet describe the new
  // destination.
  if (agent->PathPending()) return false;
  if (agent->RemainingDistance() > agent->StoppingDistance()) return false;
  // Within stopping distance the unit may still be gliding; it has arrived once the path is gone
  // or the velocity is exactly zero.
  return !agent->HasPath() || agent->Velocity() == Vec3(0);
}

void FootSoldierBase::StopAgent() {
  if (auto* agent = _navMeshAgent.Get()) {
    // The path is cleared while the agent is still active, before the next line switches it off.
    if (agent->IsActiveAndEnabled() && agent->HasPath()) agent->ResetPath();
    agent->SetEnabled(false);
  }
}

void FootSoldierBase::SetBodyCollider(bool on) {
  if (auto* body = _bodyCollider.Get()) body->SetEnabled(on);
}

void FootSoldierBase::SetActionState(Animations state) {
  if (auto* animator = _animator.Get())
    if (const char* trigger = TriggerOf(state)) animator->SetTrigger(trigger);
  // Set even when there is no animator or trigger, since Arrived depends on it. A leg that starts
  // from an idle needs a walking state here before its arrival can be noticed.
  _isOnIdle = IsIdleState(state);
  auto* agent = _navMeshAgent.Get();
  // Multiplies the current speed instead of setting it, so each change has to be undone by its
  // exact inverse. The two flags record which divisor is in force. With base speed 2 and divisors
  // 4 and 2: battle walk gives 0.5, fast walk gives 0.5 * 4 / 2 = 1, and plain walk gives 1 * 2 =
  // 2 again.
  auto scale = [agent](float k) {
    if (agent) agent->SetSpeed(agent->Speed() * k);
  };
  // Two exclusive modifiers of the template's base speed.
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
      // The flag test keeps a repeated order, or a switch between the two battle walks, from
      // dividing the speed twice.
      if (!_isBattleWalkSpeed) {
        _isBattleWalkSpeed = true;
        // The fast divisor is taken out first, so the two never add up.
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
    // Idles, cries, attacks and the rest leave speed and flags alone; the next walking state
    // continues from them.
    default:
      break;
  }
}

Vec3 FootSoldierBase::RandomPointOnWalkLine(const engine::BoxCollider* box) {
  const engine::Bounds b = box->WorldBounds();
  auto& rng = world().Rng();
  // Height comes from the box's own position, not its bounds; the callers then drop the point onto
  // the terrain.
  return Vec3(rng.Range(b.min.x, b.max.x), box->transform().Position().y, rng.Range(b.min.z, b.max.z));
}

// --- Walk out and wait ---

void FootSoldierBase::WalkOutOfPortal() {
  _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  // Marks the place as taken at the start of the walk, well before the unit stands on it; onSpot
  // follows on arrival.
  if (_gatherPlace) _gatherPlace->empty = false;
  // The first leg ends halfway between the spawn and enter points. _midway tells ArrivalStep that
  // the second leg is still to come.
  SetDestination(FindPointOnTerrain((_spawnPoint + _enterWorldPoint) * 0.5f));
  SetActionState(A::WALK);
  _midway = true;
}

void FootSoldierBase::ArrivalStep() {
  if (!Arrived()) return;
  switch (_currentOrderState) {
    case OrderState::WALK_OUT_OF_PORTAL:
      if (_midway) {
        // A unit without a formation place is sent to where it already stands, so it still goes on
        // to the waiting order.
        SetDestination(FindPointOnTerrain(_gatherPlace ? _gatherPlace->position : transform().Position()));
        _midway = false;
      } else {
        _currentOrderState = OrderState::STAND_WAIT_GATHER_WAVE;
        if (_gatherPlace) _gatherPlace->onSpot = true;
        FaceForward();
        _waitIdleRoutine = StartRoutine(WaitIdle(), "WaitIdle");
      }
      return;
    // Arrivals mean nothing while the unit waits or prepares; routines move it on from here.
    case OrderState::STAND_WAIT_GATHER_WAVE:
    case OrderState::PREPARE_ATTACK:
      return;
    case OrderState::ATTACK:
      ArrivedInAttack();
      return;
  }
}

engine::Routine FootSoldierBase::WaitIdle() {
  auto& rng = world().Rng();
  if (_waitIdleFirstTime) {
    // The opening roll: below 40 the unit just idles, 40 to 69 gives the short cry, 70 and up the
    // long one.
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
  // Never ends by itself; SetWarMode and CallSeconBlockToWall end it by stopping all routines.
  while (true) {
    co_await engine::Wait(rng.Range(kFirstIdleMin, kFirstIdleMax));
    const bool shortCry = rng.Range(0, 100) < 50;
    SetActionState(shortCry ? A::BATTLECRY_SHORT : A::BATTLECRY_LONG);
    co_await engine::Wait(shortCry ? _battlecryShortAnimTime : _battlecryLongAnimTime);
    SetActionState(A::BATTLE_IDLE);
  }
}

// --- War start and the march ---

void FootSoldierBase::SetWarMode(int screamTime) {
  // Has to come before StartRoutine below, or it would stop the new routine as well. It ends
  // WaitIdle, whose cries would otherwise mix with the war start.
  StopAllRoutines();
  _currentOrderState = OrderState::PREPARE_ATTACK;
  _marchRoutine = StartRoutine(WarStart(screamTime), "WarStart");
}

engine::Routine FootSoldierBase::WarStart(int screamTime) {
  auto& rng = world().Rng();
  SetActionState(A::BATTLE_IDLE_SHORT);
  co_await engine::Wait(kWarStartIdle);
  co_await engine::Wait(rng.Range(0.0f, kWarStartJitter));
  _screamRoutine = StartRoutine(Scream(), "Scream");
  // For a screamTime of 20 the screams last 12 s and the march is ordered after 3 + 12 + 5 = 20 s,
  // plus up to 0.6 s of jitter. Below 8 the wait is held at 0, so the two idles still take their
  // full 8 s.
  co_await engine::Wait(std::max(0.0, double(screamTime) - kScreamShortening));
  // Scream loops without end, so it must be stopped before the idle state is set, or its next cry
  // would override it.
  StopRoutine(_screamRoutine);
  SetActionState(A::BATTLE_IDLE_SHORT);
  co_await engine::Wait(kAfterScreamIdle);
  // Replaces the handle of WarStart, which ends here, so that StopMarch cancels whichever stage is
  // under way.
  _marchRoutine = StartRoutine(GoToWall(), "GoToWall");
}

engine::Routine FootSoldierBase::Scream() {
  auto& rng = world().Rng();
  while (true) {
    const bool shortCry = rng.Range(0, 100) < 50;
    SetActionState(shortCry ? A::BATTLECRY_SHORT : A::BATTLECRY_LONG);
    co_await engine::Wait(shortCry ? _battlecryShortAnimTime : _battlecryLongAnimTime);
  }
}

engine::Routine FootSoldierBase::GoToWall() {
  auto& rng = world().Rng();
  // A random delay of up to half a second keeps the ranks from stepping off in unison.
  co_await engine::Wait(rng.Range(0.0f, kMarchJitter));
  if (_gatherPlace) _gatherPlace->onSpot = false;
  // A second-block unit waits at its first position until its block is called;
  // once the first block is gone (wiped out before the march) it goes on at once.
  const auto* spawner = _newWaveSpawner.Get();
  _currentOrderState = OrderState::ATTACK;
  // A second-block unit without a spawner also stops at the first position, because it cannot
  // learn that the first block is gone.
  if (_isSecondBlock && !(spawner && spawner->FirstBlockIsGone())) {
    SetDestination(FindPointOnTerrain(_firstWavePos));
    _attackState = AS::kToFirstPosition;
  } else {
    SetDestination(FindPointOnTerrain(_underWallPos));
    _attackState = AS::kToWall;
    MarchedToWall();
  }
  // Comes after the destination and also clears the idle flag left by the war start; without that
  // the arrival would go unnoticed.
  SetActionState(rng.Range(0, 100) >= 50 ? A::BATTLE_WALK_2 : A::BATTLE_WALK_1);
}

void FootSoldierBase::StopMarch() {
  // Otherwise the march, when its wait ends, would send the unit back under the
  // wall with its job forgotten, out of every list the dispatcher takes from.
  StopRoutine(_marchRoutine);
  // The screams run as a routine of their own, so stopping WarStart alone would leave the unit
  // crying on its way to the new job.
  StopRoutine(_screamRoutine);
}

void FootSoldierBase::CallSeconBlockToWall() {
  // A new order: whatever the unit was doing (its war-start cries too) ends.
  StopAllRoutines();
  // Kept in the same handle as the first block's march, so StopMarch cancels this one too.
  _marchRoutine = StartRoutine(GoToWallSecondBlock(), "GoToWallSecondBlock");
}

engine::Routine FootSoldierBase::GoToWallSecondBlock() {
  auto& rng = world().Rng();
  co_await engine::Wait(rng.Range(0.0f, kMarchJitter));
  if (_gatherPlace) _gatherPlace->onSpot = false;
  const auto* spawner = _newWaveSpawner.Get();
  // A ladder carrier walks straight ahead, keeping its x, to the row near the wall that the
  // spawner gives. Other units, or a carrier without a spawner, go to their own place under the
  // wall.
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

void FootSoldierBase::RunUnderWall() {
  SetDestination(FindPointOnTerrain(_underWallPos));
  _currentOrderState = OrderState::ATTACK;
  _attackState = AS::kToWall;
  SetActionState(A::BATTLE_WALK_FAST);
}

// --- Inside the castle ---

void FootSoldierBase::WalkThroughGate() {
  // Without the walk line the old destination stays, but the step and the walk still change.
  if (const auto* line = _castleWalkLine1.Get()) {
    _walkTargetPoint = FindPointOnTerrain(RandomPointOnWalkLine(line));
    SetDestination(_walkTargetPoint);
  }
  SetActionState(A::BATTLE_WALK_FAST);
  _currentOrderState = OrderState::ATTACK;
  _attackState = AS::kThroughGate;
  _walkTargetSet = true;
}

void FootSoldierBase::WalkToLine2() {
  if (const auto* line = _castleWalkLine2.Get()) {
    const Vec3 g = FindPointOnTerrain(RandomPointOnWalkLine(line));
    // The unit keeps its lane.
    _walkTargetPoint = Vec3(transform().Position().x, g.y, g.z);
    SetDestination(_walkTargetPoint);
  }
  _attackState = AS::kToWalkLine2;
}

// --- Targets ---

bool FootSoldierBase::HoldsNearby(const battle::Defender* d) const {
  // Compares the objects the handles resolve to, so a null argument matches any handle that
  // resolves to null.
  return std::any_of(_nearbyEnemies.begin(), _nearbyEnemies.end(), [d](const auto& h) { return h.Get() == d; });
}

void FootSoldierBase::DropNearby(const battle::Defender* d) {
  std::erase_if(_nearbyEnemies, [d](const auto& h) { return h.Get() == d; });
}

// Saves the route once per chase. From kToWall (1) the saved value is 1 and the state becomes 100;
// a swing (101) followed by another chase leaves the 1 untouched, and EndChase restores it. Saving
// 100 or 101 would leave the unit with no route to return to.
void FootSoldierBase::StartChase() {
  // A chase that follows a swing keeps the route it interrupted.
  if (_attackState != AS::kChasing && _attackState != AS::kStriking) _attackStateBeforeHit = _attackState;
  _attackState = AS::kChasing;
}

void FootSoldierBase::EndChase() {
  // In any other state this does nothing, so a new order given in the meantime is not overwritten
  // by the old route.
  if (_attackState == AS::kChasing || _attackState == AS::kStriking) _attackState = _attackStateBeforeHit;
}

// --- Death ---

void FootSoldierBase::RemoveFromAllLists(bool releaseTarget) {
  auto* record = _enemyUnit.Get();
  if (auto* spawner = _newWaveSpawner.Get()) {
    spawner->RemoveDeadEnemy(&gameObject());
    // The block is chosen by the unit's own flag, which therefore has to match the list the
    // spawner keeps it in.
    spawner->RemoveEnemyFromBlock(&gameObject(), _isSecondBlock ? NewWaveSpawner::Block::Second : NewWaveSpawner::Block::First);
  }
  if (record && releaseTarget)
    if (battle::Defender* target = record->CurrentTarget()) target->RemoveEnemy(record);
  // Every zone lets the dead go, not only the first that lists them.
  if (auto* before = world().Instance<battle::BeforeWallArchersArea>()) before->RemoveMob(record);
  if (auto* inside = world().Instance<battle::InsideCasleEnemiesArea>()) {
    inside->RemoveMobFromWallArea(record);
    inside->RemoveMobInsideCastleArea(record);
  }
}

engine::Routine FootSoldierBase::FallAndFadeOut() {
  SetActionState(A::DEATH);
  // Waits for the whole death clip, so the body has fallen before it starts to fade.
  co_await engine::Wait(_deathAnimTime);
  Fade(1, 0, _fadeOutTime);
  co_await engine::Wait(_fadeOutTime + kFadeTail);
  // Comes last, since the object and the fade's target go with it. With the default fade this is
  // 2.1 s after the death clip.
  world().Destroy(&gameObject());
}

// --- Fading ---

void FootSoldierBase::Fade(float from, float to, double seconds) {
  auto& tweens = world().System<engine::Tweens>();
  // Ends a fade still running, such as a fade-in cut short by death; two tweens would otherwise
  // both write the alpha.
  tweens.Kill(_fade);
  // Applies the start value at once, without waiting for the tween's first step.
  SetAlpha(from);
  _fade = tweens.Float(this, from, to, seconds, [this](float a) { SetAlpha(a); });
}

void FootSoldierBase::SetAlpha(float alpha) {
  // Stored even when there is no renderer, so Alpha() reports the last value asked for.
  alpha_ = alpha;
  _materialBlock.SetFloat(kAlpha, alpha);
  if (auto* renderer = _meshRenderer.Get()) renderer->SetPropertyBlock(_materialBlock);
}

}  // namespace war
