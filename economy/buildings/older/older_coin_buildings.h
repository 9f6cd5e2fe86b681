#pragma once
// The older building components, kept beside the upgradable buildings: a
// building that grows a coin pile (or a black-arrow bundle) at its door
// (BuildingCoinSpawner), a plain level holder (BuildingLevelSystem), its
// upgrade window (UpgradableBuildings), free of charge and opened by a floor
// marker (UpgradeIcon), and the empty NewsController. Nothing here is
// stored: levels start at 1 and piles empty with every start.
//
// The level tables are scene data and may be shorter than the levels: a
// level past a table's last entry reads that last entry.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "engine/routine.h"

namespace engine {
class GameObject;
class Camera;
}  // namespace engine

namespace economy {

class BuildingStats;
class CoinsSpawner;
class CoinController;
class BlackArrowCollect;

/// Entry i of a level table, clamped to its ends; 0 for an empty table.
int OlderTableEntry(const std::vector<int>& table, int i);

class BuildingCoinSpawner final : public engine::Component {
 public:
  enum class SpawnObjectsType { COINS = 0, ARROWS = 1 };

  int _spawnFrequencySec = 10;  ///< Seconds per growth step. [Limit: > 0]
  int _curSpawnValue = 0;       ///< Coins (or arrows) per step.
  float _coinsIncreasedByLevelCoef = 0;  ///< Not used.
  SpawnObjectsType _spawnObjType = SpawnObjectsType::COINS;
  engine::Handle<engine::GameObject> spawnPlace;
  engine::Handle<engine::Text3D> _currentCoinsSpawnedText;
  engine::Handle<engine::GameObject> _coinsText;  ///< The board carrying the text.
  float _visibleTextDistance = 10;
  engine::Handle<engine::GameObject> _collectProgressFill;
  engine::Handle<BuildingStats> _buildingStats;
  int _maxSpawnTimes = 1;
  float _scaleCoef = 1.11f;
  engine::Vec3 _progressScaleVec{1, 1, 1};

  static void Fields(engine::FieldList<BuildingCoinSpawner>& f) {
    using S = BuildingCoinSpawner;
    f("_spawnFrequencySec", &S::_spawnFrequencySec)("_curSpawnValue", &S::_curSpawnValue)(
        "_coinsIncreasedByLevelCoef", &S::_coinsIncreasedByLevelCoef)("_spawnObjType", &S::_spawnObjType)(
        "spawnPlace", &S::spawnPlace)("_currentCoinsSpawnedText", &S::_currentCoinsSpawnedText)(
        "_coinsText", &S::_coinsText)("_visibleTextDistance", &S::_visibleTextDistance)(
        "_collectProgressFill", &S::_collectProgressFill)("_buildingStats", &S::_buildingStats)(
        "_maxSpawnTimes", &S::_maxSpawnTimes)("_scaleCoef", &S::_scaleCoef);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

  /// One growth step: the pickup made, or grown while steps are left.
  void SpawnCoin();
  void SetSpawnValue(int value) { _curSpawnValue = value; }

  int CoinValue() const { return _coinValue; }
  int CurSpawnTime() const { return _curSpawnTime; }
  bool CoinSpawned() const { return _coinSpawned; }
  bool ProgressStopped() const { return _collectProgressStopped; }
  float CollectTime() const { return _curCollectTime; }
  engine::GameObject* Pickup() const;

 private:
  engine::Routine Repeat();
  void StartRepeating();
  void ShowValue();
  engine::Vec3 SpawnPoint() const;

  CoinsSpawner* _coinsSpawner = nullptr;
  engine::Handle<CoinController> _coin;
  engine::Handle<BlackArrowCollect> _blackArrow;
  bool _coinSpawned = false;
  int _curSpawnTime = 1;
  int _coinValue = 0;
  float _curCollectTime = 0;
  bool _collectProgressStopped = false;
  engine::RoutineHandle repeat_;
};

class UpgradableBuildings;

class BuildingLevelSystem final : public engine::Component {
 public:
  enum class BuildingType { SPAWNS_COINS = 0, SPAWNS_ARROWS = 1, BARRACKS = 2 };

  int maxLevel = 1;
  int currentLevel = 1;
  BuildingType _buildingType = BuildingType::SPAWNS_COINS;
  std::vector<int> coinsByLevel;
  std::vector<int> upgradesPrices;
  engine::Handle<engine::Text3D> _levelText;
  engine::Handle<BuildingCoinSpawner> _buildingCoinSpawner;  ///< The one on this object when unset.
  engine::Handle<UpgradableBuildings> _upgradableBuildings;

  static void Fields(engine::FieldList<BuildingLevelSystem>& f) {
    using S = BuildingLevelSystem;
    f("maxLevel", &S::maxLevel)("currentLevel", &S::currentLevel)("_buildingType", &S::_buildingType)(
        "coinsByLevel", &S::coinsByLevel)("upgradesPrices", &S::upgradesPrices)("_levelText", &S::_levelText)(
        "_buildingCoinSpawner", &S::_buildingCoinSpawner)("_upgradableBuildings", &S::_upgradableBuildings);
  }

  void OnCreated() override;
  void OnFirstFrame() override { SetLevel(1); }

  void SetLevel(int lvl);
  void LevelUp() { SetLevel(currentLevel + 1); }
  /// "Level " + the level.
  std::string LevelText() const { return "Level " + std::to_string(currentLevel); }
};

/// The older upgrade window's numbers, for the building chosen by its marker.
class UpgradableBuildings final : public engine::Component {
 public:
  std::vector<engine::Handle<BuildingLevelSystem>> _buildings;
  int _selectedBuilding = 0;

  // The window's texts and picture as shown.
  std::string _upgradeWindowName, _upgradeWindowPic, _curLevelText, _curLevelGold, _nextLevelText, _nextLevelGold,
      _upgradePriceText;

  static void Fields(engine::FieldList<UpgradableBuildings>& f) {
    f("_buildings", &UpgradableBuildings::_buildings)("_selectedBuilding", &UpgradableBuildings::_selectedBuilding);
  }

  /// Building num chosen and its numbers shown; a number the list lacks is reported.
  void SetCurrentBuilding(int num);
  /// The chosen building one level up, free; the numbers refreshed.
  void UpgradeBuilding();

 private:
  BuildingLevelSystem* Selected() const;
  void ShowNumbers();
};

/// A floor marker: the hero on it opens the older window on its building.
class UpgradeIcon final : public engine::Component {
 public:
  engine::Handle<BuildingLevelSystem> _buildingLevelSystem;
  engine::Handle<engine::GameObject> _upgradeWindow;
  int _serialNumber = 0;
  std::string _defaultMat, _triggeredMat;
  engine::Handle<UpgradableBuildings> _upgradableBuildings;  ///< The scene's when unset.

  static void Fields(engine::FieldList<UpgradeIcon>& f) {
    using S = UpgradeIcon;
    f("_buildingLevelSystem", &S::_buildingLevelSystem)("_upgradeWindow", &S::_upgradeWindow)(
        "_serialNumber", &S::_serialNumber)("_defaultMat", &S::_defaultMat)("_triggeredMat", &S::_triggeredMat)(
        "_upgradableBuildings", &S::_upgradableBuildings);
  }

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  engine::Renderer* ArrowRenderer() const;
};

/// Does nothing; kept for the scenes that still carry it.
class NewsController final : public engine::Component {};

}  // namespace economy
