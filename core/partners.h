#pragma once
// What core asks of the rest of the game, and what the day cycle, the world
// mode switch and the start of play call there. Each partner is a small
// interface that its owner's component implements beside engine::Component,
// reached one of two ways, as noted on each:
//
// - "single instance": registered by its owner as the world's instance,
//   world().SetInstance<core::ITutorialController>(this) in OnCreated and
//   world().ClearInstance<core::ITutorialController>(this) in OnDestroyed;
// - "found by type": the first live scene component implementing it
//   (engine::World::FindObjectOfType, which sees through to interfaces).
//
// Screen contexts are reached by class name in the binding registry
// ("MainUIContext.IsInventoryButton"); the few operations there that are not
// bound values or commands are the Ixxx interfaces near the end, which the
// context classes implement.
//
// A partner that is absent is skipped, as missing objects are everywhere;
// the helpers say what an absent partner means. Every layer above core keeps
// its own partners the same way, in <layer>/partners.h.

#include <string>

#include "core/state/game_enums.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/observable.h"
#include "engine/world.h"

namespace core {

// --- State and the day cycle (single instances) ---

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
  /// The gem-collect effect, restarted.
  virtual void GemCollectParticle() {}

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

/// DragArea: the camera area's drag of this frame, already scaled by the
/// player's sensitivity and inversion; the follow camera takes it once a
/// frame and clears it. Single instance; without one the camera reads the
/// engine's drag and the two preferences itself.
class ICameraDragArea {
 public:
  virtual engine::Vec2 Delta() const = 0;
  virtual void ClearDelta() = 0;

