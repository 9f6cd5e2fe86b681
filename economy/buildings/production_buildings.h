#pragma once
// The town's upgradable buildings: the barracks (its level is the army size
// its window shows), the blacksmith (arrows), the farms and the fortress
// (coins). Each finds two rows of its configuration row's Upgrades by the
// label texts set on its scene object: a value row and the upgrade times.

#include <functional>
#include <string>
#include <vector>

#include "economy/buildings/building_with_spawner.h"
#include "core/partners.h"
#include "core/zones/player_trigger_controller.h"
#include "screens/partners.h"

namespace economy {

class FarmBuilding;

/// One line of a building's upgrade window: what it is, its value now and
/// what the next level adds (empty when the next level has no entry of its own).
struct BuildingProperty {
  std::string name, value, delta;
};

/// Shared by the four: the level label and the rows found by label text.
class BuildingLabels {
 public:
  /// Two decimals, ties to even.
  static double Round2(double x);
  /// The shortest text that reads back as the number: 7.5, 10, 0.33333334.
  static std::string General(double x);
  static std::string General(float x);
  /// "{0}/" then the translated "min".
  static std::string PerMinute(engine::World& world, const std::string& number);
  /// The row's value at level and, when the row has an entry for exactly
  /// level + 1, the figure for level + 1 minus that for level; `figure`
  /// turns a row value into the number shown, `text` a number into its text.
  static BuildingProperty Line(engine::World& world, const std::string& nameTerm, const core::UpgradeUnitData* row,
                               int level, const std::function<double(float)>& figure,
                               const std::function<std::string(double)>& text);
  /// "Level" translated, a space, then the level number.
  static void UpdateLevelLabel(engine::Handle<engine::Text3D>& label, UpgradableBuilding& building);
  /// The building's row with that id; a missing one is a configuration error (logged).
  static const core::UpgradeUnitData* Row(UpgradableBuilding& building, const std::string& label);
  /// The ids of the building's Upgrades rows; none without an Id or a row.
  static std::vector<std::string> UpgradeLabels(const UpgradableBuilding& building);
  /// The line added to the window's data.
  static void AddTo(engine::World& world, screens::UpgradeWindowDto& dto, const BuildingProperty& line);
  /// The row's value at that level; 0 without a row.
  static float ValueAt(const core::UpgradeUnitData* row, int level);
};

class BarracksBuilding final : public UpgradableBuilding, public screens::IInitValues, public core::IBarracksBuilding {
 public:
  std::string ArmyUpgradeLabel = "Army", UpgradeTimeLabel = "UpgradeTime";
  engine::Handle<engine::Text3D> _levelLabel;
  static void Fields(engine::FieldList<BarracksBuilding>& f) {
    BaseFields(f);
    f("ArmyUpgradeLabel", &BarracksBuilding::ArmyUpgradeLabel)("UpgradeTimeLabel", &BarracksBuilding::UpgradeTimeLabel)(
        "_levelLabel", &BarracksBuilding::_levelLabel);
  }
  static BarracksBuilding* I(engine::World& world) { return world.FindObjectOfType<BarracksBuilding>(); }

  void OnCreated() override;
  void OnDestroyed() override;
  /// The mode switch closes the window as peace begins.
  void CloseUpgradeWindow() override { UpgradableBuilding::CloseUpgradeWindow(); }
  /// The army size at the current level.
  float ArmySize() const { return BuildingLabels::ValueAt(_armyData, Level()); }
  const core::UpgradeUnitData* ArmyData() const { return _armyData; }
  void UpdateLevelLabel() { BuildingLabels::UpdateLevelLabel(_levelLabel, *this); }
  /// The level labels of the barracks, the fortress, every farm and the blacksmith.
  void UpdateAllBuildingsLevelLables();
  /// The start of play: the level labels are first written here.
  void InitValues() override { UpdateAllBuildingsLevelLables(); }
  std::vector<std::string> UpgradeLabels() const { return BuildingLabels::UpgradeLabels(*this); }
  /// "Army size": the army value, and what the next level adds.
  BuildingProperty Property();

 protected:
  double GetUpgradeTime() override { return BuildingLabels::ValueAt(_upgradeTimeData, Level()); }
  void AddUpgradeProperties(screens::UpgradeWindowDto& dto) override {
    BuildingLabels::AddTo(world(), dto, Property());
  }
  void OnBuildingUpgraded() override;

 private:
  const core::UpgradeUnitData* _armyData = nullptr;
  const core::UpgradeUnitData* _upgradeTimeData = nullptr;
  std::vector<engine::Handle<FarmBuilding>> _farms;
};

class BlacksmithBuilding final : public BuildingWithSpawner {
 public:
  std::string ArrowsUpgradeLabel = "Arrows", UpgradeTimeLabel = "UpgradeTime";
  engine::Handle<engine::Text3D> _levelLabel;
  static void Fields(engine::FieldList<BlacksmithBuilding>& f) {
    SpawnerFields(f);
    f("ArrowsUpgradeLabel", &BlacksmithBuilding::ArrowsUpgradeLabel)(
        "UpgradeTimeLabel", &BlacksmithBuilding::UpgradeTimeLabel)("_levelLabel", &BlacksmithBuilding::_levelLabel);
  }
  static BlacksmithBuilding* I(engine::World& world) { return world.FindObjectOfType<BlacksmithBuilding>(); }

  void OnCreated() override;
  const core::UpgradeUnitData* ArrowsData() const { return _arrowsData; }
  void UpdateLevelLabel() { BuildingLabels::UpdateLevelLabel(_levelLabel, *this); }
  std::vector<std::string> UpgradeLabels() const { return BuildingLabels::UpgradeLabels(*this); }
  /// "Arrows": arrows a minute, to two decimals.
  BuildingProperty Property();

