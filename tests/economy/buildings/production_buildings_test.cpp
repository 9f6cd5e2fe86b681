// The producing buildings in the default town: stacks fill in preparation
// only and stand still when full; the hero collecting pays arrows and coins
// out once; a half-filled stack goes on after a collection; goods made
// survive a restart (the stack being filled does not); and what the hero
// does not fetch waits for him.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/play_session.h"
#include "core/flow/main_game_controller.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "economy/buildings/production_buildings.h"
#include "engine/assets.h"
#include "engine/object.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "screens/windows/upgrade_building_window_context.h"
#include "short_day_assets.h"
#include "temp_dir.h"

namespace {

using economy::BlacksmithBuilding;
using economy::BuildingWithSpawner;
using economy::FarmBuilding;
using economy::FortressBuilding;

/// The project's assets with a 40 s preparation and a farm that makes 3
/// stacks of 5 coins, 10 s each (3 coins a stack at level 2, 4 at 3); the
/// blacksmith forges an arrow in 12 s at level 1.
std::string ProductionAssets(const testing_support::TempDir& dir) {
  return testing_support::AssetsWithGameData(dir, [](nlohmann::json& data) {
    data["ModeSettings"]["PrepModeLengthSeconds"] = 40;
    data["BuildingsConfig"]["FarmCoinSpawnTime"] = 10;
    data["BuildingsConfig"]["FarmCoinStacks"] = 3;
    for (auto& row : data["BuildingUpgrades"])
      if (row["BuildingId"] == "Farm")
        for (auto& unit : row["Upgrades"])
          if (unit["Id"] == "Coins") unit["UpgradeLevels"][0]["Value"] = 5.0;
    // The blacksmith: 8 s an arrow at level 4, 6 s at 5, and no entry of its own for 6.
    for (auto& row : data["BuildingUpgrades"])
      if (row["BuildingId"] == "Blacksmith")
        for (auto& unit : row["Upgrades"])
          if (unit["Id"] == "Arrows") {
            auto& levels = unit["UpgradeLevels"];
            for (auto& l : levels)
              if (l["Level"] == 5) l["Value"] = 6.0;
            for (std::size_t i = 0; i < levels.size(); ++i)
              if (levels[i]["Level"] == 6) levels.erase(i);
          }
  });
}

class Production : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    assetsDir = new testing_support::TempDir;
    assets = ProductionAssets(*assetsDir);
  }
  static void TearDownTestSuite() {
    delete assetsDir;
    assetsDir = nullptr;
  }

  /// Starts (or starts again) the town; `levels` are stored first, by building Id.
  void Start(const std::map<std::string, int>& levels = {}) {
    if (world) world->Step();  // the frame's end stores what it changed
    world.reset();
    auto options = testing_support::TestOptions(dir);
    options.assetsDir = assets + ":" + CASTLE_TEST_ASSETS;
    world = std::make_unique<engine::World>(options);
    for (const auto& [id, level] : levels) world->Prefs().SetInt(id, level);
    core::SavesManager::StoreTutorialCompleted(world->Prefs());
    app::LoadTown(*world);
    // Play starts as the start screen's play would start it: in peace.
    core::MainGameController::Of(*world).StartModeTime(0, 0);
    world->Step();
    farm = world->FindObjectOfType<FarmBuilding>();
    smith = BlacksmithBuilding::I(*world);
    ASSERT_NE(farm, nullptr);
    ASSERT_NE(smith, nullptr);
    ASSERT_NE(FortressBuilding::I(*world), nullptr);
  }
  core::MainGameController& Day() { return core::MainGameController::Of(*world); }
  void Prepare() {
    Day().SetPrepare();
    world->Step();  // the change reaches its listeners at the next poll
  }
  void Peace() {
    Day().SetPeace();
    world->Step();
  }
  core::PlayerStateController& State() { return core::PlayerStateController::I(*world); }
  int Coins() { return State().State().Bank().Coins(); }
  int Arrows() { return State().GetArrows(); }
  economy::BuildingObjectSpawnerView& View(BuildingWithSpawner* b) { return *b->ObjectSpawnerView; }
  engine::GameObject& Pile(BuildingWithSpawner* b) { return *View(b).Object; }

  static testing_support::TempDir* assetsDir;
  static std::string assets;
  testing_support::TempDir dir;
  std::unique_ptr<engine::World> world;
  FarmBuilding* farm = nullptr;
  BlacksmithBuilding* smith = nullptr;
};
testing_support::TempDir* Production::assetsDir = nullptr;
std::string Production::assets;

