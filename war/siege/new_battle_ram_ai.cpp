/*
 * Runs a ram as a small state machine: calls from the spawner set a destination and an order
 * state, and OnFrame turns an arrival into waiting or into striking. InitValues has to come before
 * the Go calls, since they read the points it stores. One run of Hit is one strike, and it starts
 * the next run itself until the gate falls or is gone, or the ram drives off or breaks. Lost
 * health and DestroySelf both end in Break, whose broken_ flag then shuts out arrivals, further
 * damage and a second break.
 */
#include "war/siege/new_battle_ram_ai.h"

#include <algorithm>
#include <string>

#include "battle/ground.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "war/partners.h"
#include "war/siege/new_gate_controller.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

CASTLE_COMPONENT(BattleRamSounds);
CASTLE_METHODS(BattleRamSounds);
CASTLE_COMPONENT(NewBattleRamAI);

using engine::Vec3;

namespace {
constexpr const char* kHitClip = "BatteringRaw_Attack";
// Prefs counter raised once for each ram that breaks; another key would start a fresh count.
constexpr const char* kDestroyedKey = "RamsDestroyedNum";
// Points of the strike clip, as shares of its length.
constexpr double kLastHitAt = 0.85;
constexpr double kShakeAt = 0.78;
// Added to kShakeAt this gives 0.85, the same point as kLastHitAt, so an ordinary blow and a last
// blow land at the same moment of the clip.
constexpr double kDamageAfterShake = 0.07;
/// Seconds of the cycle that the strike clip's tail and the pause already hold.
constexpr double kCycleOverlap = 2;

void PlaySource(const engine::Handle<engine::AudioSource>& s) {
  if (auto* a = s.Get()) a->Play();
}
}  // namespace

// --- Sounds ---

void BattleRamSounds::Methods(engine::MethodList<BattleRamSounds>& m) {
  // Calls by name use these strings, so a string must stay as it is even if its method is renamed.
  m("StartMoving", &BattleRamSounds::StartMoving)("StopMoving", &BattleRamSounds::StopMoving)(
      "PrepareToHitSound", &BattleRamSounds::PrepareToHitSound)("DestroyGateSound", &BattleRamSounds::DestroyGateSound)(
      "HitGateSound", &BattleRamSounds::HitGateSound)("DestroySound", &BattleRamSounds::DestroySound);
}

void BattleRamSounds::OnCreated() {
  engine::GameObject* parent = gameObject().Child(kSoundsChild);
  _soundsParent = engine::Handle<engine::GameObject>(parent);
  // Without the sounds child the handles stay unset, and PlaySource and StopMoving then pass over
  // them.
  if (!parent) return;
  _moveSound = engine::SourceOnChild(*parent, 0);
  _prepareToHitSound = engine::SourceOnChild(*parent, 1);
  _destroyGateSound = engine::SourceOnChild(*parent, 2);
  _hitGateSounds = engine::SourcesOnChildrenOf(*parent, 3);
  _destroySounds = engine::SourcesOnChildrenOf(*parent, 4);
}

void BattleRamSounds::StartMoving() { PlaySource(_moveSound); }
void BattleRamSounds::StopMoving() {
  if (auto* s = _moveSound.Get()) s->Stop();
}
void BattleRamSounds::PrepareToHitSound() { PlaySource(_prepareToHitSound); }
void BattleRamSounds::DestroyGateSound() { PlaySource(_destroyGateSound); }
void BattleRamSounds::HitGateSound() { engine::PlayRandom(_hitGateSounds, world().Rng()); }
void BattleRamSounds::DestroySound() { engine::PlayRandom(_destroySounds, world().Rng()); }

// --- The ram ---

void NewBattleRamAI::OnCreated() {
  _sounds = engine::Handle<BattleRamSounds>(GetComponent<BattleRamSounds>());
  _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
  _navMeshAgent = engine::Handle<engine::NavAgent>(GetComponent<engine::NavAgent>());
  // Looked up once and kept as a handle, so every later use has to test whether the gate still
  // exists.
  _newGateController = engine::Handle<NewGateController>(world().FindObjectOfType<NewGateController>());
}

