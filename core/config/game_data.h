#pragma once
// The game's tuning, read once per world from the configuration asset
// "config/GameData.json": unit prices and training times, post capacities,
// mode lengths, colours and tips, building upgrades, energy rates, the
// armoury, the quests and the start values of the player state. Read-only at
// run time. The JSON keys are the field names; a key the classes do not know,
// or a value of the wrong type, fails the load with one error naming the
// file and the JSON path.

#include <string>
#include <vector>

#include "core/state/game_enums.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace core {

using Colour = glm::vec4;  ///< Red, green, blue, alpha, each 0 to 1.

/// Bounds of the tuning, far beyond the shipped values (prices up to 600,
/// training up to 120 s, a peace of 240 s, ten building levels) and tight
/// enough that no count or time the game acts on can hang or overflow it.
inline constexpr int kMaxTuningAmount = 1000000;   ///< Prices, currencies, rewards, health.
inline constexpr int kMaxTuningSeconds = 86400;    ///< Any length of time: a day.
inline constexpr int kMaxTuningLevel = 1000;       ///< Building levels.
inline constexpr int kMaxTuningStacks = 1000;      ///< Stacks a building holds, weapon spots.

/// Fails the load at `<path>/<field>` unless lo <= value <= hi.
void CheckTuning(engine::FieldContext& ctx, const char* field, double value, double lo, double hi);

struct DefaultCharStats {
  int InitialMaxHealth = 0;      ///< Hero maximum health of a new state. [Limit: > 0]
  int InitialMaxEnergy = 0;      ///< Hero maximum energy; 1.5 times with the energy monument. [Limit: > 0]
  int InitialCoins = 0;          ///< The currencies a state is reset to until the first tutorial part is done.
  int InitialBeans = 0;
  int InitialGems = 0;
  int InitialMiracleStones = 0;
  static void Fields(engine::FieldList<DefaultCharStats>& f) {
    f("InitialMaxHealth", &DefaultCharStats::InitialMaxHealth)("InitialMaxEnergy", &DefaultCharStats::InitialMaxEnergy)(
        "InitialCoins", &DefaultCharStats::InitialCoins)("InitialBeans", &DefaultCharStats::InitialBeans)(
        "InitialGems", &DefaultCharStats::InitialGems)("InitialMiracleStones", &DefaultCharStats::InitialMiracleStones);
  }
  void Validate(engine::FieldContext& ctx) const;
};

/// One step of a value that grows with a building's level.
struct UpgradeLevel {
  int Level = 0;    ///< First level at which the value holds. [Limit: > 0]
  float Value = 0;
  static void Fields(engine::FieldList<UpgradeLevel>& f) { f("Level", &UpgradeLevel::Level)("Value", &UpgradeLevel::Value); }
  void Validate(engine::FieldContext& ctx) const;
  /// Editor check: a level is above 0.
  static bool ValidateLevel(int level) { return level > 0; }
};

struct UpgradeUnitData {
  std::string Id;           ///< What the value is; a building finds its rows by it.
  std::string Description;
  std::vector<UpgradeLevel> UpgradeLevels;  ///< [Limit: not empty, with a level 1 entry]
  static void Fields(engine::FieldList<UpgradeUnitData>& f) {
    f("Id", &UpgradeUnitData::Id)("Description", &UpgradeUnitData::Description)("UpgradeLevels", &UpgradeUnitData::UpgradeLevels);
  }
  void Validate(engine::FieldContext& ctx) const;
  /// The value of the last entry (by level, entries of one level in list
  /// order) whose level does not exceed level; the first entry's value below
  /// every entry. Throws std::logic_error for an empty list.
  float GetValueForLevel(int level) const;
  /// An entry has exactly that level.
  bool HasValueForLevel(int level) const;
  /// Editor checks.
  static bool ValidateHasLevels(const std::vector<UpgradeLevel>& levels) { return !levels.empty(); }
  static bool ValidateHasFirstLevel(const std::vector<UpgradeLevel>& levels);
};

