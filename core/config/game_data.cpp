/*
 * Loads the tuning on demand and answers lookups in it. GameData::Data asks the world's
 * GameDataStore, which on the first request passes the asset's JSON through FromJson and keeps the
 * result. FromJson fills the structs from their field lists, then makes the checks that need the
 * whole document; the Validate methods hold the rules of the single structs and throw a LoadError
 * with file and JSON path. The lookups scan the tables in file order and return pointers into the
 * kept data, so these last only as long as that data.
 */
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
  // Fail must not return: no value follows it.
  engine::GameObject* ResolveObject(const std::string& p) override { Fail("configuration holds no object references (\"" + p + "\")"); }
  void CheckTemplate(const std::string& name) override {
    // Raises the template's own load error again through this context, so that it counts as an
    // error of the configuration; the original text stays at the end of the message.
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
  // Loads on the first call only. If FromJson throws, data_ is still null and the next call tries
  // again.
  const GameData& Get() {
    if (!data_) {
      const std::string file = world_.Assets().PathOf("config", "GameData");
      data_ = std::make_unique<GameData>(GameData::FromJson(world_.Assets().Get("config", "GameData"), file, world_));
    }
    return *data_;
  }
  // Destroys the data held before, so references and row pointers taken from it end here; call it
  // before anything keeps one. Called before the first Get(), it also means that the asset is not
  // read. The data is taken as given: no Validate runs here.
  void Use(GameData data) { data_ = std::make_unique<GameData>(std::move(data)); }

 private:
  engine::World& world_;
  std::unique_ptr<GameData> data_;
};

}  // namespace

// Both bounds are inclusive. A NaN fails both comparisons and so ends in the error, too.
void CheckTuning(engine::FieldContext& ctx, const char* field, double value, double lo, double hi) {
  if (value >= lo && value <= hi) return;
  auto text = [](double v) {
    std::string t = std::to_string(v);
    // std::to_string writes six decimals, so 0.5 arrives as "0.500000" and leaves as "0.5". For
    // 1000000 the cut stops at the decimal point, which shields the zeros of the whole part; the
    // next line then drops the point.
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
  };
  throw engine::LoadError(ctx.file, ctx.path + "/" + field, "expected " + text(lo) + " to " + text(hi) + ", not " + text(value));
}

void DefaultCharStats::Validate(engine::FieldContext& ctx) const {
  CheckTuning(ctx, "InitialMaxHealth", InitialMaxHealth, 1, kMaxTuningAmount);
  CheckTuning(ctx, "InitialMaxEnergy", InitialMaxEnergy, 1, kMaxTuningAmount);
  CheckTuning(ctx, "InitialCoins", InitialCoins, 0, kMaxTuningAmount);
  CheckTuning(ctx, "InitialBeans", InitialBeans, 0, kMaxTuningAmount);
  CheckTuning(ctx, "InitialGems", InitialGems, 0, kMaxTuningAmount);
  CheckTuning(ctx, "InitialMiracleStones", InitialMiracleStones, 0, kMaxTuningAmount);
}

// Value has no bound here because its meaning depends on the row; BuildingUpgradeData::Validate
// limits it for "UpgradeTime" rows.
void UpgradeLevel::Validate(engine::FieldContext& ctx) const { CheckTuning(ctx, "Level", Level, 1, kMaxTuningLevel); }

// As levels start at 1, an entry for level 1 means that GetValueForLevel finds a reached entry for
// every valid level. Two entries of the same level are accepted; the later one wins there.
void UpgradeUnitData::Validate(engine::FieldContext& ctx) const {
  if (!ValidateHasLevels(UpgradeLevels) || !ValidateHasFirstLevel(UpgradeLevels))
    throw engine::LoadError(ctx.file, ctx.path + "/UpgradeLevels", "expected the levels of \"" + Id + "\", with a level 1");
}

