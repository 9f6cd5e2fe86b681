// The hero's equipment in the default town: the keys a first start writes,
// collecting into the armoury and the extra-places window when it is full,
// buying places with gems, wearing, swapping, selling and sharpening, the
// attack and defence the worn items give (a defence past 100 never heals),
// what a restart brings back, damaged keys, the tutorial's bare start, the
// HUD's panel and the equipped-items window.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/play_session.h"
#include "battle/defender.h"
#include "core/flow/mode_changer.h"
#include "core/flow/screens.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "engine/input/input.h"
#include "engine/world.h"
#include "hero/char_armors_and_other.h"
#include "hero/character_controller.h"
#include "hero/item_rules.h"
#include "hero/wearing_item.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/are_you_sure_ui_context.h"
#include "screens/windows/buy_empty_slots_ui_context.h"
#include "screens/windows/current_items_ui_context.h"
#include "temp_dir.h"

namespace {

using engine::Vec3;
using hero::CharArmorsAndOther;
using hero::ItemTypes;
using hero::WearingItem;

// The arrays run in parallel: kTypes[t] is the type whose stored keys contain kWords[t], so
// "Equipped" + kWords[1] + "Num" is the armour key. The place counts don't follow that pattern
// (EmptyWeaponsPlaces, but EmptyArmourPlaces), so the tests spell those keys out.
constexpr ItemTypes kTypes[] = {ItemTypes::WEAPON, ItemTypes::ARMOR, ItemTypes::HELMET};
constexpr const char* kWords[] = {"Weapon", "Armour", "Helmet"};
// Index s is the zero-based slot number: slot 1 is stored under the "Second" keys. There are seven
// names although a type can have at most six places, so the tests can also look at the key past
// the last place.
constexpr const char* kOrdinals[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh"};

/// The town on a data folder that outlives it, so a restart reads what the last run stored.
class Gear : public ::testing::Test {
 protected:
  /// Starts (or starts again) the town; `before` edits the stored keys first.
  void Start(const std::function<void(engine::Preferences&)>& before = {}, bool newGame = false) {
    if (world) world->Step();  // the frame's end stores what it changed
    // The old world goes before the new one is built. Assigning over it would construct the new
    // world first, and two worlds would then use the same folder at once.
    world.reset();
    world = std::make_unique<engine::World>(testing_support::TestOptions(dir, true));
    // With newGame the mark is left out, so on an untouched folder the tutorial's first part runs
    // and strips the hero.
    if (!newGame) core::SavesManager::StoreTutorialCompleted(world->Prefs());
    // The edits must come before LoadTown, because the equipment reads its keys while the town
    // starts. They also come after the tutorial mark, so they can override it.
    if (before) before(world->Prefs());
    app::LoadTown(*world);
    world->Step();
    gear = CharArmorsAndOther::I(*world);
    // A failed ASSERT returns from Start only, not from the test that called it. The test's next
    // lines still run.
    ASSERT_NE(gear, nullptr);
    // Inside the class the member hides the namespace for plain lookup, but a name before :: is
    // looked up among namespaces and types only, so hero::CharacterController still resolves.
    hero = hero::CharacterController::Ref(*world);
    ASSERT_NE(hero, nullptr);
  }
  engine::Preferences& Prefs() { return world->Prefs(); }
  screens::MainUIContext& Hud() { return *screens::MainUIContext::I(*world); }
  WearingItem* Place(const std::string& name, const Vec3& at, int sharpness = 0) {
    // The name is a prefab's, such as "Weapon7" or "AwardHelmet". The result is null if nothing
    // was made or if the object has no WearingItem, and callers hand it to Press, which checks for
    // that.
    engine::GameObject* o = world->Instantiate(name, at);
    auto* item = o ? o->GetComponent<WearingItem>() : nullptr;
    if (item && sharpness) item->SetValues(sharpness);
    return item;
  }
  /// The hero steps onto a spot (an item's zone) and stands there a moment.
  void GoTo(const Vec3& p) {
    // The hero is put there directly instead of walking. The 0.3 seconds that follow give the
    // item's zone time to notice him before a test asks what is in reach.
    hero->transform().SetPosition(p);
    world->RunSeconds(0.3);
  }
  void Away() { GoTo({6, 0, 45}); }
  // This is the item the HUD's buttons act on, or null when he stands at none.
  WearingItem* InReach() { return hero::ItemsInReach::Of(*world).Interacted(); }
  /// Walks to the item and presses a HUD button on it.
  void Press(WearingItem* item, void (screens::MainUIContext::*command)()) {
    ASSERT_NE(item, nullptr);
    GoTo(item->transform().Position());
    // The command takes no item as an argument and works on whatever is in reach. Without this
    // check a stray item nearby could be taken instead and the test would judge the wrong one.
    ASSERT_EQ(InReach(), item);
    (Hud().*command)();
    // The frame must end before the next press, since the equipment takes one item a frame.
    world->Step();
  }
  // The fallback is a number no test stores. A missing key therefore can't pass for an empty place
  // (0), an award (-1) or the damaged -3.
  int Key(const std::string& key, int fallback = -99) { return Prefs().GetInt(key, fallback); }

  // Members are destroyed in reverse order, so declaring the folder before the world keeps it
  // there until the world has gone.
  testing_support::TempDir dir;
  std::unique_ptr<engine::World> world;
  // Both pointers belong to the current world. Start renews them, but any WearingItem pointer a
  // test took earlier dangles after a restart.
  CharArmorsAndOther* gear = nullptr;
  hero::CharacterController* hero = nullptr;
};

TEST_F(Gear, AFirstStartWritesTwoPlacesAndEmptyNumbersForEveryType) {
  Start();
  EXPECT_EQ(Key("EmptyWeaponsPlaces"), 2);
  EXPECT_EQ(Key("EmptyArmourPlaces"), 2);
  EXPECT_EQ(Key("EmptyHelmetPlaces"), 2);
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(kWords[t]);
    // Reading 0 instead of the fallback -99 proves that the first start wrote the key.
    EXPECT_EQ(Key(std::string("Equipped") + kWords[t] + "Num"), 0);
    for (const char* o : kOrdinals) EXPECT_EQ(Key(std::string(o) + kWords[t] + "Num"), 0) << o;
    EXPECT_FALSE(gear->HasEquippedItem(kTypes[t]));
    EXPECT_TRUE(gear->CheckIfEmptyPlacesInArmory(kTypes[t]));
  }
  EXPECT_TRUE(gear->HasEquippedItem(ItemTypes::HORSE)) << "a horse never waits for a worn one";
  EXPECT_EQ(gear->GetAttackValue(), 0);
  EXPECT_EQ(gear->GetDefenceValue(), 0);
}

TEST_F(Gear, WornItemsMakeTheAttackAndDefenceAndTheHudPanelShowsThem) {
  Start();
  // The three items lie at different spots, so that he reaches one at a time and the check in
  // Press holds.
  WearingItem* sword = Place("Weapon7", {6, 0, 32}, 2);
  Press(sword, &screens::MainUIContext::EquipItemCommand);
  EXPECT_EQ(gear->EquippedNum(ItemTypes::WEAPON), 7);
  EXPECT_EQ(Key("EquippedWeaponNum"), 7);
  EXPECT_EQ(Key("EquippedWeaponSharpness"), 2);
  EXPECT_EQ(gear->GetAttackValue(), 11 + 2) << "Weapon 7: base 11 and +2";
  EXPECT_EQ(hero::HeroAttackValue(*world), gear->GetAttackValue()) << "the hero's blows read the worn weapon";
  EXPECT_EQ(Hud().CurrentItemStat.Get(), "Hit:13");
  EXPECT_EQ(Hud().CurrentItemSharpness.Get(), "+2");
  EXPECT_EQ(InReach(), nullptr) << "the worn item is gone";

  Press(Place("Armour4", {8, 0, 30}), &screens::MainUIContext::EquipItemCommand);
  Press(Place("Helmet3", {4, 0, 30}), &screens::MainUIContext::EquipItemCommand);
  EXPECT_EQ(gear->GetDefenceValue(), 8 + 7);
  // The panel shows the piece put on last, here the helmet's 7, and not the sum of 15 that the
  // defence uses.
  EXPECT_EQ(Hud().CurrentItemStat.Get(), "Armor:7");
  auto* record = hero->GetComponent<battle::Defender>();
  ASSERT_NE(record, nullptr);
  const float before = record->GetCurHP();
  // A defence of 15 takes 15 percent off: a hit of 100 costs 85 health.
  record->GetDamage(100);
  EXPECT_NEAR(record->GetCurHP(), before - 85, 1e-3f) << "the defence is the share of the hit not suffered";
}

TEST_F(Gear, ADefenceOfAHundredOrMoreStopsAHitButNeverHeals) {
  Start([](engine::Preferences& p) {
    p.SetInt("EquippedArmourNum", 33);
    p.SetInt("EquippedArmourSharpness", 10);
    p.SetInt("EquippedHelmetNum", 20);
    p.SetInt("EquippedHelmetSharpness", 10);
  });
  // The case means something only from 100 up. At 110, for instance, an unbounded share would turn
  // the hit of 40 into -4 damage, which is health gained. The sum is asserted so that a change in
  // the item stats can't quietly empty the test.
  ASSERT_GE(gear->GetDefenceValue(), 100);
  auto* record = hero->GetComponent<battle::Defender>();
  record->GetDamage(10);  // a first hit so the health is below its top
  const float before = record->GetCurHP();
  record->GetDamage(40);
  EXPECT_FLOAT_EQ(record->GetCurHP(), before);
}

TEST_F(Gear, CollectingFillsTheFreePlacesThenOpensTheExtraPlacesWindow) {
  Start();
  auto* window = screens::BuyEmptySlotsUIContext::I(*world);
  ASSERT_NE(window, nullptr);
  // A first start gives two places, so these two helmets fill the armoury exactly. They go into
  // the lowest free slots in the order they are collected.
  Press(Place("Helmet2", {6, 0, 32}, 1), &screens::MainUIContext::CollectItemCommand);
  Press(Place("Helmet5", {6, 0, 32}), &screens::MainUIContext::CollectItemCommand);
  EXPECT_EQ(Key("FirstHelmetNum"), 2);
  EXPECT_EQ(Key("FirstHelmetSharpness"), 1);
  EXPECT_EQ(Key("SecondHelmetNum"), 5);
  EXPECT_EQ(Hud().SmallNotificationText.Get(), "Collected to armoury.");
  EXPECT_FALSE(gear->CheckIfEmptyPlacesInArmory(ItemTypes::HELMET));
  EXPECT_FALSE(window->IsEnabled.Get());

  WearingItem* third = Place("Helmet9", {6, 0, 32});
  Press(third, &screens::MainUIContext::CollectItemCommand);
  EXPECT_TRUE(window->IsEnabled.Get());
  EXPECT_EQ(window->HeaderText.Get(), "You have no empty place in armory.");
  EXPECT_EQ(window->YourPlacesInArmouryText.Get(), "Your helmet places in armoury");
  EXPECT_FALSE(Hud().IsItemInteractButtons.Get());
  EXPECT_EQ(InReach(), third) << "a failed collection leaves the item where it was";
  // Nothing may be written past the places he owns, even though a key for a third slot exists.
  EXPECT_EQ(Key("ThirdHelmetNum"), 0);
}

TEST_F(Gear, BoughtPlacesAddOneAtATimeAndNeverPassSix) {
  Start();
  auto& player = core::PlayerStateController::I(*world);
  player.AddGems(500, true);
  auto* window = screens::BuyEmptySlotsUIContext::I(*world);
  ASSERT_NE(window, nullptr);
  // This opens the window for weapons, and the purchases below then count for that type.
  gear->NoEmptyPlace(ItemTypes::WEAPON, true);
  // The gems are read after the 500 were added, so the difference below is spending alone.
  const int gems = player.State().Bank().Gems();
  // Two places are there already, so four of the six presses buy (2 to 6, for 120 gems in all) and
  // the last two must neither add a place nor take gems.
  for (int i = 0; i < 6; ++i) window->BuyNextItemSlotCommand();
  EXPECT_EQ(gear->EmptyPlaces(ItemTypes::WEAPON), 6);
  EXPECT_EQ(Key("EmptyWeaponsPlaces"), 6);
  EXPECT_EQ(gems - player.State().Bank().Gems(), 15 + 25 + 35 + 45) << "the places after the second cost 15, 25, 35, 45";
  EXPECT_EQ(Key("EmptyArmourPlaces"), 2) << "only the weapons grew";
  EXPECT_FALSE(window->IsBuyButton.Get());

  // The six fill; the seventh never does.
  for (int i = 0; i < 7; ++i) Press(Place("Weapon3", {6, 0, 32}), &screens::MainUIContext::CollectItemCommand);
  EXPECT_EQ(Key("SixthWeaponNum"), 3);
  EXPECT_EQ(Key("SeventhWeaponNum"), 0);
}

TEST_F(Gear, SellingAShelfItemPaysHalfItsPriceAndEmptiesOnlyItsNumberKey) {
  // Two slots are filled so that the test can tell whether the sale emptied the right one.
  Start([](engine::Preferences& p) {
    p.SetInt("FirstArmourNum", 4);
    p.SetInt("SecondArmourNum", 6);
    p.SetInt("SecondArmourSharpness", 3);
  });
  WearingItem* shelf = gear->SpawnItemOnGround(ItemTypes::ARMOR, 6, 3, {6, 0, 32});
  ASSERT_NE(shelf, nullptr);
  // The index counts from zero, so 1 ties this object to the "Second" keys. It must be set before
  // the sale, which has to know which slot to empty.
  shelf->SetInArsenal(true, 1);
  auto& player = core::PlayerStateController::I(*world);
  const int coins = player.State().Bank().Coins();
  // The sell button only opens the confirmation. The coins come with the Yes command.
  Press(shelf, &screens::MainUIContext::SellButtonCommand);
  auto* confirm = screens::AreYouSureUIContext::I(*world);
  ASSERT_TRUE(confirm && confirm->IsEnabled.Get());
  confirm->YesButtonCommand();
  confirm->YesButtonCommand();  // pressed twice in one frame: one sale
  world->Step();
  // The full price is five times the base stat, and SaleValue makes the sale price of it. The
  // item's +3 adds nothing to the expected sum.
  EXPECT_EQ(player.State().Bank().Coins() - coins, hero::SaleValue(5 * hero::BaseStat(hero::Rarity::COMMON, 6)))
      << "half the price of Armour 6";
  EXPECT_EQ(Key("SecondArmourNum"), 0);
  // The leftover 3 does no harm, because a slot whose number is 0 loads with sharpness 0.
  EXPECT_EQ(Key("SecondArmourSharpness"), 3) << "the sharpness key keeps its value";
  EXPECT_EQ(Key("FirstArmourNum"), 4);
  EXPECT_EQ(InReach(), nullptr);
}

TEST_F(Gear, SwappingLeavesTheOldItemLyingWithItsSharpness) {
  Start([](engine::Preferences& p) {
    p.SetInt("EquippedWeaponNum", 2);
    p.SetInt("EquippedWeaponSharpness", 4);
  });
  WearingItem* lying = Place("Weapon9", {6, 0, 32});
  // The position is copied now because the swap takes this item off the ground, and the old sword
  // is later looked for at the same spot.
  const Vec3 at = lying->transform().Position();
  // Press isn't used here, since the HUD's offer has to be checked between his arrival and the
  // command.
  GoTo(at);
  ASSERT_TRUE(Hud().IsSwitchCollectSellButtons.Get()) << "a sword is worn: the HUD offers the swap";
  Hud().SwitchItemCommand();
  world->Step();
  EXPECT_EQ(gear->EquippedNum(ItemTypes::WEAPON), 9);
  EXPECT_EQ(Key("EquippedWeaponSharpness"), 0);
  // The old sword is found by its number. The new one is 9, so 2 can't match it.
  WearingItem* dropped = nullptr;
  for (auto* o : world->FindObjectsOfType<WearingItem>())
    if (o->GetNumber() == 2) dropped = o;
  ASSERT_NE(dropped, nullptr) << "the old sword lies where the new one lay";
  EXPECT_EQ(dropped->GetSharpness(), 4);
  EXPECT_EQ(dropped->GetStat(), hero::StatFor(hero::Rarity::COMMON, 2, 4));
  EXPECT_LT(engine::FlatDistance(dropped->transform().Position(), at), 0.5f);
}

TEST_F(Gear, WearingAShelfItemEmptiesItsSlot) {
  Start([](engine::Preferences& p) { p.SetInt("ThirdHelmetNum", 8); });
  WearingItem* shelf = gear->SpawnItemOnGround(ItemTypes::HELMET, 8, 0, {6, 0, 32});
  // Index 2 stands for the "Third" keys filled above. Through it, wearing the helmet can clear the
  // slot it came from.
  shelf->SetInArsenal(true, 2);
  Press(shelf, &screens::MainUIContext::EquipItemCommand);
  EXPECT_EQ(gear->EquippedNum(ItemTypes::HELMET), 8);
  EXPECT_EQ(Key("ThirdHelmetNum"), 0) << "the helmet is worn, not kept twice";
}

TEST_F(Gear, AFailedSharpeningOfAPlusSevenSwordFallsBackToItsBaseAtOnce) {
  Start([](engine::Preferences& p) {
    p.SetInt("EquippedWeaponNum", 5);
    p.SetInt("EquippedWeaponSharpness", 7);
  });
  EXPECT_EQ(gear->GetAttackValue(), hero::StatFor(hero::Rarity::COMMON, 5, 7));
  // The second argument is the outcome of the attempt. Success takes +7 to +8; the failure after
  // it drops the sword to +0 in one go, not back to +7.
  gear->SharpenCurrentItem(ItemTypes::WEAPON, true);
  EXPECT_EQ(Key("EquippedWeaponSharpness"), 8);
  gear->SharpenCurrentItem(ItemTypes::WEAPON, false);
  EXPECT_EQ(Key("EquippedWeaponSharpness"), 0);
  // No frame is stepped in between, so the attack must follow the new sharpness immediately.
  EXPECT_EQ(gear->GetAttackValue(), 9) << "Weapon 5's base";
  EXPECT_EQ(Hud().CurrentItemSharpness.Get(), "+0");
}

TEST_F(Gear, ARestartBringsBackTheWornItemsTheSlotsAndThePlaces) {
  Start();
  Press(Place("Weapon12", {6, 0, 32}, 3), &screens::MainUIContext::EquipItemCommand);
  Press(Place("Armour5", {6, 0, 32}, 1), &screens::MainUIContext::CollectItemCommand);
  gear->AddNewEmptySlot(ItemTypes::ARMOR);
  // The number is kept by value, because Start destroys this world and points gear at the new one.
  const int attack = gear->GetAttackValue();
  Start();
  EXPECT_EQ(gear->EquippedNum(ItemTypes::WEAPON), 12);
  EXPECT_EQ(gear->EquippedSharpness(ItemTypes::WEAPON), 3);
  EXPECT_EQ(gear->GetAttackValue(), attack);
  EXPECT_EQ(gear->SlotNum(ItemTypes::ARMOR, 0), 5);
  EXPECT_EQ(gear->SlotSharpness(ItemTypes::ARMOR, 0), 1);
  // The two places of a first start plus the one added above.
  EXPECT_EQ(gear->EmptyPlaces(ItemTypes::ARMOR), 3);
}

// Special awards carry the number -1: worn or stored, they come back after a restart.
TEST_F(Gear, AwardItemsWornOrStoredSurviveARestart) {
  Start();
  Press(Place("AwardWeapon", {6, 0, 32}, 2), &screens::MainUIContext::EquipItemCommand);
  Press(Place("AwardHelmet", {6, 0, 32}), &screens::MainUIContext::CollectItemCommand);
  // These are asserted before the restart, so that a failure to wear or store an award isn't
  // mistaken for a failure to load it.
  ASSERT_EQ(gear->EquippedNum(ItemTypes::WEAPON), hero::kAwardNumber);
  ASSERT_EQ(gear->SlotNum(ItemTypes::HELMET, 0), hero::kAwardNumber);
  const int attack = gear->GetAttackValue();
  EXPECT_EQ(attack, hero::StatFor(hero::Rarity::SPECIAL_AWARD, hero::kAwardNumber, 2));
  Start();
  EXPECT_EQ(gear->EquippedNum(ItemTypes::WEAPON), hero::kAwardNumber);
  EXPECT_EQ(gear->EquippedSharpness(ItemTypes::WEAPON), 2);
  EXPECT_EQ(gear->GetAttackValue(), attack);
  EXPECT_EQ(gear->SlotNum(ItemTypes::HELMET, 0), hero::kAwardNumber);
  EXPECT_EQ(Key("EquippedWeaponNum"), hero::kAwardNumber);
  // An award's -1 is negative, as is the damaged -3 in another test, yet loading must accept it
  // without complaint. The restarted world's whole log is checked here, not just the equipment's
  // lines.
  EXPECT_TRUE(world->GetLog().LinesAt(engine::LogLevel::Warning).empty());
}

// Sharpening needs a worn item and stops at the top sharpness.
TEST_F(Gear, SharpeningNeedsAWornItemAndStopsAtTen) {
  Start();
  gear->SharpenCurrentItem(ItemTypes::HELMET, true);
  EXPECT_EQ(Key("EquippedHelmetSharpness"), 0) << "nothing worn, nothing sharpened";
  EXPECT_EQ(gear->EquippedSharpness(ItemTypes::HELMET), 0);
  Start([](engine::Preferences& p) {
    p.SetInt("EquippedWeaponNum", 5);
    p.SetInt("EquippedWeaponSharpness", 9);
  });
  // From +9 the first success reaches the top of +10, and the second must leave it there.
  gear->SharpenCurrentItem(ItemTypes::WEAPON, true);
  gear->SharpenCurrentItem(ItemTypes::WEAPON, true);
  EXPECT_EQ(Key("EquippedWeaponSharpness"), hero::kMaxSharpness);
  EXPECT_EQ(gear->GetAttackValue(), hero::StatFor(hero::Rarity::COMMON, 5, hero::kMaxSharpness));
}

// Two presses of the collect button in one frame, with two helmets in reach:
// the equipment takes one item a frame.
TEST_F(Gear, TwoTakesInOneFrameTakeOneItem) {
  Start();
  WearingItem* first = Place("Helmet2", {6, 0, 32});
  WearingItem* second = Place("Helmet5", {6, 0, 32});
  ASSERT_TRUE(first && second);
  GoTo({6, 0, 32});
  // Both helmets lie on one spot, so either may be the one in reach. The test therefore counts
  // filled slots instead of naming a helmet.
  ASSERT_NE(InReach(), nullptr);
  Hud().CollectItemCommand();
  Hud().CollectItemCommand();
  world->Step();
  int stored = 0;
  // Each comparison adds 0 or 1. Testing against 0 rather than for a positive number would count a
  // stored award (-1) too.
  for (int s = 0; s < CharArmorsAndOther::kSlots; ++s) stored += gear->SlotNum(ItemTypes::HELMET, s) != 0;
  EXPECT_EQ(stored, 1);
  // The next frame's press takes the other one.
  Hud().CollectItemCommand();
  world->Step();
  stored = 0;
  for (int s = 0; s < CharArmorsAndOther::kSlots; ++s) stored += gear->SlotNum(ItemTypes::HELMET, s) != 0;
  EXPECT_EQ(stored, 2);
}

// The test key R puts a random look on him: each piece worn and stored
// with sharpness 0, drawn from the world's source.
TEST_F(Gear, TheTestKeyRWearsARandomLookAndStoresIt) {
  // The draw might give weapon 5 again, so a starting sharpness of 4 is what shows that the sword
  // was really replaced: it must fall to 0.
  Start([](engine::Preferences& p) {
    p.SetInt("EquippedWeaponNum", 5);
    p.SetInt("EquippedWeaponSharpness", 4);
  });
  world->System<engine::Input>().TapKey("R");
  world->Step();
  EXPECT_EQ(gear->EquippedSharpness(ItemTypes::WEAPON), 0);
  const int weapon = gear->EquippedNum(ItemTypes::WEAPON);
  // The draw is random, so the test checks the range and that the stored key agrees with what is
  // worn, not a fixed number.
  EXPECT_GE(weapon, 1);
  EXPECT_LE(weapon, hero::kWeaponModels);
  EXPECT_EQ(Key("EquippedWeaponNum"), weapon);
  const int armour = gear->EquippedNum(ItemTypes::ARMOR);
  EXPECT_GE(armour, 1);
  EXPECT_LE(armour, hero::kArmourModels);
  EXPECT_EQ(Key("EquippedArmourNum"), armour);
  EXPECT_EQ(Key("EquippedHelmetNum"), gear->EquippedNum(ItemTypes::HELMET));
  EXPECT_GE(gear->CurrentHaircutNum(), 1);
  EXPECT_EQ(Key("CurrentHaircutNum"), gear->CurrentHaircutNum());
  // Without the key nothing changes.
  world->RunFrames(3);
  EXPECT_EQ(gear->EquippedNum(ItemTypes::WEAPON), weapon);
}

TEST_F(Gear, DamagedNumbersLoadAsEmptyPlacesWithOneWarningEach) {
  Start([](engine::Preferences& p) {
    p.SetInt("EquippedWeaponNum", 42);  // one past the last weapon
    p.SetInt("FourthArmourNum", -3);
    p.SetInt("FourthArmourSharpness", 6);
    p.SetInt("SecondHelmetNum", 20);  // the last helmet: fine
    p.SetInt("EmptyHelmetPlaces", 9);
  });
  // A number out of range becomes an empty place, both in memory and in the stored key, so the
  // next start finds a valid 0.
  EXPECT_EQ(gear->EquippedNum(ItemTypes::WEAPON), 0);
  EXPECT_EQ(Key("EquippedWeaponNum"), 0);
  EXPECT_EQ(gear->GetAttackValue(), 0);
  EXPECT_EQ(gear->SlotNum(ItemTypes::ARMOR, 3), 0);
  EXPECT_EQ(gear->SlotSharpness(ItemTypes::ARMOR, 3), 0) << "an empty slot's sharpness counts as 0";
  EXPECT_EQ(gear->SlotNum(ItemTypes::HELMET, 1), 20);
  EXPECT_EQ(gear->EmptyPlaces(ItemTypes::HELMET), 6) << "never more places than six";
  EXPECT_EQ(Key("EmptyHelmetPlaces"), 6) << "rewritten bounded";
  const auto warnings = world->GetLog().LinesAt(engine::LogLevel::Warning);
  int ours = 0;
  // Other parts of the town may warn as well, so only lines naming the equipment are counted.
  for (const auto& w : warnings) ours += w.find("CharArmorsAndOther") != std::string::npos;
  // The three are weapon 42, armour -3 and the nine helmet places. Helmet 20 is valid, and the
  // sharpness left beside the bad armour gets no warning of its own.
  EXPECT_EQ(ours, 3);
}

TEST_F(Gear, PlacesOutsideZeroToSixAreOneWarningAndRewrittenBounded) {
  // Both sides of the range are tried: 7 is cut to 6 and -1 is raised to 0. It is not replaced by
  // the two places of a first start.
  for (int stored : {7, -1}) {
    SCOPED_TRACE(stored);
    Start([&](engine::Preferences& p) { p.SetInt("EmptyWeaponsPlaces", stored); });
    EXPECT_EQ(gear->EmptyPlaces(ItemTypes::WEAPON), stored < 0 ? 0 : 6);
    EXPECT_EQ(Key("EmptyWeaponsPlaces"), stored < 0 ? 0 : 6);
    int ours = 0;
    for (const auto& w : world->GetLog().LinesAt(engine::LogLevel::Warning))
      ours += w.find("\"EmptyWeaponsPlaces\" held " + std::to_string(stored)) != std::string::npos;
    EXPECT_EQ(ours, 1);
    // This restart edits nothing, so it reads what the previous one wrote back.
    Start();
    EXPECT_EQ(gear->EmptyPlaces(ItemTypes::WEAPON), stored < 0 ? 0 : 6) << "as rewritten";
  }
}

TEST_F(Gear, TheTutorialsFirstPartStartsTheHeroBareButKeepsTheArmoury) {
  Start(
      [](engine::Preferences& p) {
        p.SetInt("EquippedWeaponNum", 6);
        p.SetInt("EquippedHelmetNum", 2);
        p.SetInt("FirstWeaponNum", 3);
        p.SetInt("CurrentHaircutNum", 7);
      },
      true);
  // The stored keys are cleared too, not just his look, so a later start won't dress him again.
  // The haircut goes from 7 back to 1, while the weapon in the armoury stays.
  EXPECT_EQ(Key("EquippedWeaponNum"), 0);
  EXPECT_EQ(Key("EquippedHelmetNum"), 0);
  EXPECT_EQ(Key("EquippedArmourNum"), 0);
  EXPECT_EQ(Key("CurrentHaircutNum"), 1);
  EXPECT_EQ(Key("FirstWeaponNum"), 3);
  EXPECT_EQ(gear->GetAttackValue(), 0);
}

TEST_F(Gear, TheEquippedItemsWindowTellsWhatIsWornAndWhatIsNot) {
  Start([](engine::Preferences& p) {
    p.SetInt("EquippedWeaponNum", 4);
    p.SetInt("EquippedWeaponSharpness", 1);
  });
  gear->OpenCurrentItemsWindow();
  auto& w = *world;
  // The window is reached by its name and its properties by theirs, so a renamed property shows up
  // here when the tests run, not when they compile.
  const char* window = "CurrentItemsUIContext";
  EXPECT_TRUE(core::screens::GetBool(w, window, "IsEnabled"));
  EXPECT_FALSE(Hud().IsEnabled.Get());
  EXPECT_TRUE(core::screens::GetBool(w, window, "IsWeapon"));
  // For each piece the "No..." text and the item's own view are opposites. Only the weapon is
  // worn, so the other two show their texts.
  EXPECT_FALSE(core::screens::GetBool(w, window, "NoWeaponText"));
  EXPECT_TRUE(core::screens::GetBool(w, window, "NoArmourText"));
  EXPECT_TRUE(core::screens::GetBool(w, window, "NoHelmetText"));
  EXPECT_FALSE(core::screens::GetBool(w, window, "IsArmour"));
  auto* ctx = core::screens::Find(w, window);
  ASSERT_NE(ctx, nullptr);
  (void)ctx;
}

TEST_F(Gear, TheWarsDressDuringTheBathLeavesWhatWasShownWhenHeComesOut) {
  Start([](engine::Preferences& p) {
    p.SetInt("EquippedWeaponNum", 3);
    p.SetInt("EquippedHelmetNum", 4);
  });
  // The weapon is hidden and the helmet shown before the bath. These different starting states let
  // the end of the test tell a restored state from one set by the war.
  gear->HideWeapon(false);  // hidden from the HUD before the bath
  EXPECT_EQ(gear->GetWeaponState(), hero::kItemHidden);
  gear->BathClothsOn();
  EXPECT_EQ(gear->GetHelmetState(), hero::kItemHidden);
  EXPECT_FALSE(Hud().IsInventoryButton.Get());
  auto* switcher = core::ModeChanger::I(*world);
  ASSERT_NE(switcher, nullptr);
  // The mode changes while he is still in the bath. Leaving the bath must not put back the hidden
  // weapon remembered from before, because the war has shown it since.
  switcher->SetMode(int(core::ModeChanger::Modes::PREPARE));  // the war's dress: everything worn shows
  world->RunSeconds(0.2);
  EXPECT_EQ(gear->GetWeaponState(), hero::kItemShown);
  gear->BathClothsOff();
  EXPECT_EQ(gear->GetHelmetState(), hero::kItemShown) << "the helmet he went in with";
  EXPECT_EQ(gear->GetWeaponState(), hero::kItemShown) << "the war showed the weapon; the bath does not take it off";
  auto* window = screens::CurrentItemsUIContext::I(*world);
  ASSERT_NE(window, nullptr);
  // The two sprites are compared with each other, so the test doesn't depend on what the "on"
  // picture is called.
  EXPECT_EQ(window->WeaponTumblerSprite.Get(), window->HelmetTumblerSprite.Get()) << "both tumblers on";
  EXPECT_TRUE(Hud().IsInventoryButton.Get());
  EXPECT_EQ(Key("EquippedWeaponNum"), 3) << "showing and hiding never changes what is worn";
}

}  // namespace

