// The older coin buildings on a fixture scene in the default town: a coin
// building grows its pile at the door step by step until its last step,
// then waits for the hero to take it and starts again from nothing; the
// level holder and its free upgrade window read their level tables, clamped
// to the last row past their end; the floor marker opens the window for its
// building while the hero stands on it.

#include <gtest/gtest.h>

#include "core/state/player_state_controller.h"
#include "economy/buildings/building_stats.h"
#include "economy/buildings/older/older_coin_buildings.h"
#include "economy/pickups/pickups.h"
#include "engine/physics/collider.h"
#include "engine/presentation/render.h"
#include "hero_town.h"
#include "screens/game_controller.h"

namespace {

using economy::BuildingCoinSpawner;
using economy::BuildingLevelSystem;
using economy::UpgradableBuildings;

// Builds one house that carries both the coin pile and the level table, then drives simulated
// seconds and the hero's joystick and reads back texts, fields and the bank. The level table sets
// how much each step adds, the coin component lays the pile at the door, and the window upgrades
// that same level component through its list. The pointers the tests share are null until SetUp
// has run. Waits run slightly past the five-second steps, so a check does not land on the step
// itself.
class OlderBuildings : public herotest::HeroTown {
 protected:
  void SetUp() override {
    HeroTown::SetUp();
    auto* spawnerObject = world.CreateObject("OlderCoinsSpawner");
    // The object stays inactive while its fields are filled in, so it becomes active with both
    // templates already set. The house below is built the same way.
    spawnerObject->SetActive(false);
    auto* spawner = spawnerObject->AddComponent<economy::CoinsSpawner>();
    spawner->_coin = {"CoinPile"};
    spawner->_blackArrow = {"BlackArrowBundle"};
    spawnerObject->SetActive(true);

    auto* house = world.CreateObject("OlderFarm");
    house->transform.SetPosition({30, 0, 60});
    house->SetActive(false);
    door = world.CreateObject("Door", house);
    // Straight ahead of (6, 0, 30), where the hero is placed later, so a plain forward walk
    // crosses the pile.
    door->transform.SetPosition({6, 0.5f, 32});
    board = world.CreateObject("Board", house);
    text = world.CreateObject("Text", board)->AddComponent<engine::Text3D>();
    fill = world.CreateObject("Fill", house);
    auto* stats = house->AddComponent<economy::BuildingStats>();
    stats->houseName = "Old Farm";
    stats->pic = "OldFarmPic";
    coins = house->AddComponent<BuildingCoinSpawner>();
    // A step every 5 seconds and three steps in all: with 3 coins a step, the pile tops out at 9
    // after 15 seconds.
    coins->_spawnFrequencySec = 5;
    coins->_maxSpawnTimes = 3;
    coins->spawnPlace = door;
    coins->_coinsText = board;
    coins->_currentCoinsSpawnedText = text;
    coins->_collectProgressFill = fill;
    levels = house->AddComponent<BuildingLevelSystem>();
    // The two tables differ in length on purpose of the clamping checks: two rows of coins, but a
    // single price.
    levels->coinsByLevel = {3, 5};
    levels->upgradesPrices = {10};
    levels->_levelText = world.CreateObject("LevelText", house)->AddComponent<engine::Text3D>();
    house->SetActive(true);

    auto* windowObject = world.CreateObject("OlderUpgradeWindow");
    window = windowObject->AddComponent<UpgradableBuildings>();
    // The list holds one building, so 0 is the one valid number; the level test uses 5 as a number
    // it lacks.
    window->_buildings = {engine::Handle<BuildingLevelSystem>(levels)};
    world.Step();
  }
  // Looks the pile up afresh on each call, because the pickup goes away when taken and a later one
  // is another object. Gives null while nothing lies at the door.
  economy::CoinController* Pile() {
    auto* o = coins->Pickup();
    return o ? o->GetComponent<economy::CoinController>() : nullptr;
  }