TEST_F(Production, StacksFillInPreparationOnlyAndStandStillWhenFull) {
  Start();
  const engine::Vec3 pileScale = Pile(farm).transform.LocalScale();
  ASSERT_EQ(Day().GameMode.Get(), core::GameMode::Peace);
  world->RunSeconds(30);
  EXPECT_EQ(farm->ItemsCount(), 0) << "nothing is made in peace";
  EXPECT_FALSE(View(farm).gameObject().ActiveSelf()) << "the board shows only in preparation";

  Prepare();
  EXPECT_TRUE(View(farm).gameObject().ActiveSelf());
  world->RunSeconds(15);
  EXPECT_EQ(farm->StacksUsed(), 1);
  EXPECT_EQ(farm->ItemsCount(), 5);
  EXPECT_TRUE(Pile(farm).ActiveSelf());
  EXPECT_EQ(View(farm).CountLabel->Text(), "5");
  EXPECT_NEAR(View(farm).Progress(), 0.5f, 0.01f);
  EXPECT_NEAR(farm->Capacity(), 1.5f / 3, 0.01f);

  world->RunSeconds(15.1);
  EXPECT_EQ(farm->StacksUsed(), 3);
  EXPECT_EQ(farm->ItemsCount(), 15);
  EXPECT_NEAR(Pile(farm).transform.LocalScale().x, pileScale.x * 1.5f, 1e-4f);
  EXPECT_NEAR(Pile(farm).transform.LocalScale().z, pileScale.z * 1.5f, 1e-4f);
  EXPECT_EQ(smith->ItemsCount(), 2);  // an arrow each 12 s

  // Full: the farm waits for the hero, the last stack's bar left full.
  world->RunSeconds(8);  // the 40 s preparation ends a second short: its first second counts at once
  ASSERT_EQ(Day().GameMode.Get(), core::GameMode::Preparation);
  EXPECT_EQ(farm->ItemsCount(), 15);
  EXPECT_FLOAT_EQ(View(farm).Progress(), 1.0f);
  EXPECT_EQ(smith->ItemsCount(), 3);

  // War makes nothing and hides the board.
  Day().SetWar();
  world->Step();
  ASSERT_EQ(Day().GameMode.Get(), core::GameMode::War);
  const int arrows = smith->ItemsCount();
  world->RunSeconds(30);
  EXPECT_EQ(smith->ItemsCount(), arrows);
  EXPECT_FALSE(View(smith).gameObject().ActiveSelf());
}

TEST_F(Production, CollectingPaysArrowsAndCoinsOnceAndKeepsTheStackBeingFilled) {
  Start();
  Prepare();
  world->RunSeconds(25);  // two stacks and half the third; two arrows and a part
  ASSERT_EQ(farm->ItemsCount(), 10);
  ASSERT_EQ(smith->ItemsCount(), 2);
  const int coins = Coins(), arrows = Arrows();

  farm->CollectItems();
  smith->CollectItems();
  EXPECT_EQ(Arrows(), arrows + 2) << "arrows go to the archers' stock at once";
  world->Step();  // the coins come with the bus's delivery
  EXPECT_EQ(Coins(), coins + 10);
  EXPECT_EQ(farm->ItemsCount(), 0);
  EXPECT_EQ(farm->StacksUsed(), 0);
  EXPECT_FALSE(Pile(farm).ActiveSelf());
  EXPECT_EQ(View(farm).CountLabel->Text(), "0");

  // A second collection has nothing to give.
  farm->CollectItems();
  smith->CollectItems();
  world->Step();
  EXPECT_EQ(Coins(), coins + 10);
  EXPECT_EQ(Arrows(), arrows + 2);

  // The half-filled stack goes on: 5 s more, not 10, completes it.
  world->RunSeconds(5.1);
  EXPECT_EQ(farm->StacksUsed(), 1);
  EXPECT_EQ(farm->ItemsCount(), 5);
}