namespace {

// The game as a player starts it: the loading screen builds the town and its
// logic scene (the HUD, the windows) comes a frame after the hero's. The
// equipment still reaches the HUD: its panel, its inventory button and the
// equipped-items window.
TEST(GearThroughTheRealStart, TheHudsInventoryButtonOpensTheEquippedItemsWindow) {
  // Declared before the session, the folder is still there when the session is destroyed.
  testing_support::TempDir dir;
  app::SessionOptions options;
  options.world = testing_support::TestOptions(dir, true);
  options.clock = app::DeviceClock::Reproducible;
  // The hook does the work of Start in the fixture: the tutorial mark and the worn weapon have to
  // be stored before the equipment loads.
  options.onWorld = [](engine::World& w) {
    core::SavesManager::StoreTutorialCompleted(w.Prefs());
    w.Prefs().SetInt("EquippedWeaponNum", 3);
    w.Prefs().SetInt("EquippedWeaponSharpness", 2);
  };
  options.bus.emplace();
  // The bus gets its own log folder, set to the temporary one so that its files don't end up
  // elsewhere.
  options.bus->log.folder = dir.Path();
  app::PlaySession session(options);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  engine::World& world = session.World();
  // The HUD and windows arrive after the hero, so they are looked up only after the session has
  // run for a while.
  world.RunSeconds(0.5);
  auto* hud = screens::MainUIContext::I(world);
  auto* window = screens::CurrentItemsUIContext::I(world);
  ASSERT_TRUE(hud && window);
  // This link from the HUD to the equipment must exist although the hero's scene was there first.
  // Without it the inventory button would have nothing to open.
  ASSERT_NE(hud->CharArmors.Get(), nullptr);
  EXPECT_EQ(hud->CurrentItemSharpness.Get(), "+2");
  ASSERT_FALSE(window->IsEnabled.Get());
  // The command is invoked by name rather than called as a method, so the test also covers the
  // name's registration.
  hud->Invoke("OpenCurrentItemsWindowCommand");
  world.RunSeconds(0.5);
  EXPECT_TRUE(window->IsEnabled.Get());
  EXPECT_TRUE(window->IsWeapon.Get());
  EXPECT_EQ(window->WeaponSharpness.Get(), "+2");
  // The window's tumbler hides the worn weapon through the HUD.
  hud->RemoveWeaponCommand();
  EXPECT_EQ(hero::CharArmorsAndOther::I(world)->GetWeaponState(), hero::kItemHidden);
}

}  // namespace
