/*
 * Grows a coin or arrow pickup at a building step by step, and lets a free upgrade window raise
 * what a coin building adds per step. BuildingCoinSpawner's routine calls SpawnCoin, while its
 * OnFrame notices a taken pickup and starts the count over. UpgradeIcon selects a building in
 * UpgradableBuildings when the hero steps on it; UpgradeBuilding then raises that building's
 * BuildingLevelSystem, whose SetLevel hands the new amount to the spawner. Selection is by index,
 * so an icon's _serialNumber must match the order of _buildings.
 */
#include "economy/buildings/older/older_coin_buildings.h"

#include <algorithm>

#include "battle/layers.h"
#include "core/controllers/view_controllers.h"
#include "economy/buildings/building_stats.h"
#include "economy/pickups/pickups.h"
#include "screens/game_controller.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "hero/character_controller.h"

namespace economy {

CASTLE_COMPONENT(BuildingCoinSpawner);
CASTLE_COMPONENT(BuildingLevelSystem);
CASTLE_COMPONENT(UpgradableBuildings);
CASTLE_COMPONENT(UpgradeIcon);
CASTLE_COMPONENT(NewsController);

int OlderTableEntry(const std::vector<int>& table, int i) {
  if (table.empty()) return 0;
  // With entries 10, 20, 30, index 5 reads 30 and index -1 reads 10.
  return table[std::size_t(std::clamp(i, 0, int(table.size()) - 1))];
}

// --- BuildingCoinSpawner ---

void BuildingCoinSpawner::OnCreated() {
  _curCollectTime = 0;
  _coinsSpawner = world().FindObjectOfType<CoinsSpawner>();
  if (_coinsText) _coinsText->SetActive(false);
}

void BuildingCoinSpawner::OnFirstFrame() {
  _coinValue = 0;
  ShowValue();
  StartRepeating();
}

void BuildingCoinSpawner::OnDestroyed() { StopRoutine(repeat_); }

void BuildingCoinSpawner::StartRepeating() {
  // The old routine is stopped first; two running together would grow the pickup twice per period.
  StopRoutine(repeat_);
  repeat_ = StartRoutine(Repeat(), "BuildingCoinSpawner.SpawnCoin");
}

engine::Routine BuildingCoinSpawner::Repeat() {
  // Read once as the routine starts, so a changed frequency takes effect at the next
  // StartRepeating. The wait comes before the first step, so a building stands empty for one full
  // period.
  const double period = std::max(1, _spawnFrequencySec);
  for (;;) {
    co_await engine::Wait(period);
    SpawnCoin();
  }
}

engine::Vec3 BuildingCoinSpawner::SpawnPoint() const {
  return spawnPlace ? spawnPlace->transform.Position() : transform().Position();
}

// Null means no pickup is lying there, either not yet made or already taken; SpawnCoin and OnFrame
// both rely on this.
engine::GameObject* BuildingCoinSpawner::Pickup() const {
  if (_spawnObjType == SpawnObjectsType::ARROWS) return _blackArrow ? &_blackArrow->gameObject() : nullptr;
  return _coin ? &_coin->gameObject() : nullptr;
}

void BuildingCoinSpawner::ShowValue() {
  if (_currentCoinsSpawnedText) _currentCoinsSpawnedText->SetText(std::to_string(_coinValue));
}

void BuildingCoinSpawner::SpawnCoin() {
  if (!_coinSpawned) {
    // Searched again here in case the scene had no CoinsSpawner yet when OnCreated looked.
    if (!_coinsSpawner) _coinsSpawner = world().FindObjectOfType<CoinsSpawner>();
    if (!_coinsSpawner) {
      world().GetLog().Error("BuildingCoinSpawner: no CoinsSpawner in the scene");
      return;
    }
    if (_spawnObjType == SpawnObjectsType::COINS) _coin = _coinsSpawner->SpawnCoins(_curSpawnValue, SpawnPoint(), false);
    else _blackArrow = _coinsSpawner->SpawnBlackArrow(_curSpawnValue, SpawnPoint(), false);
    // _coinSpawned stays false, so the next period tries again.
    if (!Pickup()) return;
    _coinSpawned = true;
    _coinValue = _curSpawnValue;
  } else if (Pickup() && _curSpawnTime < _maxSpawnTimes) {
    // Making the pickup counts as step 1, so the last step is recognised one ahead. With
    // _maxSpawnTimes at 3 and 5 coins a step, the pile goes 5, 10, 15, and the routine stops on
    // the third.
    if (_maxSpawnTimes == _curSpawnTime + 1) {
      _collectProgressStopped = true;
      StopRoutine(repeat_);
    }
    ++_curSpawnTime;
    _coinValue += _curSpawnValue;
    if (_spawnObjType == SpawnObjectsType::ARROWS) {
      _blackArrow->SetQuantity(_coinValue);
    } else {
      auto& t = _coin->transform();
      // The growth compounds: at 1.11, two steps give 1.2321 times the first size. An arrow bundle
      // keeps its size and only its quantity changes.
      t.SetLocalScale(t.LocalScale() * _scaleCoef);
      _coin->SetQuantity(_coinValue);
    }
  }
  ShowValue();
  // The progress bar starts over with each step, but holds its fill once the last step is reached.
  if (!_collectProgressStopped) _curCollectTime = 0;
}

void BuildingCoinSpawner::OnFrame() {
  auto& w = world();
  if (_coinsText) {
    if (const auto* hero = hero::CharacterController::Ref(w)) {
      // Measured from the spawn point, not from the board, which may hang elsewhere.
      const bool near = engine::Distance(hero->transform().Position(), SpawnPoint()) < _visibleTextDistance;
      if (near != _coinsText->ActiveSelf()) _coinsText->SetActive(near);
    }
    if (const auto* camera = core::CameraController::Of(w).MainCamera()) {
      // Points from the camera to the board, so the board's forward runs along the view rather
      // than back at the camera. A zero-length direction would give no rotation, hence the check.
      const engine::Vec3 away = _coinsText->transform.Position() - camera->transform.Position();
      if (engine::Distance(away, engine::Vec3(0)) > 1e-4f)
        _coinsText->transform.SetRotation(engine::LookRotation(away, transform().Up()));
    }
  }
  // The pickup was taken: start again from nothing.
  if (_coinSpawned && !Pickup()) {
    _coinValue = 0;
    _coinSpawned = false;
    // Back to 1 rather than 0, since making the next pickup is itself the first step.
    _curSpawnTime = 1;
    ShowValue();
    // Only a spawner that had reached its last step needs a new routine. Otherwise the old one is
    // still running, and the next pickup comes at its next tick, which may be less than a full
    // period away.
    if (_collectProgressStopped) {
      _collectProgressStopped = false;
      _curCollectTime = 0;
      StartRepeating();
    }
  }
  if (_collectProgressStopped) return;
  _curCollectTime += float(w.Clock().deltaTime);
  if (_collectProgressFill) {
    const engine::Vec3 s = _collectProgressFill->transform.LocalScale();
    // At 2.5 s of a 10 s period the bar's x scale is a quarter of _progressScaleVec.x.
    const float share = _spawnFrequencySec > 0 ? _curCollectTime / float(_spawnFrequencySec) : 0;
    _collectProgressFill->transform.SetLocalScale(engine::Vec3(share * _progressScaleVec.x, s.y, s.z));
  }
}

// --- BuildingLevelSystem ---

void BuildingLevelSystem::OnCreated() {
  if (_buildingType != BuildingType::BARRACKS && !_buildingCoinSpawner)
    _buildingCoinSpawner = gameObject().GetComponent<BuildingCoinSpawner>();
}

void BuildingLevelSystem::SetLevel(int lvl) {
  currentLevel = lvl;
  if (_levelText) _levelText->SetText(LevelText());
  auto* spawner = _buildingCoinSpawner.Get();
  if (!spawner) return;
  switch (_buildingType) {
    // Arrows come one per step at every level; only coin buildings read the table. A new amount
    // counts from the next step, and what already lies in the pickup is unchanged.
    case BuildingType::SPAWNS_ARROWS: spawner->SetSpawnValue(1); break;
    // A level past the table's end keeps its last amount.
    case BuildingType::SPAWNS_COINS: spawner->SetSpawnValue(OlderTableEntry(coinsByLevel, lvl - 1)); break;
    case BuildingType::BARRACKS: break;
  }
}

// --- UpgradableBuildings ---

BuildingLevelSystem* UpgradableBuildings::Selected() const {
  if (_selectedBuilding < 0 || _selectedBuilding >= int(_buildings.size())) return nullptr;
  return _buildings[std::size_t(_selectedBuilding)].Get();
}

void UpgradableBuildings::SetCurrentBuilding(int num) {
  // Stored before the check, so after a number without a building nothing is selected and
  // UpgradeBuilding does nothing until a valid choice; the texts keep their earlier values.
  _selectedBuilding = num;
  BuildingLevelSystem* building = Selected();
  if (!building) {
    world().GetLog().Error("UpgradableBuildings: no building " + std::to_string(num));
    return;
  }
  if (const auto* stats = building->gameObject().GetComponent<BuildingStats>()) {
    _upgradeWindowPic = stats->pic;
    _upgradeWindowName = stats->houseName;
  }
  ShowNumbers();
}

void UpgradableBuildings::ShowNumbers() {
  const BuildingLevelSystem* building = Selected();
  if (!building) return;
  const int level = building->currentLevel;
  // The tables are the scene's: a level at or past their end reads the last entry.
  _curLevelText = "Level " + std::to_string(level);
  // Levels count from 1 and entries from 0, so level - 1 is the present level and level the next.
  // With 10, 20, 30, level 2 shows 20 now and 30 next, while level 3 shows 30 for both.
  _curLevelGold = "Gold: +" + std::to_string(OlderTableEntry(building->coinsByLevel, level - 1));
  _nextLevelText = "Next Level";
  _nextLevelGold = "Gold: +" + std::to_string(OlderTableEntry(building->coinsByLevel, level));
  _upgradePriceText = std::to_string(OlderTableEntry(building->upgradesPrices, level - 1));
}

void UpgradableBuildings::UpgradeBuilding() {
  BuildingLevelSystem* building = Selected();
  if (!building) return;
  building->LevelUp();
  ShowNumbers();
}

// --- UpgradeIcon ---

engine::Renderer* UpgradeIcon::ArrowRenderer() const {
  // The arrow is expected to be the marker's first child, so the order of children matters.
  const auto& children = gameObject().Children();
  return children.empty() ? nullptr : children.front()->GetComponent<engine::Renderer>();
}

void UpgradeIcon::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().Layer() != battle::kHeroLayer) return;
  if (auto* arrow = ArrowRenderer()) arrow->SetMaterial(_triggeredMat);
  auto* window = _upgradableBuildings.Get();
  // The found window is not kept, so an icon with none set searches the scene at each entry of the
  // hero.
  if (!window) window = world().FindObjectOfType<UpgradableBuildings>();
  // Selected before the window is shown, so it opens on this building's numbers.
  if (window) window->SetCurrentBuilding(_serialNumber);
  if (_upgradeWindow) _upgradeWindow->SetActive(true);
}

void UpgradeIcon::OnTriggerExit(engine::Collider& other) {
  if (other.gameObject().Layer() != battle::kHeroLayer) return;
  if (auto* arrow = ArrowRenderer()) arrow->SetMaterial(_defaultMat);
  // Only the window is hidden; the selected building stays selected.
  if (_upgradeWindow) _upgradeWindow->SetActive(false);
}

}  // namespace economy