struct BuildingUpgradeData {
  std::string BuildingId;    ///< The building's id, key of its row.
  std::string BuildingName;  ///< Localisation term shown in the upgrade window.
  /// Beans for the upgrade from level L to L + 1 at entry L - 1; the highest
  /// level is the list's length + 1.
  std::vector<int> UpgradePrice;
  std::vector<UpgradeUnitData> Upgrades;
  static void Fields(engine::FieldList<BuildingUpgradeData>& f) {
    f("BuildingId", &BuildingUpgradeData::BuildingId)("BuildingName", &BuildingUpgradeData::BuildingName)(
        "UpgradePrice", &BuildingUpgradeData::UpgradePrice)("Upgrades", &BuildingUpgradeData::Upgrades);
  }
  void Validate(engine::FieldContext& ctx) const;
  /// The first row of Upgrades with that id, or null.
  const UpgradeUnitData* FindUpgrade(const std::string& id) const;
};

struct BuildingsConfig {
  int FarmCoinSpawnTime = 0;        ///< Seconds per coin stack of a farm. [Limit: > 0]
  int StrongholdCoinSpawnTime = 0;  ///< Seconds per coin stack of the fortress. [Limit: > 0]
  int FarmCoinStacks = 0;           ///< Stacks a building holds until collected. [Limit: >= 0]
  int StrongholdCoinStacks = 0;
  int BlacksmithArrowStacks = 0;
  static void Fields(engine::FieldList<BuildingsConfig>& f) {
    f("FarmCoinSpawnTime", &BuildingsConfig::FarmCoinSpawnTime)("StrongholdCoinSpawnTime", &BuildingsConfig::StrongholdCoinSpawnTime)(
        "FarmCoinStacks", &BuildingsConfig::FarmCoinStacks)("StrongholdCoinStacks", &BuildingsConfig::StrongholdCoinStacks)(
        "BlacksmithArrowStacks", &BuildingsConfig::BlacksmithArrowStacks);
  }
  void Validate(engine::FieldContext& ctx) const;
};

/// One quest.
struct QuestData {
  std::string Id;           ///< Unique; a GUID text given when the quest was made.
  std::string Title;        ///< Shown as stored (not a term).
  std::string Description;
  core::QuestSubType QuestType = core::QuestSubType::TalkTo;
  std::string PersonId;     ///< TalkTo: the character to talk to.
  std::string PlaceId;      ///< Visit: the place to visit.
  std::string TargetItemId;
  int TargetItemCount = 0;
  std::string TargetReachedMessage;  ///< Dialogue of the cut scene at the target.
  std::string QuestCompletedMessage; ///< Dialogue of the reward cut scene.
  int GoldCount = 0;        ///< Coins paid as the reward (0 or less: none).
  int XpCount = 0;          ///< Experience paid as the reward (0 or less: none).
  std::string ItemId;
  int ItemCount = 0;
  static void Fields(engine::FieldList<QuestData>& f) {
    f("Id", &QuestData::Id)("Title", &QuestData::Title)("Description", &QuestData::Description)("QuestType", &QuestData::QuestType)(
        "PersonId", &QuestData::PersonId)("PlaceId", &QuestData::PlaceId)("TargetItemId", &QuestData::TargetItemId)(
        "TargetItemCount", &QuestData::TargetItemCount)("TargetReachedMessage", &QuestData::TargetReachedMessage)(
        "QuestCompletedMessage", &QuestData::QuestCompletedMessage)("GoldCount", &QuestData::GoldCount)(
        "XpCount", &QuestData::XpCount)("ItemId", &QuestData::ItemId)("ItemCount", &QuestData::ItemCount);
  }
  void Validate(engine::FieldContext& ctx) const;
};

/// The quests one character gives, in the order they are offered.
struct CharacterQuests {
  std::string Character;  ///< The giver's id.
  core::QuestType QuestType = core::QuestType::Main;
  std::vector<QuestData> Quests;
  static void Fields(engine::FieldList<CharacterQuests>& f) {
    f("Character", &CharacterQuests::Character)("QuestType", &CharacterQuests::QuestType)("Quests", &CharacterQuests::Quests);
  }
};

struct QuestsData {
  std::vector<std::string> NPCs;    ///< Ids of the quest characters.
  std::vector<std::string> Places;  ///< Ids of the quest places.
  std::vector<core::CharacterQuests> CharacterQuests;
  static void Fields(engine::FieldList<QuestsData>& f) {
    f("NPCs", &QuestsData::NPCs)("Places", &QuestsData::Places)("CharacterQuests", &QuestsData::CharacterQuests);
  }
};

struct RewardTemplates {
  engine::TemplateRef XpTemplate;    ///< Experience pickup of a quest reward.
  engine::TemplateRef CoinTemplate;  ///< Coin pickup of a quest reward.
  engine::TemplateRef SmokeSpawnParticleTemplate;
  static void Fields(engine::FieldList<RewardTemplates>& f) {
    f("XpTemplate", &RewardTemplates::XpTemplate)("CoinTemplate", &RewardTemplates::CoinTemplate)(
        "SmokeSpawnParticleTemplate", &RewardTemplates::SmokeSpawnParticleTemplate);
  }
};

