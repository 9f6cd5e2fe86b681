/*
 * Keeps the hero's health, energy and extra reserve within their bounds and the values derived
 * from them in step. Changes to health and energy pass through SetHealth and SetEnergy, which
 * refresh the death flag and the energy band. readyForExtraEnergy_ decides which of the two energy
 * stores accepts changes.
 */
#include "core/health/player_health_controller.h"

#include "core/bus/message_bus.h"
#include "core/partners.h"
#include "core/state/player_state_controller.h"

namespace core {

namespace {

/// Bounds as the editor's clamp has them: a maximum below 0 wins over 0.
float Clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

}  // namespace

PlayerHealthController::PlayerHealthController(engine::World& world) : world_(world) {
  health_.Set(float(MaxHealth()));
  energy_.Set(float(MaxEnergy()));
  energyLevel_.Set(BandOf(energy_.Get(), MaxEnergy()));
  isDead_.Set(health_.Get() <= 0);
  if (isDead_.Get()) MessageBus::Of(world_).DispatchEvent(PlayerDiedEvent());
}

int PlayerHealthController::MaxHealth() const { return PlayerStateController::I(world_).State().CharStats().MaxHealth(); }

int PlayerHealthController::MaxEnergy() const { return PlayerStateController::I(world_).State().CharStats().MaxEnergy(); }

// Lower bounds are inclusive: for a maximum of 200, 150 is FULL, 149 is HIGH and 1 is ZERO.
EnergyLevel PlayerHealthController::BandOf(float x, int m) {
  const float max = float(m);
  if (x >= 0.75f * max) return EnergyLevel::FULL;
  if (x >= 0.5f * max) return EnergyLevel::HIGH;
  if (x >= 0.25f * max) return EnergyLevel::MEDIUM;
  if (x >= 0.01f * max) return EnergyLevel::LOW;
  return EnergyLevel::ZERO;
}

void PlayerHealthController::SetHealth(float v) {
  health_.Set(v);
  const bool dead = health_.Get() <= 0;
  // Compared with the old flag before it is overwritten, so further damage to a dead hero sends no
  // second event.
  const bool died = dead && !isDead_.Get();
  isDead_.Set(dead);
  if (died) MessageBus::Of(world_).DispatchEvent(PlayerDiedEvent());
}

void PlayerHealthController::SetEnergy(float v) {
  energy_.Set(v);
  energyLevel_.Set(BandOf(energy_.Get(), MaxEnergy()));
}

void PlayerHealthController::AddHealth(float val) { SetHealth(Clamp(health_.Get() + val, 0, float(MaxHealth()))); }

void PlayerHealthController::AddEnergy(float val, bool isRestoring) {
  // DecreaseEnergy comes through here too, so normal energy cannot be spent while the reserve is
  // open.
  if (readyForExtraEnergy_) return;
  const float max = float(MaxEnergy());
  SetEnergy(Clamp(energy_.Get() + val, 0, max));
  // val counts a second time here: with a maximum of 100, energy 80 and a step of 10 give 90, then
  // 90 + 10 passes 99.9 and the bar fills.
  if (isRestoring && energy_.Get() + val >= kFullEnergyShare * max) {
    SetEnergy(max);
    readyForExtraEnergy_ = true;
  }
}

void PlayerHealthController::AddExtraEnergy(float val, bool isRestoring) {
  if (!readyForExtraEnergy_) return;
  auto* hud = world_.Instance<IHudEnergyBar>();
  if (isRestoring && hud && !hud->IsExtraEnergyBar()) hud->SetExtraEnergyBar(true);
  energyExtra_.Set(Clamp(energyExtra_.Get() + val, 0, float(kMaxExtraEnergy)));
  // val is negative when spending: 15 less 10 leaves 5, and 5 - 10 is below 0, so the reserve
  // empties and normal energy can change again.
  if (!isRestoring && energyExtra_.Get() + val <= 0) {
    energyExtra_.Set(0);
    readyForExtraEnergy_ = false;
    if (hud) hud->SetExtraEnergyBar(false);
  }
}

void PlayerHealthController::DecreaseExtraEnergy(float val) {
  if (readyForExtraEnergy_) AddExtraEnergy(-val, false);
}

}  // namespace core
