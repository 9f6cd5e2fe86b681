// The pickup registry's loot picks: the next better item of a type, a lower
// one drawn from the world's seeded source, never a special award, and the
// lists as the default town sets them.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "economy/all_items_needed.h"
#include "economy_fixtures.h"
#include "hero/item_rules.h"
#include "war_fixtures.h"

namespace {

using economy::AllItemsNeeded;
using hero::ItemTypes;

const char* Word(int type) { return type == 0 ? "Armour" : type == 1 ? "Helmet" : "Weapon"; }

/// The number an item template's name ends in ("Weapon12" → 12), -1 for any other name.
int NumberOf(int type, const std::string& name) {
  const std::string word = Word(type);
  if (name.rfind(word, 0) != 0 || name.size() == word.size()) return -1;
  for (std::size_t i = word.size(); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return -1;
  return std::stoi(name.substr(word.size()));
}

class TownLoot : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    registry = world.FindObjectOfType<AllItemsNeeded>();
    ASSERT_NE(registry, nullptr) << "the town has its pickup registry";
    ASSERT_EQ(world.FindObjectOfType<war::ILootRegistry>(), registry) << "the one the loot finds";
  }
  AllItemsNeeded* registry = nullptr;
};

TEST_F(TownLoot, HigherGivesTheNextNumberAndOtherwiseALowerOneOrTheFirst) {
  struct Case {
    int type, best;
    bool higher;
    int lo, hi;  // the numbers it may give, both included
  } cases[] = {
      {2, 1, true, 2, 2},      {0, 1, true, 2, 2},       {1, 7, true, 8, 8},
      {2, 40, true, 41, 41},                                                     // the next number up
      {0, 0, true, 1, 1},      {2, -3, true, 1, 1},                             // nothing found yet: the first
      {0, 33, true, 1, 32},    {1, 20, true, 1, 19},     {2, 41, true, 1, 40},  // the best already: a lower one
      {2, 5, false, 1, 4},     {0, 17, false, 1, 16},    {1, 2, false, 1, 1},   // a lower one
      {2, 1, false, 1, 1},     {1, 1, false, 1, 1},      {2, 0, false, 1, 1},
      {0, -1, false, 1, 1},                                                      // none lower: the first
      {2, 99, false, 1, 1},    {0, 99, true, 1, 1},                             // a number no item has: the first
  };
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
      const std::string name = registry->GetItemLoot(c.type, c.best, c.higher);
      const int n = NumberOf(c.type, name);
      ASSERT_GE(n, c.lo) << name << " for type " << c.type << ", best " << c.best << ", higher " << c.higher;
      ASSERT_LE(n, c.hi) << name << " for type " << c.type << ", best " << c.best << ", higher " << c.higher;
      seen.insert(n);
    }
    // A lower pick is drawn over the whole range: both ends come up.
    EXPECT_TRUE(seen.count(c.lo) && seen.count(c.hi)) << "type " << c.type << ", best " << c.best;
  }
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(TownLoot, EachTypeListsItsNumberedItemsInOrderAndNeverAnAwardOrAnotherType) {
  for (int type : {0, 1, 2}) {
    const auto& items = registry->ItemsOf(ItemTypes(type));
    ASSERT_EQ(int(items.size()), hero::LastItemNumber(ItemTypes(type))) << Word(type);
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].number, int(i) + 1);
      EXPECT_EQ(NumberOf(type, items[i].name), int(i) + 1) << items[i].name;
    }
  }
  for (int type : {0, 1, 2})
    for (int best = -2; best <= 45; ++best)
      for (bool higher : {false, true})
        EXPECT_NE(registry->GetItemLoot(type, best, higher).rfind("Award", 0), 0u) << type << " " << best;
  // A horse, or anything else, is no loot.
  for (int type : {-1, 3, 7}) EXPECT_EQ(registry->GetItemLoot(type, 1, true), "") << type;
  // The real pickups, and a collection card that is not sold at the stall.
  EXPECT_EQ(registry->GetBigCoin(), "CoinPile");
  EXPECT_EQ(registry->GetGem(), "Gem");
  EXPECT_EQ(registry->GetMiracleStone(), "MiracleStone");
  const std::string card = registry->GetRandomCard();
  EXPECT_TRUE(card.rfind("CardPeople", 0) == 0 || card.rfind("CardDragon", 0) == 0 ||
              card.rfind("CardAdventure", 0) == 0)
      << card;
}