struct UnitData {
  core::UnitType UnitType = core::UnitType::Swordsmen;  ///< The row's key.
  int Price = 0;              ///< Coins. [Limit: >= 0]
  std::string IconId;         ///< Sprite name in SpritesDb.
  int SpawnTimeSeconds = 0;   ///< Training time. [Limit: >= 0]
  static void Fields(engine::FieldList<UnitData>& f) {
    f("UnitType", &UnitData::UnitType)("Price", &UnitData::Price)("IconId", &UnitData::IconId)(
        "SpawnTimeSeconds", &UnitData::SpawnTimeSeconds);
  }
  void Validate(engine::FieldContext& ctx) const;
};

struct UnitLocationData {
  core::UnitLocation UnitLocation = core::UnitLocation::Wall;  ///< The row's key.
  int SpotsAvailable = 0;  ///< Places of that post. [Limit: 0..30]
  static void Fields(engine::FieldList<UnitLocationData>& f) {
    f("UnitLocation", &UnitLocationData::UnitLocation)("SpotsAvailable", &UnitLocationData::SpotsAvailable);
  }
  void Validate(engine::FieldContext& ctx) const;
};

struct EnergyModeMultiplier {
  core::GameMode GameMode = core::GameMode::Peace;  ///< The row's key.
  float Multiplier = 1;  ///< Factor on the hero's energy spending. [Limit: >= 0]
  static void Fields(engine::FieldList<EnergyModeMultiplier>& f) {
    f("GameMode", &EnergyModeMultiplier::GameMode)("Multiplier", &EnergyModeMultiplier::Multiplier);
  }
  void Validate(engine::FieldContext& ctx) const;
};

/// Energy a second: restored in energy areas, spent by the hero's movement.
struct EnergyStats {
  float EnergyRestoreAreaSpeed = 5;
  float EnergyExtraRestoreAreaSpeed = 8;
  float CharIdleEnergySpeed = 0;
  float CharWalkingEnergySpeed = 0;
  float CharRunningEnergySpeed = 0;
  float HorseEnergySpeed = 0;
  std::vector<EnergyModeMultiplier> ModeMultipliers;  ///< One per game mode.
  static void Fields(engine::FieldList<EnergyStats>& f) {
    f("EnergyRestoreAreaSpeed", &EnergyStats::EnergyRestoreAreaSpeed)(
        "EnergyExtraRestoreAreaSpeed", &EnergyStats::EnergyExtraRestoreAreaSpeed)("CharIdleEnergySpeed", &EnergyStats::CharIdleEnergySpeed)(
        "CharWalkingEnergySpeed", &EnergyStats::CharWalkingEnergySpeed)("CharRunningEnergySpeed", &EnergyStats::CharRunningEnergySpeed)(
        "HorseEnergySpeed", &EnergyStats::HorseEnergySpeed)("ModeMultipliers", &EnergyStats::ModeMultipliers);
  }
  void Validate(engine::FieldContext& ctx) const;
  /// The first multiplier of that mode, or null.
  const EnergyModeMultiplier* MultiplierFor(core::GameMode mode) const;
};

struct ModeSettings {
  float PeaceModeLengthSeconds = 10;  ///< Seconds of peace. [Limit: > 0, at most a day]
  float PrepModeLengthSeconds = 15;   ///< Seconds of preparation. [Limit: > 0, at most a day]
  Colour PeaceModeColor{1}, PeaceModeGradientColor{1};
  Colour PrepModeColor{1}, PrepModeGradientColor{1};
  Colour WarModeColor{1}, WarModeGradientColor{1};
  std::vector<std::string> PeaceTips;  ///< Localisation terms the mode banner shows.
  std::vector<std::string> PrepTips;
  std::vector<std::string> WarTips;
  static void Fields(engine::FieldList<ModeSettings>& f) {
    f("PeaceModeLengthSeconds", &ModeSettings::PeaceModeLengthSeconds)("PrepModeLengthSeconds", &ModeSettings::PrepModeLengthSeconds)(
        "PeaceModeColor", &ModeSettings::PeaceModeColor)("PeaceModeGradientColor", &ModeSettings::PeaceModeGradientColor)(
        "PrepModeColor", &ModeSettings::PrepModeColor)("PrepModeGradientColor", &ModeSettings::PrepModeGradientColor)(
        "WarModeColor", &ModeSettings::WarModeColor)("WarModeGradientColor", &ModeSettings::WarModeGradientColor)(
        "PeaceTips", &ModeSettings::PeaceTips)("PrepTips", &ModeSettings::PrepTips)("WarTips", &ModeSettings::WarTips);
  }
  void Validate(engine::FieldContext& ctx) const;
};