TEST_F(Production, GoodsMadeSurviveARestartAndTheStackBeingFilledDoesNot) {
  Start();
  Prepare();
  world->RunSeconds(15);
  ASSERT_EQ(farm->ItemsCount(), 5);
  ASSERT_GT(farm->TimePassed(), 4.0f);

  Start();
  EXPECT_EQ(farm->ItemsCount(), 5);
  EXPECT_EQ(farm->StacksUsed(), 1);
  EXPECT_LT(farm->TimePassed(), 0.1f) << "the stack begins again";
  EXPECT_EQ(world->Prefs().GetInt(BuildingWithSpawner::ItemsCollectedKey("Farm"), -1), 5);
  EXPECT_EQ(world->Prefs().GetInt(BuildingWithSpawner::StacksUsedKey("Farm"), -1), 1);
}

TEST_F(Production, AGoodsCountNearTheTopOfIntStopsThereRatherThanWrapping) {
  Start({{BuildingWithSpawner::ItemsCollectedKey("Farm"), 2147483645}});
  Prepare();
  world->RunSeconds(15);
  ASSERT_EQ(farm->StacksUsed(), 1);
  EXPECT_EQ(farm->ItemsCount(), 2147483647);
}

TEST_F(Production, GoodsWaitForTheHeroThroughPeaceAndARestart) {
  Start();
  Prepare();
  world->RunSeconds(25);
  const int coins = Coins(), arrows = Arrows();
  const int farmGoods = farm->ItemsCount(), smithGoods = smith->ItemsCount();
  ASSERT_EQ(farmGoods, 10);
  ASSERT_EQ(smithGoods, 2);
  Peace();
  world->RunSeconds(1);
  EXPECT_EQ(Coins(), coins) << "nobody but the hero fetches them";
  EXPECT_EQ(Arrows(), arrows);
  Start();
  EXPECT_EQ(farm->ItemsCount(), farmGoods);
  EXPECT_EQ(smith->ItemsCount(), smithGoods);
  auto* hero = hero::CharacterController::Ref(*world);
  ASSERT_NE(hero, nullptr);
  hero->transform().SetPosition(farm->gameObject().FindChild("Zone")->transform.Position());
  world->RunSeconds(0.3);
  EXPECT_EQ(Coins(), coins + farmGoods);
  EXPECT_EQ(farm->ItemsCount(), 0);
}

TEST_F(Production, TheHeroAtABuildingsZoneCollectsItsGoods) {
  Start();
  Prepare();
  world->RunSeconds(12.5);
  ASSERT_EQ(farm->ItemsCount(), 5);
  ASSERT_EQ(smith->ItemsCount(), 1);
  const int coins = Coins(), arrows = Arrows();
  auto* hero = hero::CharacterController::Ref(*world);
  ASSERT_NE(hero, nullptr);
  const auto zone = [&](BuildingWithSpawner* b) {
    return b->gameObject().FindChild("Zone")->transform.Position();
  };
  hero->transform().SetPosition(zone(farm));
  world->RunSeconds(0.3);
  EXPECT_EQ(farm->ItemsCount(), 0);
  EXPECT_EQ(Coins(), coins + 5);
  EXPECT_EQ(smith->ItemsCount(), 1) << "only the building he stands at";
  hero->transform().SetPosition(zone(smith));
  world->RunSeconds(0.3);
  EXPECT_EQ(Arrows(), arrows + 1);
  EXPECT_EQ(smith->ItemsCount(), 0);
}

