// Wearable items: the rarity bands, stats and sale values by type and number;
// the generated templates; the best number found; an item coming into reach
// and leaving it as the hero walks through its zone in the default town; the
// vanishing of loose items and the shelf items that never vanish; the
// flight out of a chest; a take pressed twice in one frame acting once.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "army_fixtures.h"
#include "engine/physics/collider.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "hero/item_rules.h"
#include "hero/wearing_item.h"
#include "hero_town.h"
#include "screens/hud/main_ui_context.h"
#include "war_fixtures.h"

namespace {

using hero::ItemTypes;
using hero::Rarity;
using hero::WearingItem;
using engine::Vec3;

// --- Rules ---

TEST(ItemRules, RarityBandsByTypeAndNumberAtEveryEdge) {
  // Passed as the stored rarity, it comes back unchanged when no band fits, so in the table it
  // marks numbers outside the bands.
  constexpr auto kKeep = Rarity::NONE;  // what an item had before
  // Bands are probed at their first and last numbers, where an off-by-one would show: armour 8 is
  // still common and 9 is rare. Any negative number tried for armour, helmet or weapon is a
  // special award, but a horse has no bands at all, so even its -1 keeps what was stored.
  struct Case {
    ItemTypes type;
    int number;
    Rarity rarity;
  } cases[] = {
      {ItemTypes::ARMOR, -5, Rarity::SPECIAL_AWARD}, {ItemTypes::ARMOR, -1, Rarity::SPECIAL_AWARD},
      {ItemTypes::ARMOR, 0, Rarity::COMMON},         {ItemTypes::ARMOR, 8, Rarity::COMMON},
      {ItemTypes::ARMOR, 9, Rarity::RARE},           {ItemTypes::ARMOR, 16, Rarity::RARE},
      {ItemTypes::ARMOR, 17, Rarity::EPIC},          {ItemTypes::ARMOR, 25, Rarity::EPIC},
      {ItemTypes::ARMOR, 26, Rarity::LEGENDARY},     {ItemTypes::ARMOR, 30, Rarity::LEGENDARY},
      {ItemTypes::ARMOR, 31, Rarity::MYSTIC},        {ItemTypes::ARMOR, 33, Rarity::MYSTIC},
      {ItemTypes::ARMOR, 34, kKeep},                 {ItemTypes::HELMET, -1, Rarity::SPECIAL_AWARD},
      {ItemTypes::HELMET, 0, Rarity::COMMON},        {ItemTypes::HELMET, 7, Rarity::COMMON},
      {ItemTypes::HELMET, 8, Rarity::RARE},          {ItemTypes::HELMET, 10, Rarity::RARE},
      {ItemTypes::HELMET, 11, Rarity::EPIC},         {ItemTypes::HELMET, 13, Rarity::EPIC},
      {ItemTypes::HELMET, 14, Rarity::LEGENDARY},    {ItemTypes::HELMET, 18, Rarity::LEGENDARY},
      {ItemTypes::HELMET, 19, Rarity::MYSTIC},       {ItemTypes::HELMET, 20, Rarity::MYSTIC},
      {ItemTypes::HELMET, 21, kKeep},                {ItemTypes::WEAPON, -1, Rarity::SPECIAL_AWARD},
      {ItemTypes::WEAPON, 0, Rarity::COMMON},        {ItemTypes::WEAPON, 10, Rarity::COMMON},
      {ItemTypes::WEAPON, 11, Rarity::RARE},         {ItemTypes::WEAPON, 22, Rarity::RARE},
      {ItemTypes::WEAPON, 23, Rarity::EPIC},         {ItemTypes::WEAPON, 32, Rarity::EPIC},
      {ItemTypes::WEAPON, 33, Rarity::LEGENDARY},    {ItemTypes::WEAPON, 38, Rarity::LEGENDARY},
      {ItemTypes::WEAPON, 39, Rarity::MYSTIC},       {ItemTypes::WEAPON, 41, Rarity::MYSTIC},
      {ItemTypes::WEAPON, 42, kKeep},                {ItemTypes::WEAPON, 1000, kKeep},
      {ItemTypes::HORSE, 1, kKeep},                  {ItemTypes::HORSE, -1, kKeep},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hero::RarityFor(c.type, c.number, kKeep), c.rarity) << int(c.type) << " #" << c.number;
    // A second call with a different stored rarity is needed here: a function that simply returned
    // NONE for armour 34 would pass the first check but fail this one.
    if (c.rarity == kKeep) {
      EXPECT_EQ(hero::RarityFor(c.type, c.number, Rarity::EPIC), Rarity::EPIC) << "the stored rarity stays";
    }
  }
  // The last number of a type is the upper edge of its mystic band in the table above; one more,
  // such as armour 34, falls outside.
  EXPECT_EQ(hero::LastItemNumber(ItemTypes::ARMOR), 33);
  EXPECT_EQ(hero::LastItemNumber(ItemTypes::HELMET), 20);
  EXPECT_EQ(hero::LastItemNumber(ItemTypes::WEAPON), 41);
}

