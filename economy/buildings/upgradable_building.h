#pragma once
// The base of the town's upgradable buildings: a stored level (key: the
// building's Id, default 1) that rises by paid upgrades, each of which may
// take wall-clock time measured by a SerializableTimer under the same Id. The
// upgrade keeps running while the game is closed: the next creation of the
// building resumes it, or raises the level at once when it ended meanwhile.
//
// The building's row in the game data (GameData.BuildingUpgrades, by Id)
// gives the prices: the upgrade from level L costs entry L - 1 of
// UpgradePrice, in beans, and the top level is the list's length + 1.
//
// A scene component. The town's buildings find two rows of their row's
// Upgrades by the label texts set on their scene object: a value row (what
// the level buys) and the upgrade times; a level label shows the level.
// Subclasses say what the value row means and may time upgrades otherwise.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config/game_data.h"
#include "economy/buildings/serializable_timer.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "screens/windows/upgrade_building_window_context.h"

namespace engine {
class GameObject;
}

namespace economy {

inline constexpr const char* kBuildingIsUpgradingText = "Building is currently upgrading";
inline constexpr const char* kMaxLevelReachedText = "Max level reached";
inline constexpr const char* kBuildingUpgradedText = "Building upgraded to level ";

class UpgradableBuilding : public engine::Component {
 public:
  // --- Set on the scene object ---
  std::string Id;  ///< Names the building's configuration row and stems its keys. [Limit: a BuildingId of the game data]
  /// The upgrade progress bar's fill; its parent, the bar's holder, is shown
  /// while an upgrade runs. May be absent.
  engine::Handle<engine::GameObject> ProgressBarFill;
  /// The label of the row of upgrade times.
  std::string UpgradeTimeLabel = "UpgradeTime";
  /// Shows the level; may be absent.
  engine::Handle<engine::Text3D> _levelLabel;

  template <class T>
  static void BaseFields(engine::FieldList<T>& f) {
    using B = UpgradableBuilding;
    f("Id", static_cast<std::string T::*>(&B::Id))(
        "ProgressBarFill", static_cast<engine::Handle<engine::GameObject> T::*>(&B::ProgressBarFill));
  }
  /// The upgrade times' label and the level label, after the building's own labels.
  template <class T>
  static void LabelFields(engine::FieldList<T>& f) {
    using B = UpgradableBuilding;
    f("UpgradeTimeLabel", static_cast<std::string T::*>(&B::UpgradeTimeLabel))(
        "_levelLabel", static_cast<engine::Handle<engine::Text3D> T::*>(&B::_levelLabel));
  }

  UpgradableBuilding() = default;
  ~UpgradableBuilding() override;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDestroyed() override;

  int Level() const;
  int MaxLvl() const;
  bool MaxLvlReached() const { return Level() >= MaxLvl(); }
  /// An upgrade was started and has not ended.
  bool IsUpgrading();
  /// Beans for the upgrade from the current level; 0 at the top level.
  int UpgradePrice() const;
  /// The configuration row as it was when the building was made (null when
  /// the game data has none for Id). The building keeps its own copy, since
  /// the game data may be replaced meanwhile and its rows are looked up by
  /// pointer.
  const core::BuildingUpgradeData* BuildingData() const { return buildingData_ ? &*buildingData_ : nullptr; }
  SerializableTimer* UpgradeTimer() { return upgradeTimer_.get(); }
  /// The ids of the building's Upgrades rows; none without an Id or a row.
  std::vector<std::string> UpgradeLabels() const;
  /// The row's value at that level; 0 without a row.
  static float ValueAt(const core::UpgradeUnitData* row, int level);
  /// "Level" translated, a space, then the level number, on the level label.
  void UpdateLevelLabel();

  /// Seconds that the upgrade from the current level takes.
  double UpgradeSeconds() { return GetUpgradeTime(); }
  /// Whether an upgrade may start now; when not, logs why as an error.
  bool CanStartUpgrade();
  /// Starts the upgrade to the next level; the caller has already paid. An
  /// upgrade already running, or the top level, is refused (logged) and
  /// nothing changes.
  void UpgradeBuilding();
  /// Pays the price in beans and starts the upgrade; true when it did. A
  /// refused upgrade takes nothing: it is checked before paying. Not enough
  /// beans changes nothing.
  bool PayAndUpgrade();
  /// Level + 1, stored, then OnBuildingUpgraded.
  void UpgradeBuildingInternal();

  /// Fills the upgrade window with this building (its picture from the
  /// BuildingStats on the same object, level, price, timer, the properties
  /// of AddUpgradeProperties and PayAndUpgrade as the action) and opens it.
  void OpenUpgradeWindow();
  /// Closes the upgrade window when this building opened it.
  void CloseUpgradeWindow();
  /// Refills the upgrade window when it is open with this building.
  void UpdateWindowIfOpened();
  /// The upgrade window is open (or opening) with this building.
  bool IsUpgradeWindowSender() const;

  /// The ids of the game data's building rows, in order.
  static std::vector<std::string> BuildingIds(engine::World& world);

 protected:
  /// Logs the new level, refills an upgrade window open with this building
  /// and updates the level label.
  virtual void OnBuildingUpgraded();
  /// The property lines of the window, in display order (none by default).
  virtual void AddUpgradeProperties(screens::UpgradeWindowDto& dto) { (void)dto; }
  /// Seconds that the upgrade from the current level takes (0: at once); by
  /// default the upgrade times row's value at the level.
  virtual double GetUpgradeTime() { return ValueAt(upgradeTimeData_, Level()); }

  /// Finds the value row by its label, then the upgrade times row; a missing
  /// one is a configuration error (logged).
  void FindRows(const std::string& valueLabel);
  /// The value row (null before FindRows or when missing).
  const core::UpgradeUnitData* ValueData() const { return valueData_; }
  /// The value row's value at the current level; 0 without the row.
  float Value() const { return ValueAt(valueData_, Level()); }

 private:
  engine::Routine WaitForUpgrade();
  void StartWaiting();
  void ShowProgressBar();
  const core::UpgradeUnitData* FindRow(const std::string& label);

  std::unique_ptr<core::StorageIntVar> buildingLevel_;
  std::unique_ptr<SerializableTimer> upgradeTimer_;
  std::optional<core::BuildingUpgradeData> buildingData_;
  engine::RoutineHandle upgradeTimerHandle_;
  const core::UpgradeUnitData* valueData_ = nullptr;
  std::string rowPath_;  ///< Where the building's row stands in the game data.
  const core::UpgradeUnitData* upgradeTimeData_ = nullptr;
};

}  // namespace economy
