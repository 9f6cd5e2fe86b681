/*
 * Keeps the gate's health and turns blows into animation, guard reactions and, at zero, a single
 * break. Each attacker's blow comes in two steps, animators first and damage second, and the
 * damage meets in DecreaseHP, where the guards soften it. The break releases the gate breakers and
 * starts a repeating timer that asks the spawner for attackers to go inside. RestoreGate undoes
 * all of this, and must clear both destruction flags, since either one alone makes DecreaseHP
 * ignore blows.
 */
#include "war/siege/new_gate_controller.h"

#include <algorithm>

#include "engine/world.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/partners.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

CASTLE_COMPONENT(NewGateController);

void NewGateController::OnCreated() {
  _gateBreakersPlaces.clear();
  for (const auto& p : _gateBreakersPositions) {
    // A place is added even when its marker object is gone, so the list keeps the length and order
    // of the positions.
    auto place = std::make_shared<EnemyPlace>();
    if (auto* o = p.Get()) place->position = o->transform.Position();
    _gateBreakersPlaces.push_back(std::move(place));
  }
  for (int half = 0; half < 2; ++half)
    if (auto* child = gameObject().Child(std::size_t(half)))
      _gateAnimators[half] = engine::Handle<engine::Animator>(child->GetComponent<engine::Animator>());
  // Standing from the start; the first frame may come after the first blow.
  _curHP = _maxHP = float(_startGateHP);
}

void NewGateController::OnFirstFrame() {
  _maxHP = float(_startGateHP);
  // A blow may already have landed, and refilling then would undo it.
  if (!hit_) _curHP = _maxHP;
  SetHPBarScale();
}

NewWaveSpawner* NewGateController::Spawner() const { return world().Instance<NewWaveSpawner>(); }

engine::Animator* NewGateController::GateAnimator(int half) const {
  return half == 0 || half == 1 ? _gateAnimators[half].Get() : nullptr;
}

void NewGateController::TriggerBoth(const char* trigger) {
  for (auto& a : _gateAnimators)
    if (auto* animator = a.Get()) animator->SetTrigger(trigger);
}

void NewGateController::Restart(const engine::Handle<engine::GameObject>& effect) {
  if (auto* o = effect.Get()) {
    // Off and on again, so that an effect still active from the last blow starts afresh.
    o->SetActive(false);
    o->SetActive(true);
  }
}

void NewGateController::Hide(const engine::Handle<engine::GameObject>& effect) {
  if (auto* o = effect.Get()) o->SetActive(false);
}

void NewGateController::AllGuardsReact(bool gateBroken) {
  if (auto* guards = _guardManager.Get(world())) guards->AllGuardsTakeDamageFromGate(gateBroken);
}

// --- Blows ---

bool NewGateController::IsLastHit(float damage) const { return _curHP - damage <= 0; }

float NewGateController::SoftenedDamage(float damage) const {
  auto* guards = _guardManager.Get(world());
  const int g = guards ? guards->GuardCount() : 0;
  // Two guards leave 0.8 of a blow; ten or more leave nothing of it.
  return std::max(0.0f, 1.0f - kGuardSoftening * float(g)) * damage;
}

void NewGateController::TakeRamHit_Animators() {
  TriggerBoth("IsTakeDamageBig");
  AllGuardsReact(false);
}

void NewGateController::TakeRamHit_part2(int damage) {
  Restart(_particleRamHit);
  Restart(_particleRamHit_outside);
  DecreaseHP(float(damage));
}

void NewGateController::TakeSmallHit_Animators() {
  TriggerBoth("IsTakeDamageSm");
  AllGuardsReact(false);
}

void NewGateController::TakeSmallHit_part2(float damage) {
  if (auto* hub = SoundHub(world())) hub->GateSmallHit();
  Restart(_particleSmallHit);
  Restart(_particleSmallHit_outside);
  DecreaseHP(damage);
}

void NewGateController::LastHit(float damage) {
  if (_justDestroyed) return;
  // The guards react before the damage is worked out, so the softening uses the guard count as it
  // stands after their reaction.
  AllGuardsReact(true);
  DecreaseHP(damage);
}