TEST(ItemRules, SharpnessBonusAndStats) {
  const int bonus[] = {0, 1, 2, 3, 5, 7, 9, 12, 15, 18, 22};
  for (int s = 0; s <= 10; ++s) EXPECT_EQ(hero::SharpnessBonus(s), bonus[s]) << "sharpness " << s;
  // Sharpness off either end of the table gets the top bonus of 22, negative values included,
  // rather than 0.
  for (int s : {11, 15, 1000, -1, -7}) EXPECT_EQ(hero::SharpnessBonus(s), 22) << "off the table: " << s;
  // The steps a sharpening shows.
  EXPECT_EQ(hero::SharpnessBonus(4) - hero::SharpnessBonus(3), 2);
  EXPECT_EQ(hero::SharpnessBonus(7) - hero::SharpnessBonus(6), 3);
  EXPECT_EQ(hero::SharpnessBonus(10) - hero::SharpnessBonus(9), 4);

  // Expected stats of numbered items are number + 4 + sharpness bonus: weapon 5 at sharpness 7
  // gives 5 + 4 + 12 = 21, and helmet 20 at 10 gives 20 + 4 + 22 = 46. Awards ignore their number
  // and start from 10, so helmet -3 at sharpness 10 gives 10 + 22 = 32.
  struct Case {
    ItemTypes type;
    int number, sharpness, stat;
  } cases[] = {
      {ItemTypes::ARMOR, 1, 0, 5},   {ItemTypes::WEAPON, 41, 0, 45}, {ItemTypes::WEAPON, 10, 0, 14},
      {ItemTypes::WEAPON, 11, 0, 15}, {ItemTypes::ARMOR, 33, 0, 37},  {ItemTypes::HELMET, 20, 10, 46},
      {ItemTypes::ARMOR, -1, 0, 10},  {ItemTypes::HELMET, -3, 10, 32}, {ItemTypes::WEAPON, -1, 10, 32},
      {ItemTypes::WEAPON, 5, 7, 21},
  };
  for (const auto& c : cases) {
    // The rarity is worked out first because the stat function is not given the type; the rarity
    // is what tells it that an item is an award.
    const Rarity r = hero::RarityFor(c.type, c.number, Rarity::NONE);
    EXPECT_EQ(hero::StatFor(r, c.number, c.sharpness), c.stat) << int(c.type) << " #" << c.number << " +" << c.sharpness;
  }
}

TEST(ItemRules, SaleValueIsHalfThePriceRoundedDown) {
  // Rounding goes towards minus infinity: -25 gives -13, where plain integer division in C++ would
  // give -12.
  const std::pair<int, int> cases[] = {{25, 12}, {24, 12}, {1, 0}, {0, 0}, {-25, -13}};
  for (auto [price, value] : cases) EXPECT_EQ(hero::SaleValue(price), value) << price;
}

TEST(ItemRules, ColoursAndKeys) {
  const auto c = hero::RarityColour(Rarity::RARE);
  EXPECT_NEAR(c.r * 255, 45, 1e-3);
  EXPECT_NEAR(c.g * 255, 192, 1e-3);
  EXPECT_NEAR(c.b * 255, 243, 1e-3);
  // An item without a rarity is drawn in the same colour as a special award, so colour alone
  // cannot tell the two apart.
  EXPECT_EQ(hero::RarityColour(Rarity::NONE), hero::RarityColour(Rarity::SPECIAL_AWARD));
  EXPECT_EQ(hero::HighestNumberKey(ItemTypes::ARMOR), "HighestArmourNumber");
  EXPECT_EQ(hero::HighestNumberKey(ItemTypes::HELMET), "HighestHelmetNumber");
  EXPECT_EQ(hero::HighestNumberKey(ItemTypes::WEAPON), "HighestWeaponNumber");
  EXPECT_EQ(hero::HighestNumberKey(ItemTypes::HORSE), "");
}

