// The configuration assets: the step lookup of upgrade values, sprites by
// name, loud failures of bad asset data, and the shipped assets holding every
// row the game expects.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "core/config/game_data.h"
#include "core/config/sprites_db.h"
#include "engine/assets.h"
#include "engine/world.h"
#include "temp_dir.h"

namespace {

using ::testing::HasSubstr;

// Keeps the levels in the order given, so a test can pass an unsorted list or one with repeats.
core::UpgradeUnitData Row(std::vector<core::UpgradeLevel> levels) {
  core::UpgradeUnitData row;
  row.Id = "Test";
  row.UpgradeLevels = std::move(levels);
  return row;
}

TEST(GameData, ValueForLevelIsAStepLookup) {
  // Listed out of order on purpose. The lookup takes the highest level not above the one asked
  // for: 2 finds level 1 and gives 2.0, 9 finds level 3 and gives 5.0. Below the lowest level, as
  // with 0 or -4, the lowest level's value is used.
  const auto row = Row({{3, 5.0f}, {1, 2.0f}});
  struct Case {
    int level;
    float value;
  };
  for (const Case& c : {Case{0, 2.0f}, {1, 2.0f}, {2, 2.0f}, {3, 5.0f}, {9, 5.0f}, {-4, 2.0f}}) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(row.GetValueForLevel(c.level), c.value);
  }
  // Of the two values for level 2 the later one in the list wins, so 6 and not 4.
  EXPECT_EQ(Row({{1, 1.0f}, {2, 4.0f}, {2, 6.0f}}).GetValueForLevel(2), 6.0f);  // equal levels keep list order
  EXPECT_TRUE(row.HasValueForLevel(3));
  // Unlike GetValueForLevel, this asks for an exact entry: level 2 has a value through the step
  // lookup but no entry of its own.
  EXPECT_FALSE(row.HasValueForLevel(2));
  // An empty list has no value to fall back on and throws instead of returning zero.
  EXPECT_THROW(Row({}).GetValueForLevel(1), std::logic_error);
  // A list must contain level 1, the smallest valid level; 0 is refused below.
  EXPECT_FALSE(core::UpgradeUnitData::ValidateHasFirstLevel({{2, 1.0f}}));
  EXPECT_FALSE(core::UpgradeLevel::ValidateLevel(0));
}

TEST(GameData, SpritesAreFoundByName) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  const core::Sprite* coin = core::SpritesDb::LoadSprite(world, "CoinIcon");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->Name, "CoinIcon");
  // An unknown name gives null and not an exception, so callers have to test the result.
  EXPECT_EQ(core::SpritesDb::LoadSprite(world, "NoSuchSprite"), nullptr);
}

TEST(GameData, BadAssetDataFailsLoudlyNamingTheField) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "assets/config");
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // world reads it.
  std::ofstream(dir / "assets/config/GameData.json") << R"({"UnitData":[{"UnitType":0,"Prize":20}]})";
  auto options = testing_support::TestOptions(dir, true);
  // Only the temporary folder is searched, so the shipped file cannot stand in for the bad one.
  options.assetsDir = dir / "assets";
  engine::World world(options);
  // The world itself is built outside the matcher: bad data fails at the first request for it, not
  // at start-up. The message must carry the file and the JSON path, down to the row's index.
  EXPECT_THAT([&] { core::GameData::Data(world); },
              ::testing::ThrowsMessage<engine::LoadError>(AllOf(HasSubstr("GameData.json"), HasSubstr("/UnitData/0/Prize"))));
}

TEST(GameData, ABuildingRowWithoutPricesOrTimesOrTwiceIsAnAssetErrorAtItsPath) {
  struct Row {
    const char* what;
    std::function<void(nlohmann::json&)> edit;
    const char* path;
  };
  // Returns a reference into the document, so edits through it change the data that is written
  // out. A missing Farm row throws, since an edit that changed nothing would make its case
  // meaningless.
  const auto farm = [](nlohmann::json& data) -> nlohmann::json& {
    for (auto& row : data["BuildingUpgrades"])
      if (row["BuildingId"] == "Farm") return row;
    throw std::logic_error("no Farm row");
  };
  const auto time = [&](nlohmann::json& data) -> nlohmann::json& {
    for (auto& u : farm(data)["Upgrades"])
      if (u["Id"] == "UpgradeTime") return u;
    throw std::logic_error("no Farm time");
  };
  // Each case damages one thing in otherwise good data and names the tail of the path expected in
  // the error. For a duplicate, that tail is the identifying field, not the whole row.
  const Row rows[] = {
      {"no prices", [&](nlohmann::json& d) { farm(d)["UpgradePrice"] = nlohmann::json::array(); }, "/UpgradePrice"},
      {"no time row",
       [&](nlohmann::json& d) {
         auto& ups = farm(d)["Upgrades"];
         // Erasing moves the next element into place i, so i steps back. At i = 0 the unsigned
         // index wraps round and the loop's increment brings it back to 0.
         for (std::size_t i = 0; i < ups.size(); ++i)
           if (ups[i]["Id"] == "UpgradeTime") ups.erase(i--);
       },
       "/Upgrades"},
      {"a negative time", [&](nlohmann::json& d) { time(d)["UpgradeLevels"][1]["Value"] = -60; }, "/UpgradeLevels/1/Value"},
      {"a time row twice", [&](nlohmann::json& d) { farm(d)["Upgrades"].push_back(time(d)); }, "/Id"},
      {"the farm twice", [&](nlohmann::json& d) { d["BuildingUpgrades"].push_back(farm(d)); }, "/BuildingId"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each case gets a folder and a world of its own, because a world keeps its loaded data and
    // would not read a second file.
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "assets/config");
    // Starting from the shipped file means that the edit is the one thing wrong with the data.
    nlohmann::json data = nlohmann::json::parse(std::ifstream(engine::AssetStore::DefaultRoot() + "/config/GameData.json"));
    r.edit(data);
    std::ofstream(dir / "assets/config/GameData.json") << data.dump();
    auto options = testing_support::TestOptions(dir, true);
    // The roots are searched in order: the edited file hides the shipped one, and everything else
    // still comes from the default root.
    options.assetsDir = (dir / "assets") + ":" + engine::AssetStore::DefaultRoot();
    engine::World world(options);
    EXPECT_THAT([&] { core::GameData::Data(world); },
                ::testing::ThrowsMessage<engine::LoadError>(AllOf(HasSubstr("GameData.json"), HasSubstr("/BuildingUpgrades/"),
                                                                  HasSubstr(r.path))));
  }
}

