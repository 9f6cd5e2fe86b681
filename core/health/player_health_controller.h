#pragma once
// The hero's vitals outside battle: health, energy and an extra energy
// reserve that opens once the normal energy has been filled completely in an
// energy area, with the energy band that sets the hero's pace. The maxima are
// the player state's, read on every use, so a raised maximum applies at once.
// Nothing is saved: health and energy start full when the controller is first
// used (which loads the player state if needed), the reserve empty and shut.
//
// In battle the hero's health lives in its defender record instead; here it
// serves the respawn, which fills it to the maximum.

#include "core/bus/message.h"
#include "core/state/game_enums.h"
#include "engine/observable.h"
#include "engine/world.h"

namespace core {

/// Sent whenever the hero's health here reaches 0 or below.
CASTLE_EVENT(PlayerDiedEvent);

class PlayerHealthController final : public engine::WorldSystem {
 public:
  static constexpr int kMaxExtraEnergy = 120;      ///< Bound of the reserve.
  static constexpr float kFullEnergyShare = 0.999f;  ///< A restoring step this close to full fills the bar.

  explicit PlayerHealthController(engine::World& world);
  static PlayerHealthController& Of(engine::World& world) { return world.System<PlayerHealthController>(); }

  /// 0 to MaxHealth.
  const engine::ObservedValue<float>& Health() const { return health_; }
  /// 0 to MaxEnergy.
  const engine::ObservedValue<float>& Energy() const { return energy_; }
  /// 0 to kMaxExtraEnergy.
  const engine::ObservedValue<float>& EnergyExtra() const { return energyExtra_; }
  /// The band of the latest energy value.
  const engine::ObservedValue<core::EnergyLevel>& EnergyLevel() const { return energyLevel_; }
  /// Health is 0 or below.
  const engine::ObservedValue<bool>& IsDead() const { return isDead_; }
  /// The reserve is open: the normal energy was filled and is held full.
  bool ReadyForExtraEnergy() const { return readyForExtraEnergy_; }
  int MaxHealth() const;
  int MaxEnergy() const;
  int MaxExtraEnergy() const { return kMaxExtraEnergy; }

  void AddHealth(float val);
  void DecreaseHealth(float val) { AddHealth(-val); }
  /// Does nothing while the reserve is open. A restoring step that comes
  /// within one more step of full fills the bar and opens the reserve.
  void AddEnergy(float val, bool isRestoring);
  void DecreaseEnergy(float val) { AddEnergy(-val, false); }
  /// Does nothing while the reserve is shut. A spending step that comes
  /// within one more step of empty empties and shuts it (and hides the HUD's bar).
  void AddExtraEnergy(float val, bool isRestoring);
  void DecreaseExtraEnergy(float val);

  /// The band of an energy value x for a maximum m.
  static core::EnergyLevel BandOf(float x, int m);

 private:
  void SetHealth(float v);
  void SetEnergy(float v);

  engine::World& world_;
  engine::ObservedValue<float> health_;
  engine::ObservedValue<float> energy_;
  engine::ObservedValue<float> energyExtra_{0};
  engine::ObservedValue<core::EnergyLevel> energyLevel_;
  engine::ObservedValue<bool> isDead_;
  bool readyForExtraEnergy_ = false;
};

}  // namespace core