// --- Items in a bare world ---

/// The world's mode and the equipment, stood in for.
struct EquipmentStandIn final : hero::IItemEquipment {
  int worn[3] = {0, 0, 0};  ///< Stat of the worn item per type; 0: none worn.
  bool emptyPlace = true;
  int equips = 0, switches = 0, collects = 0, refreshes = 0;
  // A horse always counts as equipped, with a stat of 0. It is answered before the array is read,
  // since the array has places for just the three wearable types.
  bool HasEquippedItem(ItemTypes t) const override { return t == ItemTypes::HORSE || worn[int(t)] != 0; }
  int EquippedStat(ItemTypes t) const override { return t == ItemTypes::HORSE ? 0 : worn[int(t)]; }
  bool CheckIfEmptyPlacesInArmory(ItemTypes) const override { return emptyPlace; }
  void RefreshCurrentItemOfType(ItemTypes) override { ++refreshes; }
  // The actions below only count their calls. The item therefore stays in the world and in reach
  // after a take, which the test of the double press relies on.
  void EquipItem(WearingItem&) override { ++equips; }
  void SwitchItem(WearingItem&, const Vec3&) override { ++switches; }
  void CollectItem() override { ++collects; }
  screens::IConfirmSeller* Seller() override { return nullptr; }
  std::string CoinIcon() const override { return "CoinIcon"; }
};

class WearingItems : public wartest::WarWorld {
 protected:
  WearingItems() { world.SetInstance<core::IWorldModeSource>(&mode); }
  ~WearingItems() override { world.ClearInstance<core::IWorldModeSource>(&mode); }

  // Returns null both when the template cannot be made and when the made object has no wearable
  // item on it.
  WearingItem* Make(const std::string& name, const Vec3& at = Vec3(0)) {
    engine::GameObject* o = world.Instantiate(name, at);
    return o ? o->GetComponent<WearingItem>() : nullptr;
  }

  armytest::ModeStandIn mode;
};

TEST_F(WearingItems, EveryTemplateCarriesItsTypeNumberRarityStatAndPrice) {
  struct Kind {
    const char* word;
    ItemTypes type;
  } kinds[] = {{"Armour", ItemTypes::ARMOR}, {"Helmet", ItemTypes::HELMET}, {"Weapon", ItemTypes::WEAPON}};
  for (const auto& k : kinds) {
    std::vector<std::string> names;
    // Template numbers start at 1, although 0 also lies in the common band. With the three awards
    // this makes 33 + 20 + 41 + 3 = 97 templates.
    for (int n = 1; n <= hero::LastItemNumber(k.type); ++n) names.push_back(k.word + std::to_string(n));
    names.push_back(std::string("Award") + k.word);
    for (const auto& name : names) {
      WearingItem* item = Make(name);
      ASSERT_NE(item, nullptr) << name;
      const bool award = name.starts_with("Award");
      // The number is read from the name after the type word, so "Weapon12" gives 12. Award names
      // begin with "Award" instead and carry no digits, so they take -1 without parsing.
      const int number = award ? -1 : std::stoi(name.substr(std::string(k.word).size()));
      EXPECT_EQ(item->GetItemType(), k.type) << name;
      EXPECT_EQ(item->GetNumber(), number) << name;
      EXPECT_EQ(item->GetRarity(), hero::RarityFor(k.type, number, Rarity::NONE)) << name;
      EXPECT_EQ(item->GetStat(), hero::StatFor(item->GetRarity(), number, 0)) << name;
      EXPECT_GT(item->GetPrice(), 0) << name;
      // Every label part is where the item looks for it.
      ASSERT_NE(item->NameLabel(), nullptr) << name;
      EXPECT_NE(item->StatLabel(), nullptr) << name;
      EXPECT_NE(item->SharpnessLabel(), nullptr) << name;
      EXPECT_NE(item->DestroyBarFill(), nullptr) << name;
      EXPECT_NE(item->Highlight(), nullptr) << name;
      EXPECT_NE(item->LabelAnimator(), nullptr) << name;
      // Weapons have six effects, one for each sharpness from 5 to 10; armour and helmets have
      // none.
      EXPECT_EQ(item->SharpnessEffects().size(), k.type == ItemTypes::WEAPON ? 6u : 0u) << name;
      EXPECT_EQ(item->NameLabel()->Text(), item->GetName()) << name;
      EXPECT_EQ(item->NameLabel()->colour, item->GetRarityColor()) << name;
      // Each item is removed at once, so the next one is not made on top of it at the origin.
      world.DestroyImmediate(&item->gameObject());
    }
  }
}