  engine::GameObject* door = nullptr;
  engine::GameObject* board = nullptr;
  engine::GameObject* fill = nullptr;
  engine::Text3D* text = nullptr;
  BuildingCoinSpawner* coins = nullptr;
  BuildingLevelSystem* levels = nullptr;
  UpgradableBuildings* window = nullptr;
};

TEST_F(OlderBuildings, ThePileGrowsStepByStepUntilItsLastStepAndStartsAgainOnceTaken) {
  // Twenty-two metres short of the door at z 32, so the pile can grow untouched and the board
  // stays hidden.
  hero->transform().SetPosition({6, 0, 10});  // far from the door
  world.RunSeconds(0.2);
  EXPECT_FALSE(board->ActiveSelf()) << "the board shows only near the door";
  EXPECT_EQ(text->Text(), "0");
  EXPECT_EQ(levels->currentLevel, 1);
  // Now 5.2 seconds in: one step is done, the second is due at about 10.
  world.RunSeconds(5);
  ASSERT_NE(Pile(), nullptr);
  EXPECT_EQ(Pile()->GetQuantity(), 3);
  EXPECT_EQ(text->Text(), "3");
  // Each step grows the pile by the building's factor on top of its value's size.
  float size = Pile()->transform().LocalScale().x;
  world.RunSeconds(5);
  EXPECT_EQ(Pile()->GetQuantity(), 6);
  // The factors multiply the size the pile already has, not its template's size, so they compound
  // from step to step.
  EXPECT_FLOAT_EQ(Pile()->transform().LocalScale().x, size * coins->_scaleCoef * economy::CoinController::ScaleFor(6));
  // Read again because the third step scales what the second one left. The z check below compares
  // against this x, which works as long as the pile is scaled evenly on its axes.
  size = Pile()->transform().LocalScale().x;
  EXPECT_FALSE(coins->ProgressStopped());
  world.RunSeconds(5);
  EXPECT_EQ(Pile()->GetQuantity(), 9);
  EXPECT_FLOAT_EQ(Pile()->transform().LocalScale().z, size * coins->_scaleCoef * economy::CoinController::ScaleFor(9));
  EXPECT_TRUE(coins->ProgressStopped()) << "the third step is the last";
  // Long enough for two more steps, which would have brought the pile to 15.
  world.RunSeconds(12);
  EXPECT_EQ(Pile()->GetQuantity(), 9) << "nothing grows after the last step";
  EXPECT_EQ(coins->CurSpawnTime(), 3);

  // The hero takes it: the building starts again from nothing.
  const int before = core::PlayerStateController::I(world).State().Bank().Coins();
  // Two metres before the door: near enough for the board to show, with the pile still ahead of
  // him.
  hero->transform().SetPosition({6, 0, 30});
  world.RunSeconds(0.3);
  EXPECT_TRUE(board->ActiveSelf());
  Joystick({0, 1});
  world.RunSeconds(1);
  Joystick({0, 0});
  world.RunSeconds(0.3);
  // Three steps of 3 coins are paid as one sum.
  EXPECT_EQ(core::PlayerStateController::I(world).State().Bank().Coins() - before, 9);
  EXPECT_EQ(coins->Pickup(), nullptr);
  EXPECT_EQ(coins->CoinValue(), 0);
  EXPECT_EQ(text->Text(), "0");
  EXPECT_FALSE(coins->ProgressStopped());
  // The counter reads 1 with nothing piled yet and 3 after the last step, so it is not a count of
  // the steps made.
  EXPECT_EQ(coins->CurSpawnTime(), 1);
  // At most about 1.3 seconds have passed since the pile was taken, so this wait covers one new
  // step and ends before a second.
  world.RunSeconds(5.2);
  ASSERT_NE(Pile(), nullptr) << "the repetition runs again";
  EXPECT_EQ(Pile()->GetQuantity(), 3);
}

TEST_F(OlderBuildings, TheLevelTablesAreReadClampedToTheirLastRow) {
  EXPECT_EQ(levels->_levelText->Text(), "Level 1");
  // Level 1 reads the first row, so the coin building on the same house already adds 3 a step.
  EXPECT_EQ(coins->_curSpawnValue, 3);
  // Selecting the building fills the window's texts; the upgrades below act on this selection
  // without choosing it again.
  window->SetCurrentBuilding(0);
  EXPECT_EQ(window->_upgradeWindowPic, "OldFarmPic");
  EXPECT_EQ(window->_upgradeWindowName, "Old Farm");
  EXPECT_EQ(window->_curLevelText, "Level 1");
  EXPECT_EQ(window->_curLevelGold, "Gold: +3");
  EXPECT_EQ(window->_nextLevelText, "Next Level");
  EXPECT_EQ(window->_nextLevelGold, "Gold: +5");
  EXPECT_EQ(window->_upgradePriceText, "10");

  // Both balances are noted before the upgrades, since the window shows a price of 10 that must
  // not be charged.
  const int beans = core::PlayerStateController::I(world).State().Bank().Beans();
  const int gold = core::PlayerStateController::I(world).State().Bank().Coins();
  // Level L reads row L - 1 for its own gold and row L for the next. At level 2 that is row 1,
  // giving 5, and row 2, which does not exist and falls back to row 1, giving 5 again. The one-row
  // price table stays at 10.
  struct Row {
    int level;
    const char* cur;
    const char* next;
    const char* price;
    int spawn;
  } rows[] = {
      {2, "Gold: +5", "Gold: +5", "10", 5},  // the last row: its next level reads that row
      {3, "Gold: +5", "Gold: +5", "10", 5},  // past the tables
      {4, "Gold: +5", "Gold: +5", "10", 5},
  };
  for (const Row& r : rows) {
    // One call has to raise the level and refresh the sign, the window and the coin building's
    // step value together.
    window->UpgradeBuilding();
    EXPECT_EQ(levels->currentLevel, r.level);
    EXPECT_EQ(levels->_levelText->Text(), "Level " + std::to_string(r.level));
    EXPECT_EQ(window->_curLevelText, "Level " + std::to_string(r.level));
    EXPECT_EQ(window->_curLevelGold, r.cur) << r.level;
    EXPECT_EQ(window->_nextLevelGold, r.next) << r.level;
    EXPECT_EQ(window->_upgradePriceText, r.price) << r.level;
    EXPECT_EQ(coins->_curSpawnValue, r.spawn) << r.level;
  }
  EXPECT_EQ(core::PlayerStateController::I(world).State().Bank().Beans(), beans) << "the older upgrade is free";
  EXPECT_EQ(core::PlayerStateController::I(world).State().Bank().Coins(), gold);

  // Empty tables read 0; a number the list lacks is reported and changes nothing.
  EXPECT_EQ(economy::OlderTableEntry({}, 3), 0);
  // Clamping works at the low end too: -1 reads the first row, 4.
  EXPECT_EQ(economy::OlderTableEntry({4, 6}, -1), 4);
  window->SetCurrentBuilding(5);
  window->UpgradeBuilding();
  EXPECT_EQ(levels->currentLevel, 4);
}

TEST_F(OlderBuildings, TheFloorMarkerOpensTheWindowForItsBuildingWhileTheHeroIsOnIt) {
  auto* shown = world.CreateObject("OlderWindowView");
  shown->SetActive(false);
  auto* marker = world.CreateObject("Marker");
  auto* arrow = world.CreateObject("Arrow", marker)->AddComponent<engine::Renderer>();
  auto* icon = marker->AddComponent<economy::UpgradeIcon>();
  icon->_upgradeWindow = shown;
  icon->_defaultMat = "Default";
  icon->_triggeredMat = "Lit";
  icon->_serialNumber = 0;
  // Cleared so that the 0 expected later can only come from the marker's own number.
  window->_selectedBuilding = -1;

  auto* walker = world.CreateObject("Walker");
  // Layer 25 is what marks a collider as the hero's here; the other body keeps its default layer.
  walker->SetLayer(25);
  auto* heroBody = walker->AddComponent<engine::BoxCollider>();
  auto* other = world.CreateObject("Other");
  auto* otherBody = other->AddComponent<engine::BoxCollider>();

  // The trigger calls are made by hand, so no physics step or walking is involved and each effect
  // is checked straight after its call.
  icon->OnTriggerEnter(*otherBody);
  EXPECT_FALSE(shown->ActiveSelf()) << "only the hero's layer opens it";
  icon->OnTriggerEnter(*heroBody);
  EXPECT_TRUE(shown->ActiveSelf());
  EXPECT_EQ(arrow->MaterialName(), "Lit");
  EXPECT_EQ(window->_selectedBuilding, 0);
  EXPECT_EQ(window->_curLevelText, "Level 1");
  icon->OnTriggerExit(*heroBody);
  EXPECT_FALSE(shown->ActiveSelf());
  EXPECT_EQ(arrow->MaterialName(), "Default");
}

}  // namespace