  /// Seconds per arrow at the current level.
  float GetObjectSpawnTime() override { return BuildingLabels::ValueAt(_arrowsData, Level()); }
  int GetItemsPerSpawn() override { return 1; }
  int GetMaxStacks() override;

 protected:
  double GetUpgradeTime() override { return BuildingLabels::ValueAt(_upgradeTimeData, Level()); }
  void AddUpgradeProperties(screens::UpgradeWindowDto& dto) override {
    BuildingLabels::AddTo(world(), dto, Property());
  }
  void OnBuildingUpgraded() override;
  void OnItemsCollected(int count) override;
  const char* NewsName() const override { return "blacksmith"; }
  const char* GoodsName() const override { return "arrows"; }

 private:
  const core::UpgradeUnitData* _arrowsData = nullptr;
  const core::UpgradeUnitData* _upgradeTimeData = nullptr;
};

class FarmBuilding final : public BuildingWithSpawner {
 public:
  std::string CoinsUpgradeLabel = "Coins", UpgradeTimeLabel = "UpgradeTime";
  engine::Handle<engine::Text3D> _levelLabel;
  static void Fields(engine::FieldList<FarmBuilding>& f) {
    SpawnerFields(f);
    f("CoinsUpgradeLabel", &FarmBuilding::CoinsUpgradeLabel)("UpgradeTimeLabel", &FarmBuilding::UpgradeTimeLabel)(
        "_levelLabel", &FarmBuilding::_levelLabel);
  }

  void OnCreated() override;
  const core::UpgradeUnitData* CoinsData() const { return _coinsData; }
  void UpdateLevelLabel() { BuildingLabels::UpdateLevelLabel(_levelLabel, *this); }
  std::vector<std::string> UpgradeLabels() const { return BuildingLabels::UpgradeLabels(*this); }
  /// "Coins": coins a minute, unrounded.
  BuildingProperty Property();

  float GetObjectSpawnTime() override;
  /// Coins per stack at the current level, truncated toward zero.
  int GetItemsPerSpawn() override { return int(BuildingLabels::ValueAt(_coinsData, Level())); }
  int GetMaxStacks() override;

 protected:
  double GetUpgradeTime() override { return BuildingLabels::ValueAt(_upgradeTimeData, Level()); }
  void AddUpgradeProperties(screens::UpgradeWindowDto& dto) override {
    BuildingLabels::AddTo(world(), dto, Property());
  }
  void OnBuildingUpgraded() override;
  void OnItemsCollected(int count) override;
  const char* NewsName() const override { return "farm"; }
  const char* GoodsName() const override { return "coins"; }

 private:
  const core::UpgradeUnitData* _coinsData = nullptr;
  const core::UpgradeUnitData* _upgradeTimeData = nullptr;
};

class FortressBuilding final : public BuildingWithSpawner {
 public:
  std::string CoinsUpgradeLabel = "Coins", PopulationUpgradeLabel = "Population", UpgradeTimeLabel = "UpgradeTime";
  engine::Handle<engine::Text3D> _levelLabel;
  static void Fields(engine::FieldList<FortressBuilding>& f) {
    SpawnerFields(f);
    f("CoinsUpgradeLabel", &FortressBuilding::CoinsUpgradeLabel)(
        "PopulationUpgradeLabel", &FortressBuilding::PopulationUpgradeLabel)(
        "UpgradeTimeLabel", &FortressBuilding::UpgradeTimeLabel)("_levelLabel", &FortressBuilding::_levelLabel);
  }
  static FortressBuilding* I(engine::World& world) { return world.FindObjectOfType<FortressBuilding>(); }

  void OnCreated() override;
  const core::UpgradeUnitData* CoinsData() const { return _coinsData; }
  void UpdateLevelLabel() { BuildingLabels::UpdateLevelLabel(_levelLabel, *this); }
  std::vector<std::string> UpgradeLabels() const { return BuildingLabels::UpgradeLabels(*this); }
  /// "Coins": coins a minute, to two decimals.
  BuildingProperty Property();

  float GetObjectSpawnTime() override;
  int GetItemsPerSpawn() override { return int(BuildingLabels::ValueAt(_coinsData, Level())); }
  int GetMaxStacks() override;

 protected:
  double GetUpgradeTime() override { return BuildingLabels::ValueAt(_upgradeTimeData, Level()); }
  void AddUpgradeProperties(screens::UpgradeWindowDto& dto) override {
    BuildingLabels::AddTo(world(), dto, Property());
  }
  void OnBuildingUpgraded() override;
  void OnItemsCollected(int count) override;
  const char* NewsName() const override { return "fortress"; }
  const char* GoodsName() const override { return "coins"; }

 private:
  const core::UpgradeUnitData* _coinsData = nullptr;
  const core::UpgradeUnitData* _upgradeTimeData = nullptr;
};

/// The hero at a building: he collects its goods and the building's upgrade
/// window opens; leaving closes it. A trigger zone beside the building.
class BuildingZone final : public core::PlayerTriggerController {
 public:
  engine::Handle<UpgradableBuilding> Building;
  static void Fields(engine::FieldList<BuildingZone>& f) { f("Building", &BuildingZone::Building); }

 protected:
  void OnPlayerEntered() override;
  void OnPlayerExited() override;
};

/// The town's carts: when peace begins they bring what every producing
/// building holds to the treasury and the armoury, so goods the hero did not
/// fetch are not left standing.
class DawnDelivery final : public engine::Component {
 public:
  void OnCreated() override;
  void OnFrame() override;

 private:
  engine::Subscription modeReaction_;
  bool first_ = true;
  /// Peace has begun: the carts go once the world has switched to it, so
  /// what they bring is saved as peace saves.
  bool pending_ = false;
};

}  // namespace economy