TEST_F(WearingItems, SharpnessRaisesTheStoredStatAndShowsOnTheLabels) {
  WearingItem* sword = Make("Weapon10");
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(sword->GetStat(), 14);
  EXPECT_EQ(sword->StatLabel()->Text(), "Hit: 14");
  EXPECT_FALSE(sword->SharpnessLabel()->gameObject().ActiveSelf()) << "no sharpness, no label";
  // The next stat is that of one more sharpness step: from 0 to 1 the bonus rises by 1, so 14
  // becomes 15.
  EXPECT_EQ(sword->CountNextStat(), 15);

  sword->SetValues(7);
  // Weapon 10 has 10 + 4 = 14 without sharpness, and sharpness 7 adds 12.
  EXPECT_EQ(sword->GetStat(), 26);
  EXPECT_EQ(sword->StatLabel()->Text(), "Hit: 26");
  EXPECT_TRUE(sword->SharpnessLabel()->gameObject().ActiveSelf());
  EXPECT_EQ(sword->SharpnessLabel()->Text(), "+7");
  const auto effects = sword->SharpnessEffects();
  // Effects start at sharpness 5, so 7 lights index 7 - 5 = 2 and leaves the other five off, the
  // lower ones included.
  for (std::size_t i = 0; i < effects.size(); ++i) EXPECT_EQ(effects[i]->ActiveSelf(), i == 2) << "effect of sharpness " << i + 5;
  // Sharpness 8 would add 15 to the base of 14, giving 29. The sum starts from the base and not
  // from the present 26, which already holds a bonus.
  EXPECT_EQ(sword->CountNextStat(), 29);
  sword->SetSharpness(0);
  EXPECT_EQ(sword->GetStat(), 14) << "a failed sharpening takes the stat back at once";

  WearingItem* armour = Make("Armour33");
  ASSERT_NE(armour, nullptr);
  EXPECT_EQ(armour->GetRarity(), Rarity::MYSTIC);
  EXPECT_EQ(armour->StatLabel()->Text(), "Armor: 37");
  EXPECT_EQ(armour->GetSaleValue(), armour->GetPrice() / 2);
}

TEST_F(WearingItems, TheBestNumberFoundOnlyRises) {
  auto& prefs = world.Prefs();
  WearingItem* first = Make("Helmet1");
  ASSERT_NE(first, nullptr);
  first->SaveHighestValueFound();
  EXPECT_EQ(prefs.GetInt("HighestHelmetNumber", 0), 1) << "the first item found is recorded";
  Make("Helmet12")->SaveHighestValueFound();
  EXPECT_EQ(prefs.GetInt("HighestHelmetNumber", 0), 12);
  Make("Helmet5")->SaveHighestValueFound();
  // The award's number is -1, so it can never beat a recorded number of 1 or more.
  Make("AwardHelmet")->SaveHighestValueFound();
  EXPECT_EQ(prefs.GetInt("HighestHelmetNumber", 0), 12) << "neither a smaller number nor an award lowers it";
  // Asking for the key, not its value, shows that finding helmets writes nothing at all for the
  // other types.
  EXPECT_FALSE(prefs.HasKey("HighestArmourNumber"));
  EXPECT_FALSE(prefs.HasKey("HighestWeaponNumber"));
}