class BareLoot : public wartest::WarWorld {
 protected:
  void SetUp() override { world.LoadScene("WarTest"); }
  std::vector<std::string> Draws(AllItemsNeeded& r, std::uint64_t seed) {
    world.Rng().Seed(seed);
    std::vector<std::string> out;
    for (int i = 0; i < 40; ++i) out.push_back(r.GetItemLoot(i % 3, 30, false));
    return out;
  }
};

TEST_F(BareLoot, TheLowerPicksFollowTheWorldsSeed) {
  auto* r = economytest::AddLootRegistry(world);
  const auto a = Draws(*r, 11), b = Draws(*r, 11), c = Draws(*r, 12);
  EXPECT_EQ(a, b) << "the same seed, the same items";
  EXPECT_NE(a, c);
  // A higher pick draws nothing: the stream goes on as it was.
  world.Rng().Seed(5);
  const std::uint64_t next = world.Rng().NextU64();
  world.Rng().Seed(5);
  EXPECT_EQ(r->GetItemLoot(2, 3, true), "Weapon4");
  EXPECT_EQ(world.Rng().NextU64(), next);
}

TEST_F(BareLoot, AListKeepsOnlyItemsOfItsTypeAndLeavesTheAwardsOut) {
  auto* o = world.CreateObject("Loot");
  o->SetActive(false);
  auto* r = o->AddComponent<AllItemsNeeded>();
  // Listed out of order, with an award, a helmet and a template that is no item.
  r->_allArmorsNonBuyable = {{"Armour5"}, {"AwardArmour"}, {"Armour2"}, {"Helmet3"}, {"LootGem"}, {"Armour9"}};
  o->SetActive(true);
  std::vector<int> numbers;
  for (const auto& e : r->ItemsOf(ItemTypes::ARMOR)) numbers.push_back(e.number);
  EXPECT_EQ(numbers, (std::vector<int>{2, 5, 9})) << "in number order";
  EXPECT_EQ(world.GetLog().ErrorCount(), 2) << "the helmet and the gem are reported; the award is left out quietly";
  EXPECT_EQ(r->GetItemLoot(0, 2, true), "Armour5");
  const std::string lower = r->GetItemLoot(0, 9, false);
  EXPECT_TRUE(lower == "Armour2" || lower == "Armour5") << lower;
  EXPECT_EQ(r->GetItemLoot(0, 2, false), "Armour2") << "none lower: the first";
  // An empty list gives nothing and says so.
  const int errors = world.GetLog().ErrorCount();
  EXPECT_EQ(r->GetItemLoot(1, 1, true), "");
  EXPECT_EQ(r->GetBigCoin(), "");
  EXPECT_GT(world.GetLog().ErrorCount(), errors);
}

TEST_F(BareLoot, AnUnfitListedTemplateIsReportedAsTheRegistryIsMadeWithItsFileAndField) {
  auto* o = world.CreateObject("Loot");
  o->SetActive(false);
  auto* r = o->AddComponent<AllItemsNeeded>();
  r->_allArmorsNonBuyable = {{"Armour1"}, {"StrayArmour"}};
  r->_allHelmetsNonBuyable = {{"Armour2"}, {"Helmet1"}};
  r->_allWeaponsNonBuyable = {{"LootGem"}, {"Weapon1"}};
  o->SetActive(true);
  // Before any loot is asked for.
  std::vector<std::string> errors;
  for (const auto& line : world.GetLog().Lines())
    if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
  const auto& assets = world.Assets();
  EXPECT_EQ(errors, (std::vector<std::string>{
                        assets.PathOf("templates", "StrayArmour") +
                            ": /components/1/_number: item number 34 names none of the armours, which run from 1 to 33",
                        assets.PathOf("templates", "Armour2") +
                            ": /components/0/_type: an item of type 0, not 1, yet listed among the helmets of "
                            "AllItemsNeeded on Loot",
                        assets.PathOf("templates", "LootGem") +
                            ": /components: no WearingItem, yet listed among the weapons of AllItemsNeeded on Loot"}));
  ASSERT_NE(world.DataFailure(), nullptr);
  // The fit ones are the lists.
  EXPECT_EQ(r->GetItemLoot(0, 0, true), "Armour1");
  EXPECT_EQ(r->GetItemLoot(0, 1, true), "Armour1") << "no armour past 1: a lower one, the first";
  EXPECT_EQ(r->GetItemLoot(1, 0, true), "Helmet1");
  EXPECT_EQ(r->GetItemLoot(2, 0, true), "Weapon1");
}

}  // namespace