struct WeaponItem {
  std::string Id;  ///< The player state's "WeaponId" and spot "ItemId".
  int Attack = 0;
  int Price = 0;
  int Durability = 0;
  engine::TemplateRef CollectTemplate;  ///< The weapon on an armoury spot.
  engine::TemplateRef PlayerTemplate;   ///< The weapon in the hero's hand.
  static void Fields(engine::FieldList<WeaponItem>& f) {
    f("Id", &WeaponItem::Id)("Attack", &WeaponItem::Attack)("Price", &WeaponItem::Price)("Durability", &WeaponItem::Durability)(
        "CollectTemplate", &WeaponItem::CollectTemplate)("PlayerTemplate", &WeaponItem::PlayerTemplate);
  }
  void Validate(engine::FieldContext& ctx) const;
};

struct ArsenalData {
  int TotalWeaponSpots = 0;    ///< Weapon spots of the armoury. [Limit: >= InitialWeaponSpots]
  int InitialWeaponSpots = 0;  ///< Spots open from the start. [Limit: >= 0]
  /// Gems for each further spot, in buying order: TotalWeaponSpots - InitialWeaponSpots entries.
  std::vector<int> WeaponSpotsPrice;
  std::vector<WeaponItem> Weapons;
  static void Fields(engine::FieldList<ArsenalData>& f) {
    f("TotalWeaponSpots", &ArsenalData::TotalWeaponSpots)("InitialWeaponSpots", &ArsenalData::InitialWeaponSpots)(
        "WeaponSpotsPrice", &ArsenalData::WeaponSpotsPrice)("Weapons", &ArsenalData::Weapons);
  }
  void Validate(engine::FieldContext& ctx) const;
};

class GameData {
 public:
  /// The world's asset, loaded by name "GameData" on first use and kept.
  /// Throws engine::LoadError when it is missing or malformed.
  static const GameData& Data(engine::World& world);
  /// Puts data in place of the asset for this world (tests, tools).
  static void Use(engine::World& world, GameData data);
  /// Reads an asset's JSON; throws engine::LoadError naming file and path,
  /// also when a section is missing or a value is outside its bounds.
  static GameData FromJson(const engine::Json& json, const std::string& file, engine::World& world);

  core::DefaultCharStats DefaultCharStats;
  std::vector<BuildingUpgradeData> BuildingUpgrades;
  core::BuildingsConfig BuildingsConfig;
  core::QuestsData QuestsData;
  core::RewardTemplates RewardTemplates;
  std::vector<core::UnitData> UnitData;
  std::vector<core::UnitLocationData> UnitLocationData;
  core::EnergyStats EnergyStats;
  core::ModeSettings ModeSettings;
  core::ArsenalData ArsenalData;

  static void Fields(engine::FieldList<GameData>& f) {
    f("DefaultCharStats", &GameData::DefaultCharStats)("BuildingUpgrades", &GameData::BuildingUpgrades)(
        "BuildingsConfig", &GameData::BuildingsConfig)("QuestsData", &GameData::QuestsData)(
        "RewardTemplates", &GameData::RewardTemplates)("UnitData", &GameData::UnitData)(
        "UnitLocationData", &GameData::UnitLocationData)("EnergyStats", &GameData::EnergyStats)(
        "ModeSettings", &GameData::ModeSettings)("ArsenalData", &GameData::ArsenalData);
  }

  /// The first row of a unit type or post, or null.
  const core::UnitData* UnitRow(core::UnitType type) const;
  const core::UnitLocationData* LocationRow(core::UnitLocation location) const;
  /// The row of a building, or null.
  const BuildingUpgradeData* Building(const std::string& buildingId) const;
  /// The first quest of the tables (givers in order, each giver's quests in
  /// order) with that id, or null.
  const QuestData* FindQuest(const std::string& questId) const;
  /// The first giver whose quests hold that id, or null.
  const CharacterQuests* GiverOf(const std::string& questId) const;
};

}  // namespace core