TEST_F(WearingItems, AnUntouchedLooseItemVanishesOnTheModesTimeAndAShelfItemNever) {
  // The second value is when the item must be gone, checked half a second on either side. Peace
  // and preparation share one lifetime, while an item dropped in war lasts 240 s longer.
  struct Case {
    core::WorldModes dropped;
    double lasts;
  } cases[] = {{core::WorldModes::PIECE, 121}, {core::WorldModes::PREPARE, 121}, {core::WorldModes::WAR, 361}};
  for (const auto& c : cases) {
    mode.mode = c.dropped;
    WearingItem* loose = Make("Armour3", {0, 0, 0});
    WearingItem* shelf = Make("Armour3", {5, 0, 0});
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(shelf, nullptr);
    shelf->SetInArsenal(true, 2);
    // The loose item destroys itself during the run, so a raw pointer would be left dangling. A
    // handle turns false instead and can be tested afterwards.
    const engine::Handle<WearingItem> looseH(loose), shelfH(shelf);
    world.RunSeconds(2);
    // For the war case this leaves 358.5 s of peace after 2 s of war. An item that looked at the
    // mode again would vanish near 121 s and fail the check at 360.5 s.
    mode.mode = core::WorldModes::PIECE;  // peace comes: the time was fixed when it started
    world.RunSeconds(c.lasts - 2 - 0.5);
    EXPECT_TRUE(looseH) << "mode " << int(c.dropped) << ": still there half a second before its time";
    world.RunSeconds(1);
    EXPECT_FALSE(looseH) << "mode " << int(c.dropped) << ": gone after its time";
    // Another 400 s is longer than the longest lifetime in the table, so a shelf item whose timer
    // had merely started late would also be caught.
    world.RunSeconds(400);
    ASSERT_TRUE(shelfH) << "a shelf item stays";
    EXPECT_FALSE(shelfH->IsDestroying());
    world.DestroyImmediate(&shelfH->gameObject());
  }
}

TEST_F(WearingItems, AnItemThrownOutOfAChestRisesFallsAndLandsAboveTheGround) {
  engine::GameObject* ground = world.CreateObject("Ground");
  ground->SetLayer(8);
  auto* box = ground->AddComponent<engine::BoxCollider>();
  box->size = Vec3(40, 1, 40);
  // A box 1 high centred at -0.5 puts its top face at y = 0, so heights below can be read directly
  // as heights above the ground.
  box->center = Vec3(0, -0.5f, 0);
  engine::GameObject* point = world.CreateObject("ChestSpawn");
  point->transform.SetPosition({0, 1, 0});  // facing +z
  WearingItem* item = Make("Weapon3", {0, 1, 0});
  ASSERT_NE(item, nullptr);
  world.Step();
  item->SpawnFromChest(point->transform);
  ASSERT_TRUE(item->SpawningFromChest());
  float top = 0;
  ASSERT_TRUE(world.RunUntil([&] {
    // The peak is gathered inside the condition as the flight runs, because the final position
    // says nothing of how high the item went.
    top = std::max(top, item->transform().Position().y);
    return !item->SpawningFromChest();
  }, 5)) << "it lands";
  const Vec3 at = item->transform().Position();
  EXPECT_GT(top, 1.2f) << "it rose first";
  EXPECT_LE(at.y, item->_beanHeight + 0.05f) << "and stopped at its height above the ground";
  EXPECT_GT(at.y, 0.0f);
  // Thrown forward, at most 30 degrees aside, at 1.3..2.8 m/s.
  EXPECT_GT(at.z, 0.0f);
  // At 30 degrees the sideways distance is at most tan 30, about 0.577, of the forward one: 1 m
  // ahead allows 0.58 m aside. The ratio holds whatever the random speed was.
  EXPECT_LE(std::abs(at.x), at.z * std::tan(glm::radians(30.0f)) + 1e-3f);
  world.RunSeconds(1);
  EXPECT_NEAR(item->transform().Position().y, at.y, 1e-5f) << "it lies still";
}

// --- In the town ---

class WearingItemInTown : public herotest::HeroTown {
 protected:
  void SetUp() override {
    HeroTown::SetUp();
    world.SetInstance<hero::IItemEquipment>(&equipment);
  }
  void TearDown() override { world.ClearInstance<hero::IItemEquipment>(&equipment); }

  screens::MainUIContext& Hud() { return *screens::MainUIContext::I(world); }
  WearingItem* Place(const std::string& name, const Vec3& at) {
    engine::GameObject* o = world.Instantiate(name, at);
    return o ? o->GetComponent<WearingItem>() : nullptr;
  }
  // Places the hero directly instead of walking him, then runs 0.3 s so that the zones he entered
  // or left are noticed before the test looks.
  void GoTo(const Vec3& p) {
    hero->transform().SetPosition(p);
    world.RunSeconds(0.3);
  }
  hero::ItemsInReach& Reach() { return hero::ItemsInReach::Of(world); }