void NewGateController::DecreaseHP(float damage) {
  // A fallen gate has no health left to lose, and breaks only once.
  if (_gateDestroyed || _justDestroyed) return;
  hit_ = true;
  // Negative damage counts as 0, so a blow can't heal the gate.
  const float left = _curHP - SoftenedDamage(std::max(damage, 0.0f));
  if (left > 0) {
    _curHP = left;
  } else {
    _curHP = 0;
    _justDestroyed = true;
    DestroyGate();
  }
  SetHPBarScale();
}

void NewGateController::DestroyGate() {
  if (_gateDestroyed) return;
  if (auto* hub = SoundHub(world())) hub->GateDestroyed();
  _gateDestroyed = true;
  _curHP = 0;
  _justDestroyed = true;
  Restart(_particleGateBreak);
  Restart(_particleGateBreak_outside);
  if (auto* spawner = Spawner())
    for (const auto& h : spawner->GateBreakers())
      if (NewOrcAI* u = h.Get()) u->SetGateBreaker(false);
  // Only the second half gets the break trigger.
  if (auto* second = _gateAnimators[1].Get()) second->SetTrigger("IsBroken");
  // Cancelled first so that only one timer of this name runs and attackers aren't called in at
  // double pace.
  CancelTimer(kCallInsideTimer);
  StartTimer(kCallInsideTimer, kCallInsideFirst, kCallInsidePeriod, [this] { CallInsideCastle(); });
  world().GetLog().Info("the gate is broken");
}

// --- The day ---

engine::Routine NewGateController::GateSound() {
  co_await engine::Wait(kGateSoundDelay);
  if (auto* hub = SoundHub(world())) hub->OpenGate();
}

void NewGateController::CloseGate() {
  closed_ = true;
  StartRoutine(GateSound(), "GateSound");
  TriggerBoth("IsClose");
}

void NewGateController::RestoreGate() {
  _gateDestroyed = false;
  ClearGateBreakersPlaces();
  Hide(_particleGateBreak);
  Hide(_particleGateBreak_outside);
  CancelTimer(kCallInsideTimer);
  // Breakers still waiting out their delay would otherwise be sent against the restored gate.
  StopRoutine(breakersRoutine_);
  TriggerBoth("IsOpen");
  closed_ = false;
  StartRoutine(GateSound(), "GateSound");
  _justDestroyed = false;
  // Left set, this would block the call for breakers in the next wave.
  _gateBreakersCalled = false;
  _curHP = float(_startGateHP);
  SetHPBarScale();
}

void NewGateController::CallOrcsToBreakGate() {
  if (_gateBreakersCalled || _gateDestroyed) return;
  // Returns before the flag is set, so a later call can still succeed once the last ram is gone.
  if (auto* spawner = Spawner(); spawner && spawner->GetCurRamsNumber() > 0) return;
  _gateBreakersCalled = true;
  breakersRoutine_ = StartRoutine(CallBreakersRoutine(), "CallOrcsToBreakGate");
}

engine::Routine NewGateController::CallBreakersRoutine() {
  co_await engine::Wait(kBreakersDelay);
  const std::size_t places = _gateBreakersPlaces.size();
  // Asks once per place, so three places bring three requests. The gate is tested on each pass
  // because it may fall during the delay.
  for (std::size_t i = 0; i < places; ++i)
    if (auto* spawner = Spawner(); spawner && !_gateDestroyed) spawner->FindSomeoneBreakGate();
}

void NewGateController::CallInsideCastle() {
  ++insideCalls_;
  if (auto* spawner = Spawner()) spawner->FindSomeoneInsideCastle();
}

// --- State ---

void NewGateController::SetFullHP() {
  _maxHP = _curHP = float(_startGateHP);
  SetHPBarScale();
}

void NewGateController::ClearGateBreakersPlaces() {
  // Frees the places without telling whoever holds one, as they are shared pointers.
  for (auto& p : _gateBreakersPlaces) p->empty = true;
}

void NewGateController::SetHPBarScale() {
  // A maximum of 0 gives an empty bar instead of a division by zero.
  if (auto* bar = _healthFillBar.Get()) bar->transform.SetLocalScale(engine::Vec3(_maxHP > 0 ? _curHP / _maxHP : 0, 1, 1));
}

EnemyPlacePtr NewGateController::TakeFreeBreakerPlace() {
  for (auto& p : _gateBreakersPlaces)
    if (p->empty) {
      // Marked as taken before it is handed out, so two breakers can't get the same place;
      // ClearGateBreakersPlaces frees it again.
      p->empty = false;
      return p;
    }
  return nullptr;
}

}  // namespace war
