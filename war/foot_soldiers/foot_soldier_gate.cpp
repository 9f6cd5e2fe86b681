// The foot soldier at the gate: going to a gate-break place, the strikes on
// the gate, and a breaker's death.

#include "battle/enemy_unit.h"
#include "engine/world.h"
#include "war/foot_soldiers/foot_soldier_base.h"
#include "war/foot_soldiers/goblin_sounds.h"
#include "war/siege/new_gate_controller.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

using AS = FootSoldierBase::AttackStates;
using A = FootSoldierBase::Animations;

namespace {
// Fractions of the attack clip and seconds of one strike on the gate.
constexpr double kSwingFraction = 0.6;
constexpr double kShakeFraction = 0.2;
constexpr double kLastBlowFraction = 0.4;
constexpr double kAfterStrikeIdle = 1.2;
}  // namespace

NewGateController* FootSoldierBase::Gate() const { return world().FindObjectOfType<NewGateController>(); }

bool FootSoldierBase::GateDestroyed() const {
  const auto* gate = Gate();
  return gate && gate->GateDestroyed();
}

void FootSoldierBase::AskGateForBreakers() {
  if (auto* gate = Gate()) gate->CallOrcsToBreakGate();
}

void FootSoldierBase::GoBreakGate() {
  if (IgnoresOrders()) return;
  StopMarch();
  auto* gate = Gate();
  EnemyPlacePtr place = gate ? gate->TakeFreeBreakerPlace() : nullptr;
  if (!place) {
    // Every place is held: the unit waits under the wall like any other.
    RunUnderWall();
    return;
  }
  _isGateBreaker = true;
  _gateBreakPos = std::move(place);
  SetDestination(FindPointOnTerrain(_gateBreakPos->position));
  _currentOrderState = OrderState::ATTACK;
  SetActionState(A::BATTLE_WALK_FAST);
  _attackState = AS::kToGateBreakPlace;
}

void FootSoldierBase::ReachedGateBreakPlace() {
  FaceForward();
  SetActionState(A::BATTLE_IDLE_SHORT);
  _hitRoutine = StartRoutine(HitGate(), "HitGate");
}

engine::Routine FootSoldierBase::HitGate() {
  auto* record = _enemyUnit.Get();
  if (!record || record->IsDead()) co_return;
  const float damage = GateStrikeDamage();
  NewGateController* gate = Gate();
  if (!gate || gate->GateDestroyed()) {
    _isGateBreaker = false;
    SetActionState(A::BATTLE_IDLE_SHORT);
    co_await engine::Wait(kAfterStrikeIdle);
    GoInsideCastle();
    co_return;
  }
  engine::Handle<NewGateController> gateHandle(gate);
  const bool last = gate->IsLastHit(damage);
  SetActionState(A::ATTACK);
  co_await engine::Wait(kSwingFraction * _attackAnimTime);
  if (!last) {
    if (auto* g = gateHandle.Get()) g->TakeSmallHit_Animators();
    co_await engine::Wait(kShakeFraction * _attackAnimTime);
    if (auto* g = gateHandle.Get()) g->TakeSmallHit_part2(damage);
    if (auto* sounds = _sounds.Get()) sounds->WoodHitSound();
    co_await engine::Wait(kShakeFraction * _attackAnimTime);
    SetActionState(A::BATTLE_IDLE_SHORT);
    co_await engine::Wait(kAfterStrikeIdle);
    _hitRoutine = StartRoutine(HitGate(), "HitGate");
    co_return;
  }
  if (auto* g = gateHandle.Get()) g->LastHit(damage);
  if (auto* sounds = _sounds.Get()) sounds->WoodHitSound();
  co_await engine::Wait(kLastBlowFraction * _attackAnimTime);
  SetActionState(A::BATTLE_IDLE_SHORT);
  co_await engine::Wait(kAfterStrikeIdle);
  // The guards may have softened the "last" blow: only a fallen gate lets the breaker in.
  if (const auto* g = gateHandle.Get(); g && !g->GateDestroyed()) {
    _hitRoutine = StartRoutine(HitGate(), "HitGate");
    co_return;
  }
  _isGateBreaker = false;
  GoInsideCastle();
}

void FootSoldierBase::RemoveGateBreaker() {
  if (_gateBreakPos) _gateBreakPos->empty = true;
  _gateBreakPos.reset();
  auto* spawner = _newWaveSpawner.Get();
  if (!spawner) return;
  spawner->RemoveGateBreaker(&gameObject());
  if (!GateDestroyed()) spawner->FindSomeoneBreakGate();
}

}  // namespace war
