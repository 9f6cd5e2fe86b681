// Enemy loot: the chance bands of the two enemy tables, the equipment split,
// the amounts drawn once per unit, and what a drop puts on the ground.

#include <gtest/gtest.h>

#include <map>

#include "economy_fixtures.h"
#include "core/flow/mode_changer.h"
#include "hero/wearing_item.h"
#include "war/waves/loot_spawner.h"
#include "war_fixtures.h"

namespace {

using war::LootPickup;
using war::LootSpawner;
using Drop = LootSpawner::Drop;

// Each test starts in the WarTest scene and gets its spawner in one of two ways: from a unit
// template, which brings its own setup, or by hand, with chosen chances set before the component
// is created. The chance tables are checked by feeding fixed draws from 0 to 99 to the spawner, so
// those results do not depend on luck. The drops are checked by spawning loot and then inspecting
// the objects, the stored preferences and the time that passes.
class Loot : public wartest::WarWorld {
 protected:
  void SetUp() override { world.LoadScene("WarTest"); }
  /// A goblin's or an orc's spawner, as its template sets it.
  LootSpawner* FromTemplate(const char* name) {
    return world.Instantiate(name, engine::Vec3(0, 0, -10))->GetComponent<LootSpawner>();
  }
  /// A spawner made by hand, its table set when it is created.
  LootSpawner* Made(LootSpawner::Type type, bool custom = false) {
    // The object stays inactive until its fields are set, because creation is when an enemy table
    // overwrites the chances. Gold 50 and gems 50 serve as markers: they survive only if no table
    // was applied.
    auto* o = world.CreateObject("Loot");
    o->SetActive(false);  // fields first, then creation
    auto* l = o->AddComponent<LootSpawner>();
    l->_type = type;
    l->_custom = custom;
    l->_goldChance = 50;
    l->_gemsChance = 50;
    o->SetActive(true);
    return l;
  }
};

TEST_F(Loot, EachDrawFallsInItsBand) {
  auto* common = FromTemplate("Goblin1");
  auto* rare = FromTemplate("Orc1");
  ASSERT_NE(common, nullptr);
  ASSERT_NE(rare, nullptr);
  struct Case {
    int draw;
    Drop common, rare;
  };
  // The bands are stacked in the order coin, gem, item, card, and the draws sit on their edges.
  // Common: 15 + 5 + 15 + 1 gives 0-14, 15-19, 20-34 and 35. The rare item band is only 10 wide,
  // so its card moves down to 30 and 31 is already nothing.
  const Case cases[] = {
      {0, Drop::Coin, Drop::Coin},     {14, Drop::Coin, Drop::Coin},    {15, Drop::Gem, Drop::Gem},
      {19, Drop::Gem, Drop::Gem},      {20, Drop::Item, Drop::Item},    {29, Drop::Item, Drop::Item},
      {30, Drop::Item, Drop::Card},    {31, Drop::Item, Drop::Nothing}, {34, Drop::Item, Drop::Nothing},
      {35, Drop::Card, Drop::Nothing}, {36, Drop::Nothing, Drop::Nothing}, {99, Drop::Nothing, Drop::Nothing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common->DropFor(c.draw), c.common) << "common, draw " << c.draw;
    EXPECT_EQ(rare->DropFor(c.draw), c.rare) << "rare, draw " << c.draw;
  }
  // Over every draw: 15 coins, 5 gems, 15 (10) items, 1 card, the rest nothing.
  std::map<Drop, int> c, r;
  // Counting all 100 draws also catches a gap or overlap between the edges tested above; each
  // table's counts must add up to 100.
  for (int a = 0; a < 100; ++a) {
    ++c[common->DropFor(a)];
    ++r[rare->DropFor(a)];
  }
  EXPECT_EQ(c, (std::map<Drop, int>{{Drop::Coin, 15}, {Drop::Gem, 5}, {Drop::Item, 15}, {Drop::Card, 1}, {Drop::Nothing, 64}}));
  EXPECT_EQ(r, (std::map<Drop, int>{{Drop::Coin, 15}, {Drop::Gem, 5}, {Drop::Item, 10}, {Drop::Card, 1}, {Drop::Nothing, 69}}));
}

TEST_F(Loot, EquipmentIsThirtyArmourTwentyHelmetsAndTheRestWeapons) {
  auto* l = FromTemplate("Goblin1");
  std::map<LootSpawner::ItemType, int> n;
  // The split is stacked too: 0-29, 30-49 and 50-99. The three single draws below pin where each
  // band starts, which the counts alone would not show.
  for (int c = 0; c < 100; ++c) ++n[l->ItemFor(c)];
  EXPECT_EQ(n[LootSpawner::ItemType::ARMOR], 30);
  EXPECT_EQ(n[LootSpawner::ItemType::HELMET], 20);
  EXPECT_EQ(n[LootSpawner::ItemType::WEAPON], 50);
  EXPECT_EQ(l->ItemFor(29), LootSpawner::ItemType::ARMOR);
  EXPECT_EQ(l->ItemFor(30), LootSpawner::ItemType::HELMET);
  EXPECT_EQ(l->ItemFor(50), LootSpawner::ItemType::WEAPON);
}

TEST_F(Loot, AmountsAreDrawnOnceWithinTheirRanges) {
  std::map<int, int> gold, gems;
  for (int i = 0; i < 400; ++i) {
    // A spawner keeps the amounts it drew, so a new one is needed for each sample.
    auto* l = Made(LootSpawner::Type::ENEMY_COMMON);
    ++gold[l->GoldNum()];
    ++gems[l->GemsNum()];
    EXPECT_GE(l->BeansNum(), 1);
    EXPECT_LE(l->BeansNum(), 6);
    EXPECT_EQ(l->_goldChance, 15) << "the table replaces what was set";
  }
  // Both ends of the range must turn up among the 400 samples, so 5 and 24 are expected exactly.
  EXPECT_EQ(gold.begin()->first, 5);
  EXPECT_EQ(gold.rbegin()->first, 24) << "the upper bound is excluded";
  // The size is checked before gems[1] and gems[2] are read, since indexing a map inserts missing
  // keys.
  EXPECT_EQ(gems.size(), 2u);
  EXPECT_GT(gems[1], gems[2]) << "a gem is worth 2 one time in ten";
  // One in ten of 400 is about 40, so more than 10 leaves ample room for chance.
  EXPECT_GT(gems[2], 10);
}

TEST_F(Loot, CustomAndRicherSpawnersKeepTheirOwnChances) {
  for (auto [type, custom] : {std::pair{LootSpawner::Type::ENEMY_COMMON, true}, std::pair{LootSpawner::Type::EPIC, false},
                              std::pair{LootSpawner::Type::LEGENDARY, false}, std::pair{LootSpawner::Type::MYSTIC, false}}) {
    auto* l = Made(type, custom);
    EXPECT_EQ(l->_goldChance, 50);
    EXPECT_EQ(l->_gemsChance, 50);
    EXPECT_EQ(l->_itemChance, 0);
    // 50 + 50 fills the whole range, so draw 99 is the last gem. Under an enemy table the same
    // draw would give nothing.
    EXPECT_EQ(l->DropFor(99), Drop::Gem);
    EXPECT_EQ(l->GoldNum(), 0) << "no amounts drawn";
  }
}

TEST_F(Loot, DropsLieOnTheGroundWithTheirAmounts) {
  economytest::AddLootRegistry(world);
  auto* l = FromTemplate("Goblin1");
  Settle();
  int coins = 0, items = 0, cards = 0, none = 0;
  for (int i = 0; i < 300; ++i) {
    engine::GameObject* o = l->Spawn1Loot(engine::Vec3(2, 3, -10));
    // A null result is a normal outcome here: the common table gives nothing for 64 draws in 100.
    if (!o) {
      ++none;
      continue;
    }
    EXPECT_NEAR(o->transform.Position().y, 0, 1e-3f) << "dropped onto the ground";
    EXPECT_NEAR(o->transform.Position().x, 2, 1e-3f);
    if (auto* item = o->GetComponent<hero::WearingItem>()) {
      ++items;
      EXPECT_GE(item->GetNumber(), 1);
      EXPECT_FALSE(o->GetComponent<LootPickup>());
      continue;
    }
    auto* p = o->GetComponent<LootPickup>();
    ASSERT_NE(p, nullptr);
    if (p->_kind == Drop::Coin) {
      ++coins;
      // Every coin from this spawner carries the same amount, because it was drawn once and not
      // per drop.
      EXPECT_EQ(p->GetQuantity(), l->GoldNum());
      EXPECT_FLOAT_EQ(p->VanishAfter(), 60) << "outside war";
    }
    if (p->_kind == Drop::Card) ++cards;
    EXPECT_NE(p->_kind, Drop::Item) << "equipment is a wearable item";
  }
  // With 300 drops the table predicts about 45 coins, 45 items and 192 empty results, so these
  // limits tolerate an unlucky run.
  EXPECT_GT(coins, 20);
  EXPECT_GT(items, 20);
  EXPECT_GT(none, 150);
  // Equipment found raises the best found of its type; three in four aim above it.
  const int best = world.Prefs().GetInt("HighestArmourNumber", 1) + world.Prefs().GetInt("HighestHelmetNumber", 1) +
                   world.Prefs().GetInt("HighestWeaponNumber", 1);
  EXPECT_GT(best, 3 + 10);
  // Coins and gems vanish after a while; equipment and cards stay.
  RunUntil([] { return false; }, 61);
  int left = 0;
  for (auto* p : world.FindObjectsOfType<LootPickup>()) {
    EXPECT_EQ(p->_kind, Drop::Card);
    ++left;
  }
  EXPECT_EQ(left, cards);
  EXPECT_EQ(int(world.FindObjectsOfType<hero::WearingItem>().size()), items);
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(Loot, WithoutARegistryTheSpawnersOwnTemplatesFallAndEquipmentIsStillAWearableItem) {
  auto* l = FromTemplate("Goblin1");
  Settle();
  struct Case {
    int gold, gems, item, card;
    const char* made;  // the template's root name
  } cases[] = {{100, 0, 0, 0, "LootBigCoin"}, {0, 100, 0, 0, "LootGem"}, {0, 0, 100, 0, "Weapon1"},
               {0, 0, 0, 100, "LootCard"}};
  // One chance is 100 and the others 0, so the random draw cannot change the kind of drop. All
  // four are set on every pass because the spawner is reused.
  for (const auto& c : cases) {
    l->_goldChance = c.gold;
    l->_gemsChance = c.gems;
    l->_itemChance = c.item;
    l->_cardChance = c.card;
    engine::GameObject* o = l->Spawn1Loot(engine::Vec3(0, 2, -10));
    ASSERT_NE(o, nullptr) << c.made;
    EXPECT_EQ(o->Name(), c.made);
    EXPECT_EQ(o->GetComponent<hero::WearingItem>() != nullptr, c.item == 100) << c.made;
  }
  // The fallback is 0 here, so reading 1 proves that the key was really written.
  EXPECT_EQ(world.Prefs().GetInt("HighestWeaponNumber", 0), 1) << "the item found is recorded";
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(Loot, DroppedCoinsAndGemsLieAMinuteAndTwoAndAHalfInWarWhileCardsStay) {
  auto* l = FromTemplate("Goblin1");
  Settle();
  struct Case {
    core::WorldModes mode;
    Drop drop;
    float lies;  // seconds; 0: stays
  } cases[] = {{core::WorldModes::PIECE, Drop::Coin, 60}, {core::WorldModes::PREPARE, Drop::Gem, 60},
               {core::WorldModes::WAR, Drop::Coin, 150}, {core::WorldModes::WAR, Drop::Gem, 150},
               {core::WorldModes::WAR, Drop::Card, 0}};
  auto& modes = world.System<core::ModeChangerState>();
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(int(c.mode)) + ", drop " + std::to_string(int(c.drop)));
    // The mode must be set before the drop, since the pickup takes its lifetime from it at that
    // moment.
    modes.currentMode = c.mode;
    l->_goldChance = c.drop == Drop::Coin ? 100 : 0;
    l->_gemsChance = c.drop == Drop::Gem ? 100 : 0;
    l->_cardChance = c.drop == Drop::Card ? 100 : 0;
    l->_itemChance = 0;
    engine::GameObject* o = l->Spawn1Loot(engine::Vec3(2, 3, -10));
    ASSERT_NE(o, nullptr);
    auto* p = o->GetComponent<LootPickup>();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->VanishAfter(), c.lies);
    // The handle turns false once the object is destroyed, so it can be tested after the pickup
    // has vanished.
    const engine::Handle<engine::GameObject> left(o);
    modes.currentMode = core::WorldModes::PIECE;  // the time is fixed when it drops
    // The check brackets the deadline: for 60 s it looks at 59.5 and again at 60.5. A card is
    // watched for 201 s, well past the longest lifetime of 150.
    RunUntil([] { return false; }, c.lies > 0 ? c.lies - 0.5 : 200);
    EXPECT_TRUE(left) << "not yet";
    RunUntil([] { return false; }, 1);
    EXPECT_EQ(bool(left), c.lies == 0);
    if (left) world.Destroy(left.Get());
    world.Step();
  }
}

TEST_F(Loot, AUnitWithNoChanceOfLootDropsNothing) {
  auto* l = FromTemplate("Goblin1");
  l->_chanceOfLoot1 = 0;
  for (int i = 0; i < 50; ++i) l->SpawnLoot();
  EXPECT_TRUE(world.FindObjectsOfType<LootPickup>().empty());
  l->_chanceOfLoot1 = 100;
  // Gold at 100 makes the outcome certain: one pickup, never equipment or an empty draw.
  l->_goldChance = 100;
  l->SpawnLoot();
  EXPECT_EQ(world.FindObjectsOfType<LootPickup>().size(), 1u);
}

}  // namespace