void BuildingUpgradeData::Validate(engine::FieldContext& ctx) const {
  // The checks below move ctx.path to the entry at hand, because CheckTuning builds its error path
  // from it. It has to be set back to base afterwards, or later errors would name the wrong place.
  const std::string base = ctx.path;
  // A row without prices or times would play on as a building at its top level.
  if (UpgradePrice.empty())
    throw engine::LoadError(ctx.file, base + "/UpgradePrice", "expected the upgrade prices of \"" + BuildingId + "\"");
  for (std::size_t i = 0; i < UpgradePrice.size(); ++i) {
    ctx.path = base + "/UpgradePrice";
    // The index serves as the field name, so a bad third price is reported at "UpgradePrice/2".
    CheckTuning(ctx, std::to_string(i).c_str(), UpgradePrice[i], 0, kMaxTuningAmount);
  }
  ctx.path = base;
  bool timed = false;
  for (std::size_t i = 0; i < Upgrades.size(); ++i) {
    const std::string at = base + "/Upgrades/" + std::to_string(i);
    // FindUpgrade returns the first match, so a second row with the same id would be ignored in
    // play. The error points at the later row and names the earlier one.
    for (std::size_t j = 0; j < i; ++j)
      if (Upgrades[j].Id == Upgrades[i].Id)
        throw engine::LoadError(ctx.file, at + "/Id",
                                "\"" + Upgrades[i].Id + "\" is also row " + std::to_string(j) + " of \"" + BuildingId + "\"");
    if (Upgrades[i].Id != "UpgradeTime") continue;
    timed = true;
    for (std::size_t l = 0; l < Upgrades[i].UpgradeLevels.size(); ++l) {
      // A bad time in the third entry of row 1 is reported at "Upgrades/1/UpgradeLevels/2/Value"
      // below the building's path.
      ctx.path = at + "/UpgradeLevels/" + std::to_string(l);
      CheckTuning(ctx, "Value", Upgrades[i].UpgradeLevels[l].Value, 0, kMaxTuningSeconds);
    }
    ctx.path = base;
  }
  if (!timed)
    throw engine::LoadError(ctx.file, base + "/Upgrades", "expected an \"UpgradeTime\" row for \"" + BuildingId + "\"");
}

// Spawn times are seconds per stack and start at 1, so a stack cannot take no time at all. Stack
// counts may be 0, for a building that holds none.
void BuildingsConfig::Validate(engine::FieldContext& ctx) const {
  CheckTuning(ctx, "FarmCoinSpawnTime", FarmCoinSpawnTime, 1, kMaxTuningSeconds);
  CheckTuning(ctx, "StrongholdCoinSpawnTime", StrongholdCoinSpawnTime, 1, kMaxTuningSeconds);
  CheckTuning(ctx, "FarmCoinStacks", FarmCoinStacks, 0, kMaxTuningStacks);
  CheckTuning(ctx, "StrongholdCoinStacks", StrongholdCoinStacks, 0, kMaxTuningStacks);
  CheckTuning(ctx, "BlacksmithArrowStacks", BlacksmithArrowStacks, 0, kMaxTuningStacks);
}

// The two rewards may be negative, since 0 or less stands for no reward; the item counts may not.
void QuestData::Validate(engine::FieldContext& ctx) const {
  CheckTuning(ctx, "TargetItemCount", TargetItemCount, 0, kMaxTuningAmount);
  CheckTuning(ctx, "GoldCount", GoldCount, -kMaxTuningAmount, kMaxTuningAmount);
  CheckTuning(ctx, "XpCount", XpCount, -kMaxTuningAmount, kMaxTuningAmount);
  CheckTuning(ctx, "ItemCount", ItemCount, 0, kMaxTuningAmount);
}

// Zero is valid for both: a free unit, or one trained without delay.
void UnitData::Validate(engine::FieldContext& ctx) const {
  CheckTuning(ctx, "Price", Price, 0, kMaxTuningAmount);
  CheckTuning(ctx, "SpawnTimeSeconds", SpawnTimeSeconds, 0, kMaxTuningSeconds);
}

void UnitLocationData::Validate(engine::FieldContext& ctx) const { CheckTuning(ctx, "SpotsAvailable", SpotsAvailable, 0, 30); }