TEST_F(Production, LevelLabelsReadLevelAndTheNumber) {
  Start();
  auto* barracks = economy::BarracksBuilding::I(*world);
  ASSERT_NE(barracks, nullptr);
  barracks->UpdateAllBuildingsLevelLables();
  EXPECT_EQ(barracks->_levelLabel->Text(), "Level 1");
  EXPECT_EQ(farm->_levelLabel->Text(), "Level 1");
  EXPECT_EQ(smith->_levelLabel->Text(), "Level 1");
  EXPECT_EQ(FortressBuilding::I(*world)->_levelLabel->Text(), "Level 1");
  EXPECT_EQ(barracks->UpgradeLabels(), (std::vector<std::string>{"Army", "UpgradeTime"}));
  EXPECT_EQ(farm->GetItemsPerSpawn(), 5);
  EXPECT_FLOAT_EQ(smith->GetObjectSpawnTime(), 12.0f);
}

TEST_F(Production, TheWindowsLinesShowValuesAMinuteAndWhatTheNextLevelAdds) {
  struct Case {
    const char* id;
    int level;
    const char* name;
    const char* value;
    const char* delta;
  };
  const Case cases[] = {
      {"Blacksmith", 4, "Arrows", "7.5/min", "2.5/min"},  // 60 / 8, then 60 / 6
      {"Blacksmith", 5, "Arrows", "10/min", ""},          // level 6 has no entry of its own
      {"Blacksmith", 7, "Arrows", "10.91/min", "1.09/min"},  // 60 / 5.5 to two decimals; 12 next
      {"Blacksmith", 10, "Arrows", "15/min", ""},            // the top level
      {"Farm", 2, "Coins", "18/min", "6/min"},               // 3 and 4 coins a 10 s stack
      {"Fortress", 1, "Coins", "10/min", "2/min"},           // 5 and 6 coins a 30 s stack
      {"Barracks", 1, "Army size", "10", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " at level " + std::to_string(c.level));
    Start({{c.id, c.level}});
    economy::BuildingProperty line;
    if (std::string(c.id) == "Blacksmith") line = smith->Property();
    if (std::string(c.id) == "Farm") line = farm->Property();
    if (std::string(c.id) == "Fortress") line = FortressBuilding::I(*world)->Property();
    if (std::string(c.id) == "Barracks") line = economy::BarracksBuilding::I(*world)->Property();
    EXPECT_EQ(line.name, c.name);
    EXPECT_EQ(line.value, c.value);
    EXPECT_EQ(line.delta, c.delta);
  }
  // The top level offers no upgrade.
  Start({{"Blacksmith", 10}});
  EXPECT_TRUE(smith->MaxLvlReached());
  EXPECT_EQ(smith->UpgradePrice(), 0);
  // Halves go to the even neighbour.
  EXPECT_EQ(economy::BuildingLabels::Round2(0.125), 0.12);
  EXPECT_EQ(economy::BuildingLabels::Round2(0.375), 0.38);
  EXPECT_EQ(economy::BuildingLabels::Round2(10.909090), 10.91);
}

