/*
 * Drives a wheeled tower through a chain of orders: an order method sets a state and a
 * destination, and OnFrame picks the next step once the agent has arrived. InitValues has to come
 * before the drive orders, because it supplies the points they read. Arrival under the wall starts
 * ConnectToWall, which lowers the bridge, switches the agent off and starts the timer that asks
 * the spawner for climbers. Fatal damage and the clean-up both end in Break, whose broken_ flag
 * also holds back later frames and wall orders.
 */
#include "war/siege/new_siege_tower_ai.h"

#include <algorithm>
#include <string>

#include "battle/ground.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/partners.h"
#include "war/siege/orc_laddar_ai.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

CASTLE_COMPONENT(SiegeTowerSounds);
CASTLE_METHODS(SiegeTowerSounds);
CASTLE_COMPONENT(NewSiegeTowerAI);

using engine::Vec3;

namespace {
// StartTimer and CancelTimer find the same timer by this name, so both must keep using the
// constant.
constexpr const char* kCallTimer = "CallToTower";
constexpr const char* kOpenClip = "SiegeT_FallingCover";
constexpr const char* kDestroyedKey = "SiegeTowerDestroyedNum";
}  // namespace

// --- Sounds ---

void SiegeTowerSounds::Methods(engine::MethodList<SiegeTowerSounds>& m) {
  m("StartMoving", &SiegeTowerSounds::StartMoving)("StopMoving", &SiegeTowerSounds::StopMoving)(
      "ConnectToWallSound", &SiegeTowerSounds::ConnectToWallSound)("DropBridgeSound", &SiegeTowerSounds::DropBridgeSound)(
      "DestroySound", &SiegeTowerSounds::DestroySound);
}

// Sources are taken by child index, so the order of children under the sounds object matters.
// Without that object the handles stay empty and the single-source cues do nothing.
void SiegeTowerSounds::OnCreated() {
  engine::GameObject* parent = gameObject().Child(kSoundsChild);
  _soundsParent = engine::Handle<engine::GameObject>(parent);
  if (!parent) return;
  _moveSound = engine::SourceOnChild(*parent, 0);
  _connectToWallSound = engine::SourceOnChild(*parent, 1);
  _dropBridgeSound = engine::SourceOnChild(*parent, 2);
  if (engine::GameObject* group = parent->Child(3)) _destroySounds = engine::SourcesOnChildren(*group);
}

void SiegeTowerSounds::StartMoving() {
  if (auto* s = _moveSound.Get()) s->Play();
}
void SiegeTowerSounds::StopMoving() {
  if (auto* s = _moveSound.Get()) s->Stop();
}
void SiegeTowerSounds::ConnectToWallSound() {
  if (auto* s = _connectToWallSound.Get()) s->Play();
}
void SiegeTowerSounds::DropBridgeSound() {
  if (auto* s = _dropBridgeSound.Get()) s->Play();
}
void SiegeTowerSounds::DestroySound() { engine::PlayRandom(_destroySounds, world().Rng()); }

// --- The tower ---

void NewSiegeTowerAI::OnCreated() {
  _sounds = engine::Handle<SiegeTowerSounds>(GetComponent<SiegeTowerSounds>());
  _navMeshAgent = engine::Handle<engine::NavAgent>(GetComponent<engine::NavAgent>());
  if (engine::GameObject* body = gameObject().Child(0))
    _animator = engine::Handle<engine::Animator>(body->GetComponent<engine::Animator>());
  enemiesInsideSiegeTower.clear();
  enemiesGoingToSiegeTower.clear();
}

void NewSiegeTowerAI::OnFirstFrame() {
  // Health is 0 until this runs, and GetDamage ignores blows at zero health, so a hit before the
  // first frame has no effect.
  _curHP = _maxHP;
  _materialBlock = engine::PropertyBlock();
  // Without an animator this stays 0, and ConnectToWall then lowers the bridge with no wait.
  if (auto* a = _animator.Get()) _openAnimTime = a->ClipLength(kOpenClip);
  auto& tweens = world().System<engine::Tweens>();
  // alpha_ starts at 1, so the body is made transparent here rather than left to the first step of
  // the tween.
  SetAlpha(0);
  _fade = tweens.Float(this, 0, 1, _materializeTime, [this](float a) { SetAlpha(a); });
}