// A factor of 0 is valid and makes the mode cost no energy.
void EnergyModeMultiplier::Validate(engine::FieldContext& ctx) const { CheckTuning(ctx, "Multiplier", Multiplier, 0, engine::kMaxDataMagnitude); }

void EnergyStats::Validate(engine::FieldContext& ctx) const {
  // Each rate is paired with its JSON key so that the error names the right field. Spending rates
  // are written as positive numbers, like restoring ones; a minus sign is refused.
  const std::pair<const char*, float> rates[] = {{"EnergyRestoreAreaSpeed", EnergyRestoreAreaSpeed},
                                                 {"EnergyExtraRestoreAreaSpeed", EnergyExtraRestoreAreaSpeed},
                                                 {"CharIdleEnergySpeed", CharIdleEnergySpeed},
                                                 {"CharWalkingEnergySpeed", CharWalkingEnergySpeed},
                                                 {"CharRunningEnergySpeed", CharRunningEnergySpeed},
                                                 {"HorseEnergySpeed", HorseEnergySpeed}};
  for (const auto& [field, rate] : rates) CheckTuning(ctx, field, rate, 0, engine::kMaxDataMagnitude);
}

// CheckTuning does not fit here because its lower bound is inclusive and 0 must fail. The negated
// condition also refuses NaN. The value is printed through Json, which still shows a tiny number
// that six decimals would turn into 0.
void ModeSettings::Validate(engine::FieldContext& ctx) const {
  // A mode of no length would switch every frame; one beyond a day is a typing slip.
  for (const auto& [field, seconds] : {std::pair<const char*, float>{"PeaceModeLengthSeconds", PeaceModeLengthSeconds},
                                       std::pair<const char*, float>{"PrepModeLengthSeconds", PrepModeLengthSeconds}})
    if (!(seconds > 0 && seconds <= kMaxTuningSeconds))
      throw engine::LoadError(ctx.file, ctx.path + "/" + field,
                              "expected more than 0 and at most " + std::to_string(kMaxTuningSeconds) + " seconds, not " +
                                  engine::Json(seconds).dump());
}

void WeaponItem::Validate(engine::FieldContext& ctx) const {
  CheckTuning(ctx, "Attack", Attack, 0, kMaxTuningAmount);
  CheckTuning(ctx, "Price", Price, 0, kMaxTuningAmount);
  CheckTuning(ctx, "Durability", Durability, 0, kMaxTuningAmount);
}

void ArsenalData::Validate(engine::FieldContext& ctx) const {
  CheckTuning(ctx, "InitialWeaponSpots", InitialWeaponSpots, 0, kMaxTuningStacks);
  // The initial count, checked just before, is the lower bound here, so the difference used below
  // cannot be negative. With 3 initial spots and 8 in total, exactly 5 prices are expected; with
  // equal counts the list must be empty.
  CheckTuning(ctx, "TotalWeaponSpots", TotalWeaponSpots, InitialWeaponSpots, kMaxTuningStacks);
  // One price for each spot bought after the first ones.
  if (int(WeaponSpotsPrice.size()) != TotalWeaponSpots - InitialWeaponSpots)
    throw engine::LoadError(ctx.file, ctx.path + "/WeaponSpotsPrice",
                            "expected " + std::to_string(TotalWeaponSpots - InitialWeaponSpots) + " prices, one for each spot to buy, not " +
                                std::to_string(WeaponSpotsPrice.size()));
  const std::string base = ctx.path;
  for (std::size_t i = 0; i < WeaponSpotsPrice.size(); ++i) {
    ctx.path = base + "/WeaponSpotsPrice";
    CheckTuning(ctx, std::to_string(i).c_str(), WeaponSpotsPrice[i], 0, kMaxTuningAmount);
  }
  // Restores the path for whatever the caller checks next.
  ctx.path = base;
}