  EquipmentStandIn equipment;
};

TEST_F(WearingItemInTown, WalkingThroughAnItemsZoneBringsItInReachAndOut) {
  auto& hud = Hud();
  WearingItem* sword = Place("Weapon7", {6, 0, 32});
  ASSERT_NE(sword, nullptr);
  // He starts 5 m short of the sword and outside its zone, which the checks below confirm;
  // otherwise the walk would prove nothing.
  hero->transform().SetPosition({6, 0, 27});
  world.RunSeconds(0.3);
  ASSERT_FALSE(sword->InReach());
  ASSERT_FALSE(hud.IsItemInteractButtons.Get());
  // The scale is taken before he comes near, since growth is relative to the template's own scale,
  // which need not be 1.
  const Vec3 scale = sword->transform().LocalScale();

  Joystick({0, 1});
  ASSERT_TRUE(world.RunUntil([&] { return sword->InReach(); }, 3)) << "he walks into its zone";
  Joystick({0, 0});
  // The stick is released as soon as he is in the zone, then a short run lets the growth finish
  // with him still inside.
  world.RunSeconds(0.2);
  EXPECT_TRUE(sword->PlayerInteracting());
  EXPECT_NEAR(sword->transform().LocalScale().x, scale.x * 1.1f, 1e-4f) << "it grows";
  EXPECT_TRUE(sword->Highlight()->gameObject().ActiveSelf());
  EXPECT_EQ(sword->Highlight()->GetPropertyBlock().GetColour("_Color"), hero::BetterItemColour()) << "nothing worn";
  EXPECT_EQ(sword->LabelAnimator()->LastTrigger(), "Appear");
  EXPECT_TRUE(sword->NameActive());
  EXPECT_EQ(hud.CurrentItem.Get(), sword);
  EXPECT_EQ(hud.CollectItemName.Get(), "Weapon 7");
  EXPECT_EQ(hud.CollectItemTextColor.Get(), hero::RarityColour(Rarity::COMMON));
  EXPECT_TRUE(hud.IsItemInteractButtons.Get());
  EXPECT_TRUE(hud.IsCollectItemButton.Get());
  EXPECT_FALSE(hud.IsSellItemButton.Get()) << "only shelf items sell";
  // Equip and switch exclude each other: equip is offered when the type's place on the hero is
  // free, switch when something is worn there.
  EXPECT_TRUE(hud.IsEquipButton.Get());
  EXPECT_FALSE(hud.IsSwitchCollectSellButtons.Get());
  EXPECT_EQ(hud.CollectButtonOverlayColor.Get(), hero::CollectPlaceColour(true));

  Joystick({0, 1});
  // He goes on in the same direction, so he leaves by the far side of the zone and not the way he
  // came.
  ASSERT_TRUE(world.RunUntil([&] { return !sword->PlayerInteracting(); }, 3)) << "he walks out of it";
  Joystick({0, 0});
  world.RunSeconds(0.2);
  EXPECT_FALSE(sword->InReach());
  EXPECT_NEAR(sword->transform().LocalScale().x, scale.x, 1e-4f) << "it shrinks back";
  EXPECT_FALSE(sword->Highlight()->gameObject().ActiveSelf());
  EXPECT_EQ(sword->LabelAnimator()->LastTrigger(), "Disappear");
  EXPECT_FALSE(sword->NameActive());
  EXPECT_FALSE(hud.IsItemInteractButtons.Get());
  EXPECT_FALSE(hud.IsCurrentItemInfo.Get());
  EXPECT_TRUE(Reach().nearby.empty());
}