void NewBattleRamAI::OnFirstFrame() {
  // Until this first frame _curHP is 0, and GetDamage ignores hits on a ram with no health.
  _curHP = _maxHP;
  _materialBlock = engine::PropertyBlock();
  // With no animator the length stays 0: the blow then lands right after the pause, and the
  // closing wait alone fills the cycle.
  if (auto* a = _animator.Get()) _hitAnimTime = a->ClipLength(kHitClip);
  world().GetLog().Info("Hit Anim Time: " + std::to_string(_hitAnimTime));
  // Made invisible before the tween starts, so the ram isn't seen at full opacity before its
  // fade-in.
  SetAlpha(0);
  _fade = world().System<engine::Tweens>().Float(this, 0, 1, _materializeTime, [this](float a) { SetAlpha(a); });
}

void NewBattleRamAI::SetAlpha(float a) {
  _materialBlock.SetFloat("_Alpha", a);
  if (auto* r = _meshRenderer.Get()) r->SetPropertyBlock(_materialBlock);
}

void NewBattleRamAI::InitValues(const Vec3& spawnPoint, const Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                                const Vec3& underWallPlace, const Vec3& firstPos, NewWaveSpawner* newWaveSpawner) {
  _spawnPoint = spawnPoint;
  _enterWorldPoint = enterWorldPoint;
  _gatherPlace = std::move(gatherPlace);
  _underGatePoint = underWallPlace;
  _firstPosition = firstPos;
  _newWaveSpawner = engine::Handle<NewWaveSpawner>(newWaveSpawner);
}

