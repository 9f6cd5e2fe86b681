#pragma once
// What the core's state code asks of parts of the game that live elsewhere:
// the world mode switch, the day cycle, the sound hub, the hero and its
// level, the tutorial saves, the build upgrades and the HUD. Each is a small
// interface that its owner registers as a single instance of the world:
//
//   void ModeChanger::OnCreated() { world().SetInstance<core::IWorldModeSource>(this); }
//   void ModeChanger::OnDestroyed() { world().ClearInstance<core::IWorldModeSource>(this); }
//
// A missing owner is skipped, as missing objects are everywhere: the helpers
// below say what an absent owner means.

#include "core/state/game_enums.h"
#include "engine/observable.h"
#include "engine/world.h"

namespace core {

/// The world side's copy of the mode (ModeChanger.Modes); 0 to 2 match GameMode.
enum class WorldModes : std::int32_t { PIECE = 0, PREPARE = 1, WAR = 2, NONE = 3 };

/// ModeChanger: the mode the world was last switched to.
class IWorldModeSource {
 public:
  virtual WorldModes GetCurrentMode() const = 0;

 protected:
  ~IWorldModeSource() = default;
};

/// MainGameController: the day cycle's observable mode, polled once a frame.
class IGameModeSource {
 public:
  virtual engine::PolledValue<GameMode>& GameModeValue() = 0;

 protected:
  ~IGameModeSource() = default;
};

/// AudioManager: the few sounds the core plays.
class ISoundHub {
 public:
  virtual void ArrowCollected() = 0;
  virtual void CoinCollectd() = 0;
  virtual void UpgradeArrow() = 0;

 protected:
  ~ISoundHub() = default;
};

/// The hero's controller: a collider carrying one is the hero to trigger zones.
class IPlayerCharacter {
 public:
  /// The gold-collect effect, restarted.
  virtual void GoldCollectParticle() = 0;

 protected:
  ~IPlayerCharacter() = default;
};

/// LevelManager: the one entry for experience.
class IExperienceReceiver {
 public:
  virtual void AddXP(float earnedXP) = 0;

 protected:
  ~IExperienceReceiver() = default;
};

/// SavesManager: whether the tutorial's first part is done (or the tutorial is off).
class ITutorialProgress {
 public:
  virtual bool IsTutorialCompleted() const = 0;

 protected:
  ~ITutorialProgress() = default;
};

/// BuildUpgradeSystem: the energy monument's build state (1 = built).
class IPermanentUpgrades {
 public:
  virtual int EnergyMonumentState() const = 0;

 protected:
  ~IPermanentUpgrades() = default;
};

/// MainUIContext: the HUD's extra-energy bar.
class IHudEnergyBar {
 public:
  virtual bool IsExtraEnergyBar() const = 0;
  virtual void SetExtraEnergyBar(bool shown) = 0;

 protected:
  ~IHudEnergyBar() = default;
};

/// NONE until a mode switch exists and has run.
inline WorldModes CurrentWorldMode(const engine::World& world) {
  const auto* source = world.Instance<IWorldModeSource>();
  return source ? source->GetCurrentMode() : WorldModes::NONE;
}

/// Without the tutorial saves nothing is reset: completed.
inline bool IsTutorialCompleted(const engine::World& world) {
  const auto* progress = world.Instance<ITutorialProgress>();
  return progress ? progress->IsTutorialCompleted() : true;
}

/// Not built without the build upgrades.
inline int EnergyMonumentState(const engine::World& world) {
  const auto* upgrades = world.Instance<IPermanentUpgrades>();
  return upgrades ? upgrades->EnergyMonumentState() : 0;
}

}  // namespace core