 protected:
  ~ICameraDragArea() = default;
};

/// Preference keys of the camera settings: 0/1, and 0..1 along the sensitivity range.
inline constexpr const char* kInverseCameraOnKey = "InverseCameraOn";
inline constexpr const char* kCameraSensitivityKey = "CameraSensitivityValue";
inline constexpr float kDefaultCameraSensitivity = 0.5f;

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


class ModeChanger;

// --- Army (defence) ---

/// WallManager, CastleDefenceLineManager, GuardManager, PatrolManager; found by type.
class IPostManager {
 public:
  virtual ~IPostManager() = default;
  /// Which of the four it is (the rest post has no mode).
  virtual UnitLocation Post() const = 0;
  virtual void SetArmyMode(int modeNum) = 0;
  /// The replay, after every living defender was destroyed: all places
  /// free, the unit lists empty (live counters are left to the rebuild).
  virtual void RefreshPositions() = 0;
};

/// GuardManager as the gate sees it; found by type.
class IGateGuards {
 public:
  virtual ~IGateGuards() = default;
  /// Units in the current guard list (each softens a blow on the gate).
  virtual int GuardCount() const = 0;
  /// Every guard flinches, then holds the gate (or stands ready once broken).
  virtual void AllGuardsTakeDamageFromGate(bool gateBroken) = 0;
};

/// NewCaptainAI; found by type at every army switch.
class ICaptainAI {
 public:
  virtual ~ICaptainAI() = default;
  virtual void SetMode(int modeNum) = 0;
};

/// NewPrincessAI; found by type at every army switch.
class IPrincessAI {
 public:
  virtual ~IPrincessAI() = default;
  virtual void SetMode(int modeNum) = 0;
};

/// HeroesController (the captain and the princess); found by type.
class IHeroesController {
 public:
  virtual ~IHeroesController() = default;
  virtual void ResetHeroesHP() = 0;
  virtual void RespawnHeroes() = 0;
  /// A hero unit fell (heroNumber 0 is the captain): his shrine shows it.
  virtual void HeroDie(int heroNumber) = 0;
  /// The captain-alive flag (cleared by his death, set by a spawn or purchase).
  virtual void SetCaptainAlive(bool alive) = 0;
  /// Stores the captain-alive flag (the victory's next day).
  virtual void SaveHeroesStatus() {}
};

/// ArmyStartSpawner; single instance.
class IArmyStartSpawner {
 public:
  virtual ~IArmyStartSpawner() = default;
  virtual void SpawnArmy() = 0;
  /// A rebuild from the saved counters is under way: a unit counted at its
  /// post meanwhile would be read back from the counters and made twice.
  virtual bool Rebuilding() const { return false; }
};

/// NewPopulationController's live counts; found by type.
class IPopulationCounts {
 public:
  virtual ~IPopulationCounts() = default;
  virtual int LiveCount(UnitLocation post, UnitType type) const = 0;
  /// Places the post has left for the type (melee places are shared, the
  /// rest's hold all three types); negative when not known.
  virtual int EmptyPlaces(UnitLocation post, UnitType type) const { return -1; }
};

/// NewPopulationController's zeroing of its live counts before the army is
/// rebuilt; found by type.
class IPopulationReset {
 public:
  virtual ~IPopulationReset() = default;
  virtual void ResetAllValues() = 0;
};

/// BarracksManager's placement of units on the ground; single instance,
/// registered while the manager is also on the bus, so the army roster
/// holds due units until it is there.
class IArmyUnitPlacer {
 public:
  virtual ~IArmyUnitPlacer() = default;
  /// A copy of the type's template at point (dropped to the ground, no
  /// rotation), ordered to post; false when no unit could be made.
  virtual bool PlaceUnitAt(UnitType type, UnitLocation post, const engine::Vec3& point) = 0;
  /// How many of the type the post can hold; negative when the placer does not know.
  virtual int PlacesAt(UnitType type, UnitLocation post) const { return -1; }
};

/// The hero's Defender record, on the hero controller's object.
class IDefenderEnemies {
 public:
  virtual ~IDefenderEnemies() = default;
  virtual void ClearCurrentEnemies() = 0;
};

// --- Living town ---

/// NPCsManager; found by type.
class INPCsManager {
 public:
  virtual ~INPCsManager() = default;
  virtual void SetPieceMode() = 0;
  virtual void SetPrepareMode() = 0;
  virtual void SetWarMode() = 0;
  /// Every townsperson back at once (a lost wave's replay).
  virtual void QuickNPCsRespawn() {}
};

/// AnimalsController; found by type.
class IAnimalsController {
 public:
  virtual ~IAnimalsController() = default;
  virtual void SpawnAnimals() = 0;
  virtual void AnimalsRunAway() = 0;
};

/// SimpleDragonAI, the raiding dragon; on the dragon's collider object or a parent.
class IDragon {
 public:
  virtual ~IDragon() = default;
  /// Health falls by value; at no health left the dragon dies.
  virtual void DecreaseHealth(int value) = 0;
};

// --- War ---

/// NewWaveSpawner; found by type.
class IWaveSpawner {
 public:
  virtual ~IWaveSpawner() = default;
  virtual void MainCallWave() = 0;
  virtual void LaunchAttack() = 0;
  /// 0 only for the tutorial's first wave.
  virtual int WaveNumber() const = 0;
};

// --- Town economy ---

/// ChestsManager; found by type.
class IChestsManager {
 public:
  virtual ~IChestsManager() = default;
  virtual void SpawnAndActivateChests() = 0;
  virtual void DestroyAndDeactivateChests() = 0;
};

/// BuildUpgradeSystem; found by type.
class IBuildUpgradeSystem {
 public:
  virtual ~IBuildUpgradeSystem() = default;
  virtual void DestroyBricksLeft() = 0;
  virtual void SpawnBuildBricks() = 0;
  virtual void SpawnAllUpgrades() = 0;
  virtual void DestroyRoomUpgrades() = 0;
};

/// ItemsShop, on each child of the mode switch's stall parent.
class IItemsShop {
 public:
  virtual ~IItemsShop() = default;
  virtual void SpawnItems() = 0;
  virtual void RemoveAllItems() = 0;
};

/// OpenDoorController; every one of the scene, found by type.
class IOpenDoorController {
 public:
  virtual ~IOpenDoorController() = default;
  /// The door's room has a part that can be hidden.
  virtual bool HasOffPart() const = 0;
  virtual void TurnOffRoom() = 0;
};

/// BarracksBuilding; single instance.
class IBarracksBuilding {
 public:
  virtual ~IBarracksBuilding() = default;
  /// Closes the building-upgrade window when this building opened it.
  virtual void CloseUpgradeWindow() = 0;
};

/// NewspaperController, the daily paper's stand; found by type.
class INewspaperController {
 public:
  virtual ~INewspaperController() = default;
  /// The paper has an issue of that number.
  virtual bool IsThereThisDaysPaper(int issue) const = 0;
  /// The stand shows the day and stores it ("CurrentDay"), read or not.
  virtual void SetDailyPaper(int day, bool read) = 0;
};

// --- The hero ---

/// The hero's controller (CharacterController); found by type. Its object's
/// transform is the hero's pose.
class IHeroController {
 public:
  virtual ~IHeroController() = default;
  virtual bool IsClimbing() const = 0;
  virtual void StopClimbing() = 0;
  /// Off a ladder at once, standing (a move that puts him elsewhere comes next).
  virtual void LeaveLadderAtOnce() {}
  /// The hero rides.
  virtual bool OnHorse() const = 0;
  virtual void StartLookingForEnemies() = 0;
  virtual void StopLookingForEnemies() = 0;
  /// A lost wave's replay: the controller on again, full health and energy at the spawn point.
  virtual void RespawnAfterDeath() {}
};

/// HorsieController.
class IHorse {
 public:
  virtual ~IHorse() = default;
  /// Dismounts with no target point.
  virtual void Unmount() = 0;
};

/// CharArmorsAndOther, the hero's equipment; found by type.
class IHeroEquipment {
 public:
  virtual ~IHeroEquipment() = default;
  virtual void FullWarClothsOn() = 0;
  /// The horse the hero rides or last used, or null.
  virtual IHorse* InteractedHorse() const = 0;
};

/// StablesPlaces; found by type.
class IStablesPlaces {
 public:
  virtual ~IStablesPlaces() = default;
  virtual void GetSavedValues() = 0;
  virtual void DestroyAllHorses() = 0;
  /// A stabled horse the stable girl can pet.
  virtual bool HorsesAvailable() const { return false; }
  /// Where she stands to pet one.
  virtual engine::Vec3 FindPetPoint() const { return engine::Vec3(0); }
};

/// LevelManager; single instance.
class ILevelManager {
 public:
  virtual ~ILevelManager() = default;
  /// The hero's level (_curlevel).
  virtual int CurrentLevel() const = 0;
};

// --- Tutorial ---

/// TutorialController; single instance. Each caller decides whether its
/// step may start; the controller only runs the steps.
class ITutorialController {
 public:
  virtual ~ITutorialController() = default;
  /// The tutorial is switched on (set on the scene object).
  virtual bool TutorialActive() const = 0;
  /// False only between the barracks step and the wall step: the barracks
  /// window then runs its own tutorial arrows, and its close starts step 7.
  virtual bool BarrackTutorialCompleted() const { return true; }
  virtual void CaptainFromTutorToRegularAI() = 0;
  virtual void TutorialStep2() = 0;
  /// A weapon was equipped.
  virtual void TutorialStep3() {}
  /// The barracks window closed during the barracks step.
  virtual void TutorialStep7() {}
  virtual void TutorialStep11() = 0;
  /// The first victory's step.
  virtual void TutorialStep12() {}
  virtual void TutorialStep13() = 0;
  virtual void TutorialStep14() = 0;
  /// The mode information window closed while marked for the tutorial.
  virtual void TutorialStep15() {}
  /// The progress window closed.
  virtual void TutorialStep16() {}
};

// --- Screens: operations that are not bound values or commands ---

/// BaseWindowContext.
class IWindowContext {
 public:
  virtual ~IWindowContext() = default;
  /// When open: closes with the close animation.
  virtual void CloseWindow() = 0;
  /// Hidden and closed at once, its closing notifications run once, so that
  /// it opens again next time.
  virtual void HideAtOnce() = 0;
};

/// ModeChangeContext, the mode banner.
class IModeBanner {
 public:
  virtual ~IModeBanner() = default;
  virtual void StartGame() = 0;
  virtual void StartPrepareModeAnnounce() = 0;
};

/// MainUIContext's small titled notice.
class IHudNotices {
 public:
  virtual ~IHudNotices() = default;
  /// icon: a sprite name, empty for none.
  virtual void ShowSmallNotificationWithTitle(bool withIcon, const std::string& title, const std::string& text,
                                              const std::string& icon) = 0;
};

/// ArmyManagementWidowContext: told which mode switch to read.
class IArmyManagementWindow {
 public:
  virtual ~IArmyManagementWindow() = default;
  virtual void SetModeChanger(ModeChanger& modeChanger) = 0;
};

/// A partner found by type on first use and kept while its component lives;
/// looked up again once it is gone, so partners of a later scene are found.
template <class I>
class PartnerRef {
 public:
  I* Get(const engine::World& world) {
    if (auto* c = handle_.Get(); c && !c->Destroyed()) return dynamic_cast<I*>(c);
    I* found = world.FindObjectOfType<I>();
    handle_ = engine::Handle<engine::Component>(dynamic_cast<engine::Component*>(found));
    return found;
  }

 private:
  engine::Handle<engine::Component> handle_;
};

/// The object of a partner that is a component, or null.
template <class I>
engine::GameObject* ObjectOf(I* partner) {
  auto* c = dynamic_cast<engine::Component*>(partner);
  return c ? &c->gameObject() : nullptr;
}

}  // namespace core