void NewSiegeTowerAI::SetAlpha(float a) {
  alpha_ = a;
  _materialBlock.SetFloat("_Alpha", a);
  if (auto* r = _meshRenderer.Get()) r->SetPropertyBlock(_materialBlock);
}

void NewSiegeTowerAI::InitValues(const Vec3& spawnPoint, const Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                                 const Vec3& underWallPlace, const Vec3& transferPoint, const Vec3& firstPos,
                                 NewWaveSpawner* newWaveSpawner) {
  _spawnPoint = spawnPoint;
  _enterWorldPoint = enterWorldPoint;
  _gatherPlace = std::move(gatherPlace);
  // Straight ahead of its gather place.
  _underWallPoint = underWallPlace;
  // Reads the member because the parameter has been moved from. Only x changes: an under-wall
  // place of (10, 0, 40) with a gather place at x 4 gives (4, 0, 40). Without a gather place the
  // given x stays.
  if (_gatherPlace) _underWallPoint.x = _gatherPlace->position.x;
  _transferPoint = transferPoint;
  _firstPosition = firstPos;
  _newWaveSpawner = engine::Handle<NewWaveSpawner>(newWaveSpawner);
}

// The ray starts above the point so that ground higher than the point is still found. With the
// default height 5 and length 10, a point at y 2 is probed from y 7 down to y -3.
Vec3 NewSiegeTowerAI::FindPointOnTerrain(const Vec3& pos) const {
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

// A missing or disabled agent drops the order. ConnectToWall disables the agent, so a tower with
// its bridge down cannot be sent elsewhere.
void NewSiegeTowerAI::SetDestination(const Vec3& p) {
  if (auto* agent = _navMeshAgent.Get(); agent && agent->IsActiveAndEnabled()) agent->SetDestination(p);
}

void NewSiegeTowerAI::FaceForward() { transform().SetRotation(engine::LookRotation(engine::kForward)); }

void NewSiegeTowerAI::RestoreAnimSpeed() {
  // Only a speed that was saved is given back: a tower never stopped keeps its own.
  if (!speedSaved_) return;
  if (auto* a = _animator.Get()) a->SetSpeed(_prevAnimSpeed);
  // Cleared so that a later order does not put an old speed back over a newer one.
  speedSaved_ = false;
}

// The enum value indexes the trigger table, so the two must keep the same order; the range check
// stops a cast value such as 3 from reading past the end.
void NewSiegeTowerAI::SetActionState(ActionState state) {
  static constexpr const char* kTriggers[] = {"IsBattleIdleShort", "IsWalk", "IsOpen"};
  if (state < ActionState::IDLE || state > ActionState::OPEN) return;
  // OPEN counts as idle too, which makes Arrived return false while the bridge is lowered.
  _isOnIdle = state != ActionState::WALK;
  if (auto* a = _animator.Get()) a->SetTrigger(kTriggers[static_cast<int>(state)]);
}

// Speed 0 holds the current pose, and the old speed is kept for RestoreAnimSpeed. Call it once per
// stop, since a repeat would save 0 as the speed to restore. The idle flag is left to the caller.
void NewSiegeTowerAI::SetWaitIdle() {
  if (auto* sounds = _sounds.Get())
    if (auto* s = sounds->_moveSound.Get()) s->Stop();
  if (auto* a = _animator.Get()) {
    _prevAnimSpeed = a->Speed();
    speedSaved_ = true;
    a->SetSpeed(0);
  }
}

void NewSiegeTowerAI::GoToGatherPlace() {
  if (auto* sounds = _sounds.Get())
    if (auto* s = sounds->_moveSound.Get()) s->Play();
  _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  SetDestination(FindPointOnTerrain(_enterWorldPoint));
  // Also clears the idle flag; while it is set, Arrived stays false and the waypoints would not
  // advance.
  SetActionState(ActionState::WALK);
  _midwayState = 1;
}

void NewSiegeTowerAI::GoToWall() {
  if (broken_) return;
  if (auto* sounds = _sounds.Get())
    if (auto* s = sounds->_moveSound.Get()) s->Play();
  _currentOrderState = OrderState::GO_TO_WALL;
  SetDestination(FindPointOnTerrain(_underWallPoint));
  // No walk trigger is needed: the walk animation was only frozen at the gather place, so clearing
  // the flag and restoring the speed sets it going again.
  _isOnIdle = false;
  RestoreAnimSpeed();
}

void NewSiegeTowerAI::GoToFirstPosition() {
  if (broken_) return;
  _currentOrderState = OrderState::GO_TO_FIRST_POS;
  SetDestination(FindPointOnTerrain(_firstPosition));
  _isOnIdle = false;
  RestoreAnimSpeed();
}

bool NewSiegeTowerAI::Arrived() const {
  const auto* agent = _navMeshAgent.Get();
  // While a path is still being computed, the remaining distance does not yet describe the new
  // goal, so a pending path is not an arrival.
  if (!agent || !agent->IsActiveAndEnabled() || _isOnIdle || agent->PathPending()) return false;
  if (agent->RemainingDistance() > agent->StoppingDistance()) return false;
  // Being within stopping distance is not enough: a tower that still has a path must also have
  // come to a complete halt.
  return !agent->HasPath() || agent->Velocity() == Vec3(0);
}

void NewSiegeTowerAI::OnFrame() {
  if (broken_ || !Arrived()) return;
  switch (_currentOrderState) {
    case OrderState::GO_TO_WALL:
      if (auto* sounds = _sounds.Get())
        if (auto* s = sounds->_moveSound.Get()) s->Stop();
      // Changed before the routine starts, so the following frames fall to the default case and do
      // not open the bridge a second time.
      _currentOrderState = OrderState::STAND_NEAR_WALL;
      FaceForward();
      StartRoutine(ConnectToWall(), "ConnectToWall");
      break;
    case OrderState::WALK_OUT_OF_PORTAL:
      // The value names the leg being driven: arriving on 1 sends it to the transfer point, on 2
      // to the gather place, and on 3 it stops.
      if (_midwayState == 1) {
        SetDestination(FindPointOnTerrain(_transferPoint));
        _midwayState = 2;
      } else if (_midwayState == 2) {
        // With no gather place the tower's own position is the goal, so the last leg ends where it
        // stands.
        SetDestination(FindPointOnTerrain(_gatherPlace ? _gatherPlace->position : transform().Position()));
        _midwayState = 3;
      } else {
        // From here Arrived returns false, so the stop below runs once and not on each frame of
        // the wait.
        _isOnIdle = true;
        _currentOrderState = OrderState::STAND_WAIT_GATHER_WAVE;
        FaceForward();
        SetWaitIdle();
      }
      break;
    default:
      // A tower at its first position keeps rolling in place until called to the wall.
      break;
  }
}

engine::Routine NewSiegeTowerAI::ConnectToWall() {
  if (auto* sounds = _sounds.Get())
    if (auto* s = sounds->_connectToWallSound.Get()) s->Play();
  SetActionState(ActionState::OPEN);
  // A 2 s clip gives a wait of 1.46 s; the sound, the hit effect and the calls are timed from that
  // moment.
  co_await engine::Wait(_openAnimTime * kBridgeDownFraction);
  if (auto* sounds = _sounds.Get())
    if (auto* s = sounds->_dropBridgeSound.Get()) s->Play();
  if (auto* effect = _particleHitWall.Get()) effect->SetActive(true);
  _isActive = true;
  if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(false);
  RestoreAnimSpeed();
  const double period = std::max(_timeBetweenMobsCall, 1);
  // With the defaults the calls come 3, 7, 11 s and so on after the bridge is down. The period is
  // held to at least 1 s and the delay to at least 0.
  StartTimer(kCallTimer, std::max(_timeBeforeCallFirstMob, 0), period, [this] { CallToTower(); });
  if (auto* spawner = _newWaveSpawner.Get()) spawner->TellSiegeNews("siege tower " + std::string(_isFirstRow ? "of the first row" : "of the second row") + " opened on the wall");
}

void NewSiegeTowerAI::CallToTower() {
  if (auto* spawner = _newWaveSpawner.Get()) spawner->FindSomeoneToSiegeTower(this);
}

void NewSiegeTowerAI::GetDamage(int damage) {
  // Bolts that reach the wreck during its break change nothing: it breaks once.
  if (broken_ || _curHP <= 0) return;
  // With 30 health left, a blow of 45 gives -15: health is stored as 0 and the tower breaks.
  const int hp = _curHP - damage;
  if (hp <= 0) {
    // Experience is paid only on this path; DestroySelf breaks the tower without it.
    AddExperience(world(), float(_xpPoints));
    _curHP = 0;
    Break();
    return;
  }
  _curHP = hp;
  // 55 of 100 health gives a y scale of 0.55. The max keeps the divisor above zero.
  if (auto* bar = _healthBar.Get()) bar->transform.SetLocalScale(Vec3(1, float(hp) / float(std::max(_maxHP, 1)), 1));
}

void NewSiegeTowerAI::DestroySelf() {
  // The victory's clean-up may come to a tower already breaking: its break routine must run on.
  if (broken_) return;
  world().GetLog().Info("Siege Tower Destroyed");
  // Must come before Break, or it would stop the break routine as well. It also cuts off a bridge
  // that is still opening.
  StopAllRoutines();
  Break();
}

void NewSiegeTowerAI::Break() {
  if (broken_) return;
  // Raised before the routine starts, so a call that comes back in during the break finds the
  // tower already broken.
  broken_ = true;
  StartRoutine(BreakRoutine(), "Break");
}

engine::Routine NewSiegeTowerAI::BreakRoutine() {
  if (auto* sounds = _sounds.Get()) sounds->DestroySound();
  auto& prefs = world().Prefs();
  prefs.Increment(kDestroyedKey);
  // Stopped before the soldiers are told, so the timer sends nobody new to a breaking tower.
  CancelTimer(kCallTimer);
  DropEverybodyFromSiegeTower();
  if (auto* bar = _healthBar.Get()) bar->SetActive(false);
  _isActive = false;
  // Only the body is hidden; the object lives on for kBreakTime so that the effect and the sound
  // can play.
  if (auto* body = _meshRenderer.Get()) body->SetEnabled(false);
  if (auto* effect = _breakParticle.Get()) effect->SetActive(true);
  if (auto* spawner = _newWaveSpawner.Get()) {
    spawner->TellSiegeNews("siege tower destroyed");
    if (_isFirstRow) spawner->CallSecondRowSiegeTowerToWall(int(_towerSide));
  }
  co_await engine::Wait(kBreakTime);
  world().Destroy(&gameObject());
}

void NewSiegeTowerAI::DropEverybodyFromSiegeTower() {
  TellLostTheirWay(enemiesGoingToSiegeTower);
  // A copy, because a dying soldier may take itself off the list, which would invalidate the
  // loop's iterators.
  const auto inside = enemiesInsideSiegeTower;
  for (const auto& h : inside) {
    engine::GameObject* o = h.Get();
    if (!o) continue;
    if (auto* orc = o->GetComponent<NewOrcAI>())
      orc->DieInsideSiegeTower();
    else if (auto* other = o->GetComponent<ISiegeClimber>())
      other->DieInsideSiegeTower();
  }
}

}  // namespace war