// With the default values the ray starts 5 m above the point and is 10 m long, so it finds ground
// from 5 m above to 5 m below it.
Vec3 NewBattleRamAI::FindPointOnTerrain(const Vec3& pos) const {
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

void NewBattleRamAI::SetDestination(const Vec3& p) {
  // A missing or disabled agent drops the destination silently, while the order state set by the
  // caller stays.
  if (auto* agent = _navMeshAgent.Get(); agent && agent->IsActiveAndEnabled()) agent->SetDestination(p);
}

void NewBattleRamAI::SetActionState(ActionState state) {
  static constexpr const char* kTriggers[] = {"IsIdle", "IsWalk", "IsHit"};
  if (state < ActionState::IDLE || state > ActionState::HIT) return;
  // HIT counts as idle too, which keeps Arrived false while the ram strikes.
  _isOnIdle = state != ActionState::WALK;
  if (auto* a = _animator.Get()) a->SetTrigger(kTriggers[static_cast<int>(state)]);
}

void NewBattleRamAI::RestoreAnimSpeed() {
  // Only a speed that was saved is given back: a ram never stopped keeps its own.
  if (!speedSaved_) return;
  if (auto* a = _animator.Get()) a->SetSpeed(_prevAnimSpeed);
  speedSaved_ = false;
}

void NewBattleRamAI::Stop() {
  transform().SetRotation(engine::LookRotation(engine::kForward));
  if (auto* sounds = _sounds.Get()) sounds->StopMoving();
  if (auto* a = _animator.Get()) {
    // Saved only on the first of several stops: a second one would read the 0 set below and leave
    // the ram frozen for good once it drives on.
    if (!speedSaved_) _prevAnimSpeed = a->Speed();
    speedSaved_ = true;
    a->SetSpeed(0);
  }
}

void NewBattleRamAI::GoToGatherPlace() {
  if (auto* sounds = _sounds.Get()) sounds->StartMoving();
  _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  // Without a gather place the ram targets the ground at its own position.
  SetDestination(FindPointOnTerrain(_gatherPlace ? _gatherPlace->position : transform().Position()));
  SetActionState(ActionState::WALK);
}

void NewBattleRamAI::GoToGate() {
  // Ram 2 is sent to the gate twice after ram 1's break (at once, and again by
  // the count-down 2 s on): one that already strikes there keeps its rhythm.
  if (_currentOrderState == OrderState::ATTACK_GATE) return;
  DriveTo(OrderState::GO_TO_GATE, _underGatePoint);
}

void NewBattleRamAI::GoToFirstPosition() { DriveTo(OrderState::GO_TO_FIRST_POS, _firstPosition); }

void NewBattleRamAI::DriveTo(OrderState order, const Vec3& point) {
  if (broken_) return;
  // A ram that drives off strikes no more; at the gate it begins anew.
  StopRoutine(hit_);
  if (auto* sounds = _sounds.Get()) sounds->StartMoving();
  _currentOrderState = order;
  SetDestination(FindPointOnTerrain(point));
  // Speed comes back before the trigger, because an animator at speed 0 would not play the walk.
  // WALK also clears _isOnIdle, without which Arrived would never report the end of this drive.
  RestoreAnimSpeed();
  SetActionState(ActionState::WALK);
}

bool NewBattleRamAI::Arrived() const {
  const auto* agent = _navMeshAgent.Get();
  // While a path is still being computed the remaining distance says nothing about the new
  // destination, so a pending path never counts as arrival.
  if (!agent || !agent->IsActiveAndEnabled() || _isOnIdle || agent->PathPending()) return false;
  if (agent->RemainingDistance() > agent->StoppingDistance()) return false;
  // Being within the stopping distance is not enough: a ram that still has a path must also have
  // come to a full stop.
  return !agent->HasPath() || agent->Velocity() == Vec3(0);
}

void NewBattleRamAI::OnFrame() {
  if (broken_ || !Arrived()) return;
  switch (_currentOrderState) {
    case OrderState::WALK_OUT_OF_PORTAL:
    case OrderState::GO_TO_FIRST_POS:
      // Leaving the driving state makes each arrival count once; the next frame falls through to
      // the default case.
      _currentOrderState = OrderState::STAND_WAIT_GATHER_WAVE;
      // Set directly rather than through SetActionState, so no idle trigger fires and Stop freezes
      // the walk in its current pose.
      _isOnIdle = true;
      Stop();
      break;
    case OrderState::GO_TO_GATE:
      _currentOrderState = OrderState::ATTACK_GATE;
      _isOnIdle = true;
      Stop();
      // The handle lets DriveTo and Break cut the strike short, even in the middle of a wait.
      hit_ = StartRoutine(Hit(), "Hit");
      break;
    default:
      break;
  }
}

// One strike cycle. With a 2 s clip and the default times, the pause takes 1 s, the gate shakes
// 1.56 s into the clip, the damage falls at 1.7 s, and the closing wait is 4 - 2 - 1.7 = 0.3 s,
// which makes 3 s in all.
engine::Routine NewBattleRamAI::Hit() {
  // Whole numbers, 10 to 19 by default. The max keeps the range from being empty: with both bounds
  // at 10 it becomes 10 to 11 and yields 10.
  const int damage = world().Rng().Range(_minDamage, std::max(_maxDamage, _minDamage + 1));
  co_await engine::Wait(_pauseBeforeHits);
  RestoreAnimSpeed();
  SetActionState(ActionState::HIT);
  if (auto* sounds = _sounds.Get()) PlaySource(sounds->_prepareToHitSound);
  NewGateController* gate = _newGateController.Get();
  if (gate && gate->IsLastHit(float(damage))) {
    co_await engine::Wait(_hitAnimTime * kLastHitAt);
    // Read again after the wait, because the gate may have gone in the meantime.
    gate = _newGateController.Get();
    if (gate) gate->LastHit(float(damage));
    // The guards may have softened the blow below what was left: then the ram goes on striking.
    if (!gate || gate->GateDestroyed()) {
      if (auto* spawner = _newWaveSpawner.Get(); spawner && gate)
        spawner->TellSiegeNews("ram " + std::to_string(_ramNum) + " broke the gate");
      // Runs as a routine of its own, since this one ends here and no further strike is started.
      StartRoutine(DestroyIn(kAfterGateBroken), "DestroyIn");
      co_return;
    }
    co_await engine::Wait(_attackTimeRate - kCycleOverlap - _hitAnimTime * kLastHitAt);
  } else {
    co_await engine::Wait(_hitAnimTime * kShakeAt);
    if (auto* g = _newGateController.Get()) g->TakeRamHit_Animators();
    co_await engine::Wait(_hitAnimTime * kDamageAfterShake);
    if (auto* sounds = _sounds.Get()) sounds->HitGateSound();
    // Other attackers may have lowered the health since the IsLastHit test, so this blow can break
    // the gate as well. The ram finds that out on its next strike: IsLastHit holds at 0 health,
    // LastHit does nothing, and GateDestroyed ends the work.
    if (auto* g = _newGateController.Get()) g->TakeRamHit_part2(damage);
    // A negative wait ends at the next frame.
    co_await engine::Wait(_attackTimeRate - kCycleOverlap - _hitAnimTime * kLastHitAt);
  }
  if (!_newGateController) co_return;  // no gate to strike: the ram stands
  hit_ = StartRoutine(Hit(), "Hit");
}

engine::Routine NewBattleRamAI::DestroyIn(int seconds) {
  co_await engine::Wait(seconds);
  if (_ramNum == 1)
    if (auto* spawner = _newWaveSpawner.Get(); spawner && spawner->RamsPlaced() == 2 && spawner->Ram(2))
      spawner->DestroySecondRam();
  DestroySelf();
}

void NewBattleRamAI::GetDamage(int damage) {
  // Bolts that reach the wreck during its break change nothing: it breaks once.
  if (broken_ || _curHP <= 0) return;
  // Kept in a local so that _curHP never goes below 0.
  const int hp = _curHP - damage;
  if (hp > 0) {
    _curHP = hp;
    // With 75 of 100 health left the bar's y scale is 0.75. At 0 it isn't scaled, as BreakRoutine
    // hides it.
    if (auto* bar = _healthBar.Get()) bar->transform.SetLocalScale(Vec3(1, float(hp) / float(std::max(_maxHP, 1)), 1));
    return;
  }
  // Experience is paid on this path alone; a ram ended by DestroySelf pays none.
  AddExperience(world(), float(_xpPoints));
  _curHP = 0;
  if (_ramNum == 1)
    if (auto* spawner = _newWaveSpawner.Get(); spawner && spawner->RamsPlaced() == 2 && spawner->Ram(2))
      spawner->CallSecondRamToGate();
  Break();
}

void NewBattleRamAI::DestroySelf() {
  if (broken_) return;
  // Must come before Break, or it would also stop the break routine started there.
  StopAllRoutines();
  Break();
}

void NewBattleRamAI::Break() {
  if (broken_) return;
  // Set before the routine starts, so that nothing called from it can begin a second break.
  broken_ = true;
  StopRoutine(hit_);
  StartRoutine(BreakRoutine(), "Break");
}

engine::Routine NewBattleRamAI::BreakRoutine() {
  if (auto* sounds = _sounds.Get()) sounds->DestroySound();
  auto& prefs = world().Prefs();
  prefs.Increment(kDestroyedKey);
  if (auto* body = _meshRenderer.Get()) body->SetEnabled(false);
  if (auto* effect = _breakParticle.Get()) effect->SetActive(true);
  if (auto* bar = _healthBar.Get()) bar->SetActive(false);
  if (auto* spawner = _newWaveSpawner.Get()) spawner->TellSiegeNews("ram " + std::to_string(_ramNum) + " destroyed");
  // Halts a ram broken on the move, so the wreck stays where it fell.
  if (auto* agent = _navMeshAgent.Get(); agent && agent->IsActiveAndEnabled() && agent->IsOnNavMesh()) agent->ResetPath();
  co_await engine::Wait(kBreakTime);
  // The spawner hears of the loss only after the break time, and before the object that runs this
  // routine is destroyed.
  if (auto* spawner = _newWaveSpawner.Get()) spawner->MinusRam();
  world().Destroy(&gameObject());
}

}  // namespace war
