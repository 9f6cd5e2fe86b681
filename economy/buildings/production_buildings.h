#pragma once
// The town's upgradable buildings: the barracks (its level is the army size
// its window shows), the blacksmith (arrows), the farms and the fortress
// (coins). Each names its value row by a label of its own (the upgrade times
// and the level label are the base's).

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

/// Shared by the four: the texts of their window lines.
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
  /// The line added to the window's data.
  static void AddTo(engine::World& world, screens::UpgradeWindowDto& dto, const BuildingProperty& line);
};

class BarracksBuilding final : public UpgradableBuilding, public screens::IInitValues, public core::IBarracksBuilding {
 public:
  std::string ArmyUpgradeLabel = "Army";
  static void Fields(engine::FieldList<BarracksBuilding>& f) {
    BaseFields(f);
    f("ArmyUpgradeLabel", &BarracksBuilding::ArmyUpgradeLabel);
    LabelFields(f);
  }
  static BarracksBuilding* I(engine::World& world) { return world.FindObjectOfType<BarracksBuilding>(); }

  void OnCreated() override;
  void OnDestroyed() override;
  /// The mode switch closes the window as peace begins.
  void CloseUpgradeWindow() override { UpgradableBuilding::CloseUpgradeWindow(); }
  /// The army size at the current level.
  float ArmySize() const { return Value(); }
  /// The level labels of the barracks, the fortress, every farm and the blacksmith.
  void UpdateAllBuildingsLevelLables();
  /// The start of play: the level labels are first written here.
  void InitValues() override { UpdateAllBuildingsLevelLables(); }
  /// "Army size": the army value, and what the next level adds.
  BuildingProperty Property();

 protected:
  void AddUpgradeProperties(screens::UpgradeWindowDto& dto) override {
    BuildingLabels::AddTo(world(), dto, Property());
  }

 private:
  std::vector<engine::Handle<FarmBuilding>> _farms;
};

class BlacksmithBuilding final : public BuildingWithSpawner {
 public:
  std::string ArrowsUpgradeLabel = "Arrows";
  static void Fields(engine::FieldList<BlacksmithBuilding>& f) {
    SpawnerFields(f);
    f("ArrowsUpgradeLabel", &BlacksmithBuilding::ArrowsUpgradeLabel);
    LabelFields(f);
  }
  static BlacksmithBuilding* I(engine::World& world) { return world.FindObjectOfType<BlacksmithBuilding>(); }

  void OnCreated() override;
  /// "Arrows": arrows a minute, to two decimals.
  BuildingProperty Property();

  /// Seconds per arrow at the current level.
  float GetObjectSpawnTime() override { return Value(); }
  int GetItemsPerSpawn() override { return 1; }
  int GetMaxStacks() override;

 protected:
  void AddUpgradeProperties(screens::UpgradeWindowDto& dto) override {
    BuildingLabels::AddTo(world(), dto, Property());
  }
  void OnItemsCollected(int count) override;
  const char* NewsName() const override { return "blacksmith"; }
  const char* GoodsName() const override { return "arrows"; }
};

/// The farms and the fortress: as many coins a stack as the value row gives
/// at the level, handed to the purse when collected.
class CoinBuilding : public BuildingWithSpawner {
 public:
  std::string CoinsUpgradeLabel = "Coins";
  template <class T>
  static void CoinFields(engine::FieldList<T>& f) {
    SpawnerFields(f);
    f("CoinsUpgradeLabel", static_cast<std::string T::*>(&CoinBuilding::CoinsUpgradeLabel));
  }

  void OnCreated() override;
  /// "Coins": coins a minute, to two decimals where the building rounds.
  BuildingProperty Property();

  float GetObjectSpawnTime() override { return float(Config().*kind_.spawnTime); }
  /// Coins per stack at the current level, truncated toward zero.
  int GetItemsPerSpawn() override { return int(Value()); }
  int GetMaxStacks() override { return Config().*kind_.stacks; }

 protected:
  /// What tells one coin building from another.
  struct Kind {
    const char* news;                       ///< Its word in the news: "farm".
    const char* giver;                      ///< Who the purse is told the coins are from.
    int core::BuildingsConfig::*spawnTime;  ///< Seconds per stack.
    int core::BuildingsConfig::*stacks;     ///< Stacks held until collected.
    bool rounded;                           ///< The window's figures to two decimals.
  };
  explicit CoinBuilding(const Kind& kind) : kind_(kind) {}

  void AddUpgradeProperties(screens::UpgradeWindowDto& dto) override {
    BuildingLabels::AddTo(world(), dto, Property());
  }
  void OnItemsCollected(int count) override;
  const char* NewsName() const override { return kind_.news; }
  const char* GoodsName() const override { return "coins"; }

 private:
  const core::BuildingsConfig& Config();
  Kind kind_;
};

class FarmBuilding final : public CoinBuilding {
 public:
  FarmBuilding()
      : CoinBuilding({"farm", "FarmBuilding", &core::BuildingsConfig::FarmCoinSpawnTime,
                      &core::BuildingsConfig::FarmCoinStacks, false}) {}
  static void Fields(engine::FieldList<FarmBuilding>& f) {
    CoinFields(f);
    LabelFields(f);
  }
};

class FortressBuilding final : public CoinBuilding {
 public:
  std::string PopulationUpgradeLabel = "Population";  ///< Not read.
  FortressBuilding()
      : CoinBuilding({"fortress", "FortressBuilding", &core::BuildingsConfig::StrongholdCoinSpawnTime,
                      &core::BuildingsConfig::StrongholdCoinStacks, true}) {}
  static void Fields(engine::FieldList<FortressBuilding>& f) {
    CoinFields(f);
    f("PopulationUpgradeLabel", &FortressBuilding::PopulationUpgradeLabel);
    LabelFields(f);
  }
  static FortressBuilding* I(engine::World& world) { return world.FindObjectOfType<FortressBuilding>(); }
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

}  // namespace economy