TEST_F(WearingItemInTown, OfTwoItemsTheLastEnteredIsInReachAndTheOtherTakesOverWithItsOwnButtons) {
  auto& hud = Hud();
  // Armour 4 has a stat of 4 + 4 = 8, far below 100, so its highlight must take the worse colour.
  equipment.worn[int(ItemTypes::ARMOR)] = 100;  // an armour is worn, better than this one
  WearingItem* armour = Place("Armour4", {6, 0, 30});
  WearingItem* sword = Place("Weapon12", {8, 0, 30});
  ASSERT_NE(armour, nullptr);
  ASSERT_NE(sword, nullptr);
  GoTo({5.5f, 0, 30});
  ASSERT_TRUE(armour->InReach());
  EXPECT_EQ(armour->Highlight()->GetPropertyBlock().GetColour("_Color"), hero::WorseItemColour());
  EXPECT_FALSE(hud.IsEquipButton.Get()) << "an armour is worn: switch instead";
  EXPECT_TRUE(hud.IsSwitchCollectSellButtons.Get());
  // Halfway between the items he is 1 m from either, so both zones hold him and the order of entry
  // decides. The armour stays in the list of nearby items and can take over later.
  GoTo({7, 0, 30});  // both zones
  EXPECT_TRUE(sword->InReach()) << "the last entered";
  EXPECT_FALSE(armour->Highlight()->gameObject().ActiveSelf());
  EXPECT_EQ(hud.CurrentItem.Get(), sword);
  EXPECT_TRUE(hud.IsEquipButton.Get()) << "no weapon worn";
  // Weapon 12 lies in the rare band from 11 to 22, so the HUD must have taken over the sword's
  // colour along with its name.
  EXPECT_EQ(hud.CollectItemTextColor.Get(), hero::RarityColour(Rarity::RARE));

  // The sword goes (as a collection takes it): the armour comes back in reach with its own buttons.
  sword->CheckForRemainingNearbyItems(*sword, true);
  world.Step();
  EXPECT_TRUE(armour->InReach());
  EXPECT_TRUE(armour->Highlight()->gameObject().ActiveSelf());
  EXPECT_EQ(hud.CurrentItem.Get(), armour);
  EXPECT_EQ(hud.CollectItemName.Get(), "Armour 4");
  // The buttons are worked out again for the armour: one is still worn, so the equip button that
  // the sword had shown goes away.
  EXPECT_FALSE(hud.IsEquipButton.Get());
  EXPECT_TRUE(hud.IsItemInteractButtons.Get());
}

TEST_F(WearingItemInTown, ATakePressedTwiceInOneFrameActsOnce) {
  auto& hud = Hud();
  WearingItem* helmet = Place("Helmet3", {6, 0, 30});
  ASSERT_NE(helmet, nullptr);
  GoTo({6, 0, 30});
  ASSERT_EQ(hud.CurrentItem.Get(), helmet);
  hud.Invoke("CollectItemCommand");
  // No step runs between the two calls, so both fall in the same frame and the second must be
  // refused.
  hud.Invoke("CollectItemCommand");
  EXPECT_EQ(equipment.collects, 1);
  hud.Invoke("EquipItemCommand");
  EXPECT_EQ(equipment.equips, 0) << "the same frame's second take is refused whichever button";
  world.Step();
  hud.Invoke("EquipItemCommand");
  EXPECT_EQ(equipment.equips, 1) << "the next frame acts again (the collection found no place)";
}

TEST_F(WearingItemInTown, ATouchedItemRunsItsBarAndStaysWhileTheHeroStandsAtIt) {
  WearingItem* item = Place("Armour2", {6, 0, 30});
  ASSERT_NE(item, nullptr);
  const engine::Handle<WearingItem> h(item);
  GoTo({6, 0, 30});
  ASSERT_TRUE(item->PlayerInteracting());
  GoTo({6, 0, 20});
  // With the 0.3 s of each move, this ends a little over 29 s after the first touch, just short of
  // the 30 s; one more second carries it past.
  world.RunSeconds(29);
  EXPECT_FALSE(item->IsDestroying());
  world.RunSeconds(1);
  ASSERT_TRUE(item->IsDestroying()) << "30 s after the first touch the bar runs";
  EXPECT_TRUE(item->DestroyBar()->ActiveSelf());
  GoTo({6, 0, 30});
  // The bar fills in 15 s, so after 20 s it is full and has stopped there. The hero's presence is
  // then the one thing holding the item back.
  world.RunSeconds(20);
  ASSERT_TRUE(h) << "the bar is full but he stands at it";
  EXPECT_NEAR(item->DestroyProgress(), 15, 0.1f);
  // The move is made without the helper, whose 0.3 s is longer than needed: the full bar must let
  // the item go within 0.1 s, with no fresh countdown.
  hero->transform().SetPosition({6, 0, 20});
  world.RunSeconds(0.1);
  EXPECT_FALSE(h) << "stepping away lets it go";
  EXPECT_EQ(Hud().CurrentItem.Get(), nullptr) << "the HUD lets go of it";
}

}  // namespace