/// The shipped asset has what every reader relies on.
TEST(GameData, ShippedAssetHasEveryRowTheGameExpects) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  const core::GameData& data = core::GameData::Data(world);
  EXPECT_EQ(&data, &core::GameData::Data(world));  // loaded once

  for (int t = 0; t < 3; ++t) {
    const auto* row = data.UnitRow(core::UnitType(t));
    // ASSERT and not EXPECT, because the lines below read through the pointer.
    ASSERT_NE(row, nullptr) << "unit type " << t;
    EXPECT_GT(row->Price, 0);
    EXPECT_NE(core::SpritesDb::LoadSprite(world, row->IconId), nullptr) << row->IconId;
  }
  for (int p = 0; p < 5; ++p) {
    const auto* row = data.LocationRow(core::UnitLocation(p));
    ASSERT_NE(row, nullptr) << "post " << p;
    EXPECT_GT(row->SpotsAvailable, 0);
    EXPECT_LE(row->SpotsAvailable, 30);  // the barracks window shows thirty places
  }
  for (int m = 0; m < 3; ++m) EXPECT_NE(data.EnergyStats.MultiplierFor(core::GameMode(m)), nullptr) << "mode " << m;
  EXPECT_GT(data.ModeSettings.PrepModeLengthSeconds, 20);  // preparation can be skipped after 20 s
  for (const auto* tips : {&data.ModeSettings.PeaceTips, &data.ModeSettings.PrepTips, &data.ModeSettings.WarTips})
    EXPECT_GE(tips->size(), 3u);  // the mode banner shows three

  const auto& arsenal = data.ArsenalData;
  // There is one price for each spot that has to be bought. With 4 spots at the start and 10 in
  // all, for example, the list would need 6 prices.
  EXPECT_EQ(int(arsenal.WeaponSpotsPrice.size()), arsenal.TotalWeaponSpots - arsenal.InitialWeaponSpots);
  EXPECT_FALSE(arsenal.Weapons.empty());

  // An empty list would let the loop below pass without checking anything.
  EXPECT_FALSE(data.BuildingUpgrades.empty());
  for (const auto& b : data.BuildingUpgrades) {
    SCOPED_TRACE(b.BuildingId);
    EXPECT_EQ(b.UpgradePrice.size(), 9u);  // nine upgrades a building
    ASSERT_NE(b.FindUpgrade("UpgradeTime"), nullptr);
    for (const auto& u : b.Upgrades) {
      EXPECT_TRUE(core::UpgradeUnitData::ValidateHasLevels(u.UpgradeLevels)) << u.Id;
      EXPECT_TRUE(core::UpgradeUnitData::ValidateHasFirstLevel(u.UpgradeLevels)) << u.Id;
      for (const auto& l : u.UpgradeLevels) EXPECT_TRUE(core::UpgradeLevel::ValidateLevel(l.Level));
    }
  }

  // Eight, four, four, four and twelve lower-case hex digits. regex_match needs the whole id to
  // fit, so extra characters or capitals fail.
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  const auto& quests = data.QuestsData;
  // One set for all givers, so an id used by two different characters is caught as well.
  std::set<std::string> ids;
  for (const auto& giver : quests.CharacterQuests) {
    EXPECT_THAT(quests.NPCs, ::testing::Contains(giver.Character));
    for (const auto& q : giver.Quests) {
      SCOPED_TRACE(q.Title);
      EXPECT_TRUE(std::regex_match(q.Id, guid));
      EXPECT_TRUE(ids.insert(q.Id).second) << "duplicate quest id";
      // PersonId is checked for TalkTo quests and PlaceId for Visit quests; other kinds may leave
      // them unset.
      if (q.QuestType == core::QuestSubType::TalkTo) {
        EXPECT_THAT(quests.NPCs, ::testing::Contains(q.PersonId));
      }
      if (q.QuestType == core::QuestSubType::Visit) {
        EXPECT_THAT(quests.Places, ::testing::Contains(q.PlaceId));
      }
      // Compares addresses: the lookup must return this very row and not an equal one, which also
      // fails if another giver claims the id.
      EXPECT_EQ(data.GiverOf(q.Id), &giver);
    }
  }
  // Guards the loops above against an empty quest list.
  EXPECT_GE(ids.size(), 2u);
}

}  // namespace