TEST_F(Production, TheHeroAtABuildingOpensItsUpgradeWindowAndUpgradesThere) {
  Start({{"Blacksmith", 4}});
  auto* window = screens::UpgradeBuildingWindowContext::I(*world);
  ASSERT_NE(window, nullptr);
  auto* hero = hero::CharacterController::Ref(*world);
  const auto zone = smith->gameObject().FindChild("Zone")->transform.Position();
  hero->transform().SetPosition(zone);
  world->RunSeconds(1);
  ASSERT_TRUE(window->IsOpened);
  EXPECT_EQ(window->Sender, smith);
  EXPECT_EQ(window->BuildingLevel.Get(), 4);
  EXPECT_EQ(window->UpgradePrice.Get(), 40);
  EXPECT_EQ(window->BuildingIcon.Get(), "BlacksmithBuildingIcon");
  EXPECT_TRUE(window->IsUpgradeButton.Get());
  ASSERT_EQ(window->UpgradeProperties.Size(), 1u);
  EXPECT_EQ(window->UpgradeProperties[0].Value.Get(),
            "Arrows: <color=#00A6FF>7.5/min</color> <color=\"green\">(+2.5/min)</color>");

  // Paid from the window: the beans go and the countdown shows at once.
  State().AddBeans(50, true);
  const int beans = State().State().Bank().Beans();
  window->UpgradeCommand();
  EXPECT_EQ(State().State().Bank().Beans(), beans - 40);
  EXPECT_TRUE(smith->IsUpgrading());
  EXPECT_TRUE(window->IsUpgradeProgress.Get());
  EXPECT_EQ(window->BuildingLevel.Get(), 4) << "the old level until the countdown ends";

  // Walking away closes it.
  hero->transform().SetPosition({6, 0, 45});
  world->RunSeconds(1);
  EXPECT_FALSE(window->IsOpened);
}

TEST_F(Production, AtTheTopLevelTheWindowOffersNoUpgrade) {
  Start({{"Farm", 10}});
  auto* window = screens::UpgradeBuildingWindowContext::I(*world);
  ASSERT_NE(window, nullptr);
  farm->OpenUpgradeWindow();
  world->RunSeconds(1);
  ASSERT_TRUE(window->IsOpened);
  EXPECT_FALSE(window->Dto().CanBeUpgraded);
  EXPECT_EQ(window->Dto().UpgradePrice, 0);
  EXPECT_FALSE(window->IsUpgradeButton.Get());
  ASSERT_EQ(window->UpgradeProperties.Size(), 1u);
  // 15 coins a 10 s stack, and no next level.
  EXPECT_EQ(window->UpgradeProperties[0].Value.Get(), "Coins: <color=#00A6FF>90/min</color>");
}

TEST_F(Production, PeaceClosesTheWindowTheBarracksOpened) {
  Start();
  auto* window = screens::UpgradeBuildingWindowContext::I(*world);
  auto* barracks = economy::BarracksBuilding::I(*world);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(barracks, nullptr);
  Prepare();
  world->RunSeconds(40);  // to the war
  ASSERT_EQ(core::CurrentWorldMode(*world), core::WorldModes::WAR);
  barracks->OpenUpgradeWindow();
  world->RunSeconds(1);
  ASSERT_TRUE(window->IsOpened);
  ASSERT_EQ(window->UpgradeProperties.Size(), 1u);
  EXPECT_EQ(window->UpgradeProperties[0].Value.Get(), "Army size: <color=#00A6FF>10</color> <color=\"green\">(+2)</color>");
  Peace();
  world->RunSeconds(1);
  EXPECT_FALSE(window->IsOpened);
}

}  // namespace

// The game data can be replaced while the town runs (a changed asset is read
// again); a building keeps the rows it was made with.
TEST_F(Production, ABuildingKeepsItsRowsWhenTheGameDataIsReplaced) {
  Start();
  const float arrowSeconds = smith->GetObjectSpawnTime();
  core::GameData data = core::GameData::Data(*world);
  for (auto& row : data.BuildingUpgrades) row.Upgrades.clear();
  data.BuildingUpgrades.push_back(data.BuildingUpgrades.front());  // the rows move
  core::GameData::Use(*world, data);
  Prepare();
  world->RunSeconds(13);
  EXPECT_EQ(smith->GetObjectSpawnTime(), arrowSeconds);
  EXPECT_EQ(smith->ItemsCount(), 1);
  EXPECT_EQ(smith->Property().value.empty(), false);
}
