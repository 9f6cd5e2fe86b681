#pragma once
// The world side of the mode switch: SetMode applies a mode to everything in
// the scene in one fixed order (the army, the townsfolk and animals, the
// wave, shops, chests, stables, build upgrades, the hero, the HUD, the mode
// label, three object lists, the open windows and the rooms). It keeps its
// own copy of the mode, which many components read directly.
//
// A scene component, the world's single instance while it lives (also as
// the IWorldModeSource that the player state reads). Partners are found by
// type (core/partners.h) and skipped when absent; windows are reached
// by class name.

#include <string>
#include <vector>

#include "core/partners.h"
#include "engine/handle.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace core {

class ModeChanger final : public engine::Component, public IWorldModeSource {
 public:
  using Modes = WorldModes;
  /// The war hides _diappearInWarObjects this long after it begins. Seconds.
  static constexpr double kVanishDelay = 1;
  /// Build bricks the next peace lays out: drawn from 1 to this.
  static constexpr int kMaxSpawnedBricks = 2;

  engine::Handle<engine::Text3D> _modeTextUI;  ///< The mode label.
  engine::Colour _greenColor{0.2f, 0.8f, 0.3f, 1};   ///< Label colour of peace.
  engine::Colour _orangeColor{1, 0.6f, 0.1f, 1};     ///< Of preparation.
  engine::Colour _redColor{0.9f, 0.15f, 0.1f, 1};    ///< Of war.
  /// Its children are the shop stalls; its parent holds them all.
  engine::Handle<engine::GameObject> _shopsWithRespawnItems;
  /// Shown in peace and preparation, hidden 1 s into war; the first is the
  /// sit places, hidden until the third tutorial part is done.
  std::vector<engine::Handle<engine::GameObject>> _diappearInWarObjects;
  std::vector<engine::Handle<engine::GameObject>> _appearInWarObjects;  ///< Shown only in war.
  engine::Handle<engine::GameObject> _woundedSoldier;                   ///< Shown only in preparation.
  /// The outdoor town objects that the doors hide while the hero is indoors.
  std::vector<engine::Handle<engine::GameObject>> _diappearMainLocationObjects;

  static void Fields(engine::FieldList<ModeChanger>& f) {
    f("_modeTextUI", &ModeChanger::_modeTextUI)("_greenColor", &ModeChanger::_greenColor)(
        "_orangeColor", &ModeChanger::_orangeColor)("_redColor", &ModeChanger::_redColor)(
        "_shopsWithRespawnItems", &ModeChanger::_shopsWithRespawnItems)(
        "_diappearInWarObjects", &ModeChanger::_diappearInWarObjects)("_appearInWarObjects", &ModeChanger::_appearInWarObjects)(
        "_woundedSoldier", &ModeChanger::_woundedSoldier)("_diappearMainLocationObjects", &ModeChanger::_diappearMainLocationObjects);
  }

  /// Set before a non-peace start: the next switch to peace leaves the
  /// townsfolk alone. Cleared at the end of every switch to peace or preparation.
  bool SkipPeaceMode = false;

  static ModeChanger* I(const engine::World& world) { return world.Instance<ModeChanger>(); }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

  /// Applies mode 0, 1 or 2 when it differs from the current one; always ends
  /// by copying the current mode into CurrentMode.
  void SetMode(int modeNum);
  /// The mode for the army: the four post managers in war, then the captain
  /// and the princess when present and active.
  void ChangeArmyMode(int modeNum);
  /// Closes the windows, then shows the HUD.
  void TurnOffAllUIs();
  /// Every door whose room has a part that can be hidden turns it off.
  void TurnOffAllRooms();
  /// The sit places are shown again (the end of the tutorial).
  void OnSitPlaces();
  /// Forwards to the day cycle's skip.
  void NextMode();
  Modes GetCurrentMode() const override { return _currentMode; }

  // What the original kept in statics lives with the world.
  /// The mode of the last SetMode call of any mode switch; NONE before any.
  static Modes CurrentMode(const engine::World& world);
  static bool MainLocationIsOn(const engine::World& world);
  /// Show or hide every outdoor object, then record it.
  static void MainLocationOn(engine::World& world);
  static void MainLocationOff(engine::World& world);
  static std::vector<engine::Handle<engine::GameObject>>& DiappearMainLocationObjects(engine::World& world);

  /// The war's vanish step is pending.
  bool VanishPending() const { return IsRoutineRunning(vanish_); }

 private:
  void SwitchToPrepare();
  void SwitchToWar();
  void SwitchToPeace();
  engine::Routine HideInWar();
  void SetLabel(const std::string& text);
  void SetLabelColour(const engine::Colour& colour);
  void HideHeroClimbing();
  void StandUpIfSitting();
  bool TutorialPart1() const;
  bool TutorialPart2() const;
  bool TutorialPart3() const;

  Modes _currentMode = Modes::NONE;
  engine::RoutineHandle vanish_;
  PartnerRef<INPCsManager> npcs_;
  PartnerRef<IAnimalsController> animals_;
  PartnerRef<IWaveSpawner> waveSpawner_;
  PartnerRef<IChestsManager> chests_;
  PartnerRef<IBuildUpgradeSystem> buildUpgrades_;
  PartnerRef<IStablesPlaces> stables_;
  PartnerRef<IHeroController> hero_;
  PartnerRef<IHeroEquipment> equipment_;
  PartnerRef<IHeroesController> heroes_;
};

/// The world-wide part of the mode switch: outlives any one ModeChanger.
class ModeChangerState final : public engine::WorldSystem {
 public:
  explicit ModeChangerState(engine::World&) {}
  WorldModes currentMode = WorldModes::NONE;
  bool mainLocationIsOn = true;
  std::vector<engine::Handle<engine::GameObject>> diappearMainLocationObjects;
};

}  // namespace core
