#include "economy/buildings/upgradable_building.h"

#include <algorithm>

#include "core/state/player_state_controller.h"
#include "economy/buildings/building_stats.h"
#include "economy/buildings/upgrade_script.h"
#include "engine/assets.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "engine/storage.h"
#include "engine/world.h"

namespace economy {

UpgradableBuilding::~UpgradableBuilding() = default;

void UpgradableBuilding::OnCreated() {
  auto& w = world();
  buildingLevel_ = std::make_unique<core::StorageIntVar>(w.Prefs(), Id, 1);
  // The flag is 1 or 0; anything else is damage, not an upgrade under way
  // (which would finish at once into a level nobody paid for).
  const std::string completedKey = SerializableTimer::CompletedKey(Id);
  if (w.Prefs().HasKey(completedKey)) {
    const int flag = w.Prefs().GetInt(completedKey, 1);
    if (flag != 0 && flag != 1) {
      w.GetLog().Error("UpgradableBuilding: stored upgrade flag " + std::to_string(flag) + " of \"" + Id +
                       "\" read as no upgrade running");
      w.Prefs().SetInt(completedKey, 1);
    }
  }
  upgradeTimer_ = std::make_unique<SerializableTimer>(w.Prefs(), w.Wall(), Id);
  buildingData_.reset();
  const auto& data = core::GameData::Data(w);
  if (const auto* row = data.Building(Id)) {
    buildingData_ = *row;
    rowPath_ = "/BuildingUpgrades/" + std::to_string(row - data.BuildingUpgrades.data());
  }
  // A level no game writes (a damaged save) would read prices before the list.
  if (buildingLevel_->Val() < 1) {
    w.GetLog().Error("UpgradableBuilding: stored level " + std::to_string(buildingLevel_->Val()) + " of \"" + Id +
                     "\" read as 1");
    buildingLevel_->SetVal(1);
  }
  // A building without its row would price, time and produce with zeros
  // (a stack every frame): the game data is broken, and the run says where.
  if (!buildingData_)
    throw engine::LoadError(w.Assets().PathOf("config", "GameData"), "/BuildingUpgrades",
                            "no row for building \"" + Id + "\"");
  if (buildingLevel_->Val() > MaxLvl()) {
    w.GetLog().Error("UpgradableBuilding: stored level " + std::to_string(buildingLevel_->Val()) + " of \"" + Id +
                     "\" read as the top level " + std::to_string(MaxLvl()));
    buildingLevel_->SetVal(MaxLvl());
  }

  if (upgradeTimer_->IsCompleted()) return;
  if (upgradeTimer_->HasTimeLeft()) {
    // No upgrade takes longer than its row says: a due time further off
    // (a damaged file, a clock set back) would block the building for ever.
    const core::UpgradeUnitData* timeRow = buildingData_ ? buildingData_->FindUpgrade(UpgradeTimeLabel) : nullptr;
    const double longest = timeRow ? double(ValueAt(timeRow, Level())) : -1;
    if (longest >= 0 && upgradeTimer_->SecondsLeft() > longest + 1) {
      w.GetLog().Error("UpgradableBuilding: the upgrade of \"" + Id + "\" was due in " +
                       std::to_string(static_cast<long long>(upgradeTimer_->SecondsLeft())) + " s, more than its " +
                       std::to_string(static_cast<long long>(longest)) + " s; due in " +
                       std::to_string(static_cast<long long>(longest)) + " s");
      upgradeTimer_->Start(longest);
    }
    // Closed, or the scene reloaded, during an upgrade: wait for the rest.
    upgradeTimer_->SetTimeNeeded(upgradeTimer_->SecondsLeft());
    StartWaiting();
    ShowProgressBar();
    return;
  }
  // The due time passed while the building did not exist.
  upgradeTimer_->Finish();
  UpgradeBuildingInternal();
}

void UpgradableBuilding::OnEnabled() {
  // Deactivating the object ends its routines; the stored timer still runs.
  if (upgradeTimer_ && !upgradeTimer_->IsCompleted() && !IsRoutineRunning(upgradeTimerHandle_)) StartWaiting();
}

void UpgradableBuilding::OnDestroyed() {
  StopRoutine(upgradeTimerHandle_);
  // The window would go on reading this building's timer and calling its action.
  if (auto* window = screens::UpgradeBuildingWindowContext::I(world())) window->Forget(this);
}

int UpgradableBuilding::Level() const { return buildingLevel_ ? buildingLevel_->Val() : 1; }

int UpgradableBuilding::MaxLvl() const {
  return buildingData_ ? int(buildingData_->UpgradePrice.size()) + 1 : 1;
}

bool UpgradableBuilding::IsUpgrading() { return upgradeTimer_ && !upgradeTimer_->IsCompleted(); }

int UpgradableBuilding::UpgradePrice() const {
  if (!buildingData_ || MaxLvlReached()) return 0;
  return buildingData_->UpgradePrice[std::size_t(Level() - 1)];
}

bool UpgradableBuilding::CanStartUpgrade() {
  // Not completed is enough: a due time just passed whose wait has not yet
  // resumed is still this upgrade, and a second start would count it twice.
  if (IsUpgrading()) {
    world().GetLog().Error(kBuildingIsUpgradingText);
    return false;
  }
  if (!buildingData_) {
    world().GetLog().Error("UpgradableBuilding: no configuration row for building \"" + Id + "\"; it can't be upgraded");
    return false;
  }
  if (MaxLvlReached()) {
    world().GetLog().Error(kMaxLevelReachedText);
    return false;
  }
  return true;
}

void UpgradableBuilding::UpgradeBuilding() {
  if (!upgradeTimer_ || !CanStartUpgrade()) return;
  const double t = GetUpgradeTime();
  if (t > 0) {
    upgradeTimer_->Start(t);
    StartWaiting();
    ShowProgressBar();
  } else {
    UpgradeBuildingInternal();
  }
}

bool UpgradableBuilding::PayAndUpgrade() {
  if (!upgradeTimer_ || !CanStartUpgrade()) return false;
  // The beans and the started upgrade reach the disk together.
  engine::SavePoint savePoint(world().Files(), world().Prefs());
  if (!core::PlayerStateController::I(world()).BuyWithBeans(UpgradePrice())) return false;
  UpgradeBuilding();
  UpdateWindowIfOpened();
  return true;
}

void UpgradableBuilding::UpgradeBuildingInternal() {
  // A finished upgrade at the top level (a damaged file) raises nothing.
  if (MaxLvlReached()) {
    world().GetLog().Error("UpgradableBuilding: \"" + Id + "\" is at its top level " + std::to_string(Level()) +
                           "; the finished upgrade raises nothing");
    return;
  }
  buildingLevel_->SetVal(buildingLevel_->Val() + 1);
  OnBuildingUpgraded();
}

void UpgradableBuilding::OnBuildingUpgraded() {
  world().GetLog().Info(kBuildingUpgradedText + std::to_string(Level()));
  if (auto* news = world().FindSystem<UpgradeNews>()) news->Tell(Id + " upgraded to level " + std::to_string(Level()));
  UpdateWindowIfOpened();
  UpdateLevelLabel();
}

void UpgradableBuilding::UpdateLevelLabel() {
  if (!_levelLabel) return;
  _levelLabel->SetText(world().System<engine::Localisation>().Translate("Level") + " " + std::to_string(Level()));
}

void UpgradableBuilding::FindRows(const std::string& valueLabel) {
  valueData_ = FindRow(valueLabel);
  upgradeTimeData_ = FindRow(UpgradeTimeLabel);
}

const core::UpgradeUnitData* UpgradableBuilding::FindRow(const std::string& label) {
  if (!BuildingData()) return nullptr;  // already told
  const core::UpgradeUnitData* row = BuildingData()->FindUpgrade(label);
  if (!row)
    throw engine::LoadError(world().Assets().PathOf("config", "GameData"), rowPath_ + "/Upgrades",
                            "no row \"" + label + "\" for building \"" + Id + "\"");
  return row;
}

std::vector<std::string> UpgradableBuilding::UpgradeLabels() const {
  std::vector<std::string> out;
  if (Id.empty() || !BuildingData()) return out;
  for (const auto& row : BuildingData()->Upgrades) out.push_back(row.Id);
  return out;
}

float UpgradableBuilding::ValueAt(const core::UpgradeUnitData* row, int level) {
  return row && !row->UpgradeLevels.empty() ? row->GetValueForLevel(level) : 0.0f;
}

void UpgradableBuilding::OpenUpgradeWindow() {
  auto* window = screens::UpgradeBuildingWindowContext::I(world());
  if (!window) return;
  screens::UpgradeWindowDto dto;
  AddUpgradeProperties(dto);
  const auto* stats = gameObject().GetComponent<BuildingStats>();
  dto.BuildingIcon = stats ? stats->pic : std::string();
  dto.BuildingLevel = Level();
  dto.CanBeUpgraded = Level() < MaxLvl();
  dto.BuildingName = buildingData_ ? buildingData_->BuildingName : Id;
  dto.Timer = upgradeTimer_.get();
  dto.UpgradePrice = dto.CanBeUpgraded ? UpgradePrice() : 0;
  dto.UpgradeAction = [this] { return PayAndUpgrade(); };
  window->Open(this, std::move(dto));
}

bool UpgradableBuilding::IsUpgradeWindowSender() const {
  const auto* window = screens::UpgradeBuildingWindowContext::I(world());
  return window && window->IsOpened && window->Sender == this;
}

void UpgradableBuilding::CloseUpgradeWindow() {
  auto* window = screens::UpgradeBuildingWindowContext::I(world());
  if (window && window->Sender == this) window->CloseWindow();
}

void UpgradableBuilding::UpdateWindowIfOpened() {
  if (IsUpgradeWindowSender()) OpenUpgradeWindow();
}

std::vector<std::string> UpgradableBuilding::BuildingIds(engine::World& world) {
  std::vector<std::string> ids;
  for (const auto& row : core::GameData::Data(world).BuildingUpgrades) ids.push_back(row.BuildingId);
  return ids;
}

void UpgradableBuilding::StartWaiting() {
  StopRoutine(upgradeTimerHandle_);
  upgradeTimerHandle_ = StartRoutine(WaitForUpgrade(), "upgrade " + Id);
}

engine::Routine UpgradableBuilding::WaitForUpgrade() {
  // On the device clock, as the due time is: game time stops with the game,
  // the upgrade does not.
  co_await engine::WaitUntil([this] { return !upgradeTimer_->HasTimeLeft(); });
  upgradeTimer_->Finish();
  UpgradeBuildingInternal();
}

void UpgradableBuilding::ShowProgressBar() {
  if (!ProgressBarFill) return;
  if (engine::GameObject* holder = ProgressBarFill->Parent()) holder->SetActive(true);
}

}  // namespace economy
