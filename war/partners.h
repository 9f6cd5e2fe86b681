#pragma once
// What the war reads from and tells the rest of the game: the saves' wave
// number and tutorial tests, the day cycle's can-win flag, the hero's level,
// the sound hub, the defending army and the pickups the loot makes. An
// absent owner reads as the default given here, as missing objects are
// skipped everywhere.

#include <string>

#include "core/flow/main_game_controller.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "engine/world.h"

namespace war {

/// The stored wave number (default 1).
inline int StoredWaveNumber(const engine::World& w) {
  const auto* saves = core::SavesManager::I(w);
  return saves ? saves->GetWaveNumber() : core::SavesManager::kDefaultWaveNumber;
}
inline bool TutorialCompleted(const engine::World& w) { return core::IsTutorialCompleted(w); }
/// The tutorial is switched on (off without a tutorial in the scene).
inline bool TutorialActive(const engine::World& w) {
  const auto* tutorial = w.Instance<core::ITutorialController>();
  return tutorial && tutorial->TutorialActive();
}
/// The running war may still be won (true before a day cycle exists).
inline bool CanWin(const engine::World& w) {
  const auto* cycle = w.FindSystem<core::MainGameController>();
  return !cycle || cycle->CanWin;
}
inline void SetCanWin(engine::World& w, bool canWin) { core::MainGameController::Of(w).CanWin = canWin; }
inline void AddExperience(engine::World& w, float xp) {
  if (auto* e = w.Instance<core::IExperienceReceiver>()) e->AddXP(xp);
}
inline core::AudioManager* SoundHub(const engine::World& w) { return core::AudioManager::I(w); }

/// The defending army as the end of a war sees it (the population
/// controller); single instance.
class IDefendingArmy {
 public:
  /// The victory cry, then every living unit celebrates.
  virtual void StartCelebrating() = 0;
  /// A lost wave's replay: every living unit's object goes.
  virtual void DestroyArmy() = 0;

 protected:
  ~IDefendingArmy() = default;
};

/// CastleCatapultAI, the castle's own catapults; every one found by type.
class ICastleCatapult {
 public:
  virtual void StartFiring() = 0;
  virtual void StopFiring() = 0;

 protected:
  ~ICastleCatapult() = default;
};

/// The pickup registry as the loot sees it (AllItemsNeeded); found by type.
/// Each call names the template of one pickup.
class ILootRegistry {
 public:
  virtual std::string GetBigCoin() = 0;
  virtual std::string GetGem() = 0;
  /// itemType: 0 armour, 1 helmet, 2 weapon; bestFound: the best number found so far.
  virtual std::string GetItemLoot(int itemType, int bestFound, bool higher) = 0;
  virtual std::string GetRandomCard() = 0;

 protected:
  ~ILootRegistry() = default;
};

/// An equipment pickup (WearingItem); on the pickup's object.
class ILootItem {
 public:
  /// Raises the best-found number of the item's type to this item's.
  virtual void SaveHighestValueFound() = 0;

 protected:
  ~ILootItem() = default;
};

}  // namespace war
