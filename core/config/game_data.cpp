#include "core/config/game_data.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace core {

namespace {

/// Configuration holds no object references; templates it names must load.
class ConfigContext final : public engine::FieldContext {
 public:
  explicit ConfigContext(engine::World& world) : world_(world) {}
  engine::GameObject* ResolveObject(const std::string& p) override { Fail("configuration holds no object references (\"" + p + "\")"); }
  void CheckTemplate(const std::string& name) override {
    try {
      world_.CheckTemplate(name);
    } catch (const engine::LoadError& e) {
      Fail("template \"" + name + "\" does not load: " + e.what());
    }
  }

 private:
  engine::World& world_;
};

/// The world's copy of the asset.
class GameDataStore final : public engine::WorldSystem {
 public:
  explicit GameDataStore(engine::World& world) : world_(world) {}
  const GameData& Get() {
    if (!data_) {
      const std::string file = world_.Assets().PathOf("config", "GameData");
      data_ = std::make_unique<GameData>(GameData::FromJson(world_.Assets().Get("config", "GameData"), file, world_));
    }
    return *data_;
  }
  void Use(GameData data) { data_ = std::make_unique<GameData>(std::move(data)); }

 private:
  engine::World& world_;
  std::unique_ptr<GameData> data_;
};

}  // namespace

float UpgradeUnitData::GetValueForLevel(int level) const {
  if (UpgradeLevels.empty()) throw std::logic_error("Upgrade \"" + Id + "\" has no levels");
  std::vector<UpgradeLevel> sorted = UpgradeLevels;
  std::stable_sort(sorted.begin(), sorted.end(), [](const UpgradeLevel& a, const UpgradeLevel& b) { return a.Level < b.Level; });
  float value = sorted.front().Value;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].Level > level) break;
    value = sorted[i].Value;
  }
  return value;
}

bool UpgradeUnitData::HasValueForLevel(int level) const {
  return std::any_of(UpgradeLevels.begin(), UpgradeLevels.end(), [&](const UpgradeLevel& l) { return l.Level == level; });
}

bool UpgradeUnitData::ValidateHasFirstLevel(const std::vector<UpgradeLevel>& levels) {
  return std::any_of(levels.begin(), levels.end(), [](const UpgradeLevel& l) { return l.Level == 1; });
}

const UpgradeUnitData* BuildingUpgradeData::FindUpgrade(const std::string& id) const {
  for (const auto& u : Upgrades)
    if (u.Id == id) return &u;
  return nullptr;
}

const EnergyModeMultiplier* EnergyStats::MultiplierFor(core::GameMode mode) const {
  for (const auto& m : ModeMultipliers)
    if (m.GameMode == mode) return &m;
  return nullptr;
}

const GameData& GameData::Data(engine::World& world) { return world.System<GameDataStore>().Get(); }

void GameData::Use(engine::World& world, GameData data) { world.System<GameDataStore>().Use(std::move(data)); }

GameData GameData::FromJson(const engine::Json& json, const std::string& file, engine::World& world) {
  ConfigContext ctx(world);
  ctx.file = file;
  GameData data;
  engine::ReadStruct(json, data, ctx);
  return data;
}

const core::UnitData* GameData::UnitRow(core::UnitType type) const {
  for (const auto& row : UnitData)
    if (row.UnitType == type) return &row;
  return nullptr;
}

const core::UnitLocationData* GameData::LocationRow(core::UnitLocation location) const {
  for (const auto& row : UnitLocationData)
    if (row.UnitLocation == location) return &row;
  return nullptr;
}

const BuildingUpgradeData* GameData::Building(const std::string& buildingId) const {
  for (const auto& row : BuildingUpgrades)
    if (row.BuildingId == buildingId) return &row;
  return nullptr;
}

const QuestData* GameData::FindQuest(const std::string& questId) const {
  for (const auto& giver : QuestsData.CharacterQuests)
    for (const auto& quest : giver.Quests)
      if (quest.Id == questId) return &quest;
  return nullptr;
}

const CharacterQuests* GameData::GiverOf(const std::string& questId) const {
  for (const auto& giver : QuestsData.CharacterQuests)
    for (const auto& quest : giver.Quests)
      if (quest.Id == questId) return &giver;
  return nullptr;
}

}  // namespace core