float UpgradeUnitData::GetValueForLevel(int level) const {
  // Validate refuses an empty list with a LoadError; this guards rows built in code, where front()
  // below would have nothing to read.
  if (UpgradeLevels.empty()) throw std::logic_error("Upgrade \"" + Id + "\" has no levels");
  std::vector<UpgradeLevel> sorted = UpgradeLevels;
  // Sorts a copy, as entries may stand in any order in the file and the method is const. The sort
  // must be stable: entries of one level keep their list order, so the last of them gives the
  // value.
  std::stable_sort(sorted.begin(), sorted.end(), [](const UpgradeLevel& a, const UpgradeLevel& b) { return a.Level < b.Level; });
  // With values 10, 20 and 30 at levels 1, 3 and 5, level 4 gives 20, level 9 gives 30 and level 0
  // falls back to 10.
  float value = sorted.front().Value;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].Level > level) break;
    value = sorted[i].Value;
  }
  return value;
}

// Unlike GetValueForLevel, this does not fall back to a lower entry: with entries at levels 1 and
// 3, level 2 gives false.
bool UpgradeUnitData::HasValueForLevel(int level) const {
  return std::any_of(UpgradeLevels.begin(), UpgradeLevels.end(), [&](const UpgradeLevel& l) { return l.Level == level; });
}

// The entry may stand anywhere in the list. An empty list gives false.
bool UpgradeUnitData::ValidateHasFirstLevel(const std::vector<UpgradeLevel>& levels) {
  return std::any_of(levels.begin(), levels.end(), [](const UpgradeLevel& l) { return l.Level == 1; });
}

const UpgradeUnitData* BuildingUpgradeData::FindUpgrade(const std::string& id) const {
  for (const auto& u : Upgrades)
    if (u.Id == id) return &u;
  return nullptr;
}

// Null means that the mode has no row, so the caller needs a factor of its own for that case.
const EnergyModeMultiplier* EnergyStats::MultiplierFor(core::GameMode mode) const {
  for (const auto& m : ModeMultipliers)
    if (m.GameMode == mode) return &m;
  return nullptr;
}

// The store's type is local to this source file, so Data and Use are the only ways to reach it.
const GameData& GameData::Data(engine::World& world) { return world.System<GameDataStore>().Get(); }

void GameData::Use(engine::World& world, GameData data) { world.System<GameDataStore>().Use(std::move(data)); }

// Works on a local object and returns it only after the last check, so a failed load leaves the
// store unchanged.
GameData GameData::FromJson(const engine::Json& json, const std::string& file, engine::World& world) {
  ConfigContext ctx(world);
  ctx.file = file;
  GameData data;
  // Once the struct is filled, a missing section looks the same as one full of defaults; that is
  // why the next check asks the JSON itself.
  engine::ReadStruct(json, data, ctx);
  // Every section: defaults of a missing one would start a game of zeros.
  for (const auto& field : engine::FieldsOf<GameData>().Entries())
    if (!json.contains(field.name)) throw engine::LoadError(file, "/" + field.name, "missing section \"" + field.name + "\"");
  // Building() returns the first match, so a repeated id would hide the later row. If rows 0 and 2
  // share an id, the error points at row 2 and names row 0.
  for (std::size_t i = 0; i < data.BuildingUpgrades.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (data.BuildingUpgrades[j].BuildingId == data.BuildingUpgrades[i].BuildingId)
        throw engine::LoadError(file, "/BuildingUpgrades/" + std::to_string(i) + "/BuildingId",
                                "\"" + data.BuildingUpgrades[i].BuildingId + "\" is also row " + std::to_string(j));
  return data;
}

// The return type needs its core:: prefix because the plain name UnitData means the member table
// inside this class, as in the loop. LocationRow does the same.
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

// Ids are compared across all givers, so a quest id should be unique in the whole table, not just
// within one giver.
const QuestData* GameData::FindQuest(const std::string& questId) const {
  for (const auto& giver : QuestsData.CharacterQuests)
    for (const auto& quest : giver.Quests)
      if (quest.Id == questId) return &quest;
  return nullptr;
}

// Scans in the same order as FindQuest, so for one id both answers belong together even if the id
// occurs twice.
const CharacterQuests* GameData::GiverOf(const std::string& questId) const {
  for (const auto& giver : QuestsData.CharacterQuests)
    for (const auto& quest : giver.Quests)
      if (quest.Id == questId) return &giver;
  return nullptr;
}

}  // namespace core
