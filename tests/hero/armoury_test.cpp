// The armoury in the default town: going in lays every stored item out on
// its row and place, coming out clears them; an item worn or swapped from a
// shelf moves between the shelf and the hero and never exists twice; the
// first place not owned carries the buy spot that opens the extra places
// window for its row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object.h"
#include "hero/armoury.h"
#include "hero/char_armors_and_other.h"
#include "hero/wearing_item.h"
#include "restartable_town.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/buy_empty_slots_ui_context.h"

namespace {

using engine::Vec3;
using hero::ItemTypes;

const char* const kOrdinal[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh"};
const char* Word(ItemTypes t) { return t == ItemTypes::WEAPON ? "Weapon" : t == ItemTypes::ARMOR ? "Armour" : "Helmet"; }
const char* Row(ItemTypes t) { return t == ItemTypes::WEAPON ? "Weapons" : t == ItemTypes::ARMOR ? "Armours" : "Helmets"; }

class TownArmoury : public testing_support::RestartableTown {
 protected:
  /// What the armoury holds before the game starts: a slot's number and sharpness.
  static void Slot(engine::Preferences& p, ItemTypes t, int slot, int number, int sharpness = 0) {
    p.SetInt(std::string(kOrdinal[slot]) + Word(t) + "Num", number);
    p.SetInt(std::string(kOrdinal[slot]) + Word(t) + "Sharpness", sharpness);
  }
  static void Places(engine::Preferences& p, ItemTypes t, int n) {
    p.SetInt(t == ItemTypes::WEAPON ? "EmptyWeaponsPlaces" : std::string("Empty") + Word(t) + "Places", n);
  }
  static void Worn(engine::Preferences& p, ItemTypes t, int number, int sharpness = 0) {
    p.SetInt(std::string("Equipped") + Word(t) + "Num", number);
    p.SetInt(std::string("Equipped") + Word(t) + "Sharpness", sharpness);
  }
  hero::ArmoryByBrannik& Shelves() { return *hero::ArmoryByBrannik::I(*world); }
  hero::CharArmorsAndOther& Gear() { return *hero::CharArmorsAndOther::I(*world); }
  screens::MainUIContext& Hud() { return *screens::MainUIContext::I(*world); }
  engine::GameObject& At(const std::string& path) {
    auto* o = world->Find("Armoury/" + path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  engine::GameObject& Place(ItemTypes t, int k) { return At(std::string(Row(t)) + "/Place" + std::to_string(k + 1)); }
  Vec3 ItemPoint(ItemTypes t, int k) { return Place(t, k).Children()[3]->transform.Position(); }
  bool Child(ItemTypes t, int k, int c) { return Place(t, k).Children()[std::size_t(c)]->ActiveSelf(); }
  void GoIn() { Put(At("Door").transform.Position() + Vec3(1.3f, 0, -4.4f), 0.3); }  // inside, by the door, out of any item's reach
  void GoOut() { Put(Vec3(-10, 0, 20), 0.3); }
  /// Items of a type and number anywhere in the town.
  int InTown(ItemTypes t, int number) {
    int n = 0;
    for (auto* item : world->FindObjectsOfType<hero::WearingItem>())
      if (!item->Destroyed() && item->GetItemType() == t && item->GetNumber() == number) ++n;
    return n;
  }
  /// The laid-out item on a place, or null.
  hero::WearingItem* OnShelf(ItemTypes t, int k) {
    for (auto* item : Shelves().LaidOut())
      if (item->GetItemType() == t && item->PlaceInArsenal() == k) return item;
    return nullptr;
  }
};

TEST_F(TownArmoury, GoingInLaysEveryStoredItemOnItsRowAndPlaceAndComingOutClearsThem) {
  Start([](engine::Preferences& p) {
    p.DeleteAll();
    Places(p, ItemTypes::WEAPON, 3);
    Slot(p, ItemTypes::WEAPON, 0, 4, 2);
    Slot(p, ItemTypes::WEAPON, 1, 0);
    Slot(p, ItemTypes::WEAPON, 2, 12);
    Slot(p, ItemTypes::ARMOR, 1, 5, 1);
    Slot(p, ItemTypes::HELMET, 0, 3);
  });
  EXPECT_FALSE(Shelves().InsideArmory());
  EXPECT_TRUE(Shelves().LaidOut().empty());

  GoIn();
  ASSERT_TRUE(Shelves().InsideArmory());
  struct Laid {
    ItemTypes type;
    int place, number, sharpness;
  };
  const std::vector<Laid> expected = {{ItemTypes::WEAPON, 0, 4, 2}, {ItemTypes::WEAPON, 2, 12, 0},
                                      {ItemTypes::ARMOR, 1, 5, 1}, {ItemTypes::HELMET, 0, 3, 0}};
  EXPECT_EQ(Shelves().LaidOut().size(), expected.size());
  for (const Laid& l : expected) {
    SCOPED_TRACE(std::string(Row(l.type)) + " place " + std::to_string(l.place + 1));
    auto* item = OnShelf(l.type, l.place);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetNumber(), l.number);
    EXPECT_EQ(item->GetSharpness(), l.sharpness);
    EXPECT_TRUE(item->SpawnedInArsenal());
    EXPECT_LT(engine::Distance(item->transform().Position(), ItemPoint(l.type, l.place)), 0.05f);
  }
  EXPECT_EQ(OnShelf(ItemTypes::WEAPON, 1), nullptr) << "an empty slot lays nothing";
  // Owned places marked, the first one not owned carries the buy spot, the rest neither.
  struct Marks {
    ItemTypes type;
    int owned;
  };
  for (const Marks& m : {Marks{ItemTypes::WEAPON, 3}, Marks{ItemTypes::ARMOR, 2}, Marks{ItemTypes::HELMET, 2}})
    for (int k = 0; k < 7; ++k) {
      SCOPED_TRACE(std::string(Row(m.type)) + " place " + std::to_string(k + 1));
      EXPECT_EQ(Child(m.type, k, 0), k < m.owned) << "owned marker";
      EXPECT_FALSE(Child(m.type, k, 1));
      EXPECT_EQ(Child(m.type, k, 2), k == m.owned) << "buy spot";
    }

  // An armoury item never vanishes, however long he stays.
  world->RunSeconds(200);
  EXPECT_EQ(Shelves().LaidOut().size(), expected.size());

  GoOut();
  EXPECT_FALSE(Shelves().InsideArmory());
  EXPECT_TRUE(Shelves().LaidOut().empty());
  world->Step();
  EXPECT_EQ(InTown(ItemTypes::WEAPON, 4) + InTown(ItemTypes::WEAPON, 12) + InTown(ItemTypes::ARMOR, 5), 0);
  for (int k = 0; k < 7; ++k) EXPECT_FALSE(Child(ItemTypes::WEAPON, k, 0) || Child(ItemTypes::WEAPON, k, 2));

  // In again: the shelves as the slots are now, once.
  GoIn();
  EXPECT_EQ(Shelves().LaidOut().size(), expected.size());
  EXPECT_EQ(InTown(ItemTypes::WEAPON, 4), 1);
}

TEST_F(TownArmoury, AShelfItemWornOrSwappedMovesBetweenTheShelfAndTheHeroWithoutDuplicating) {
  Start([](engine::Preferences& p) {
    p.DeleteAll();
    Worn(p, ItemTypes::WEAPON, 2, 1);
    Slot(p, ItemTypes::WEAPON, 0, 4, 3);
    Worn(p, ItemTypes::HELMET, 0);
    Slot(p, ItemTypes::HELMET, 1, 3, 2);
  });
  GoIn();
  ASSERT_NE(OnShelf(ItemTypes::WEAPON, 0), nullptr);

  // Swap: the shelf's sword is worn, the worn one takes its slot and its place.
  Put(ItemPoint(ItemTypes::WEAPON, 0), 0.3);
  ASSERT_TRUE(Hud().IsSwitchItemButton.Get());
  Hud().SwitchItemCommand();
  world->Step();
  EXPECT_EQ(Gear().EquippedNum(ItemTypes::WEAPON), 4);
  EXPECT_EQ(Gear().EquippedSharpness(ItemTypes::WEAPON), 3);
  EXPECT_EQ(Gear().SlotNum(ItemTypes::WEAPON, 0), 2);
  EXPECT_EQ(Gear().SlotSharpness(ItemTypes::WEAPON, 0), 1);
  EXPECT_EQ(InTown(ItemTypes::WEAPON, 4), 0) << "worn, not lying about as well";
  EXPECT_EQ(InTown(ItemTypes::WEAPON, 2), 1);
  auto* dropped = OnShelf(ItemTypes::WEAPON, 0);
  ASSERT_NE(dropped, nullptr) << "the dropped one lies on the shelf";
  EXPECT_EQ(dropped->GetNumber(), 2);

  // Wear: no helmet worn, the shelf's helmet goes on and its slot empties.
  Put(ItemPoint(ItemTypes::HELMET, 1), 0.3);
  ASSERT_TRUE(Hud().IsEquipButton.Get());
  Hud().EquipItemCommand();
  world->Step();
  EXPECT_EQ(Gear().EquippedNum(ItemTypes::HELMET), 3);
  EXPECT_EQ(Gear().SlotNum(ItemTypes::HELMET, 1), 0);
  EXPECT_EQ(InTown(ItemTypes::HELMET, 3), 0);
  EXPECT_EQ(OnShelf(ItemTypes::HELMET, 1), nullptr);

  // Out and in: what the slots hold now, and nothing twice; and so after a restart.
  GoOut();
  GoIn();
  EXPECT_EQ(InTown(ItemTypes::WEAPON, 2), 1);
  EXPECT_EQ(InTown(ItemTypes::WEAPON, 4), 0);
  EXPECT_EQ(InTown(ItemTypes::HELMET, 3), 0);
  Start();
  GoIn();
  EXPECT_EQ(Gear().EquippedNum(ItemTypes::WEAPON), 4);
  ASSERT_NE(OnShelf(ItemTypes::WEAPON, 0), nullptr);
  EXPECT_EQ(OnShelf(ItemTypes::WEAPON, 0)->GetNumber(), 2);
  EXPECT_EQ(Shelves().LaidOut().size(), 1u);
}

TEST_F(TownArmoury, TheBuySpotOpensTheExtraPlacesWindowForItsRowAndBuyingMovesIt) {
  Start([](engine::Preferences& p) {
    p.DeleteAll();
    Places(p, ItemTypes::HELMET, 3);
  });
  GoIn();
  auto& window = *screens::BuyEmptySlotsUIContext::I(*world);
  EXPECT_FALSE(window.IsEnabled.Get());
  ASSERT_TRUE(Child(ItemTypes::HELMET, 3, 2));
  Put(Place(ItemTypes::HELMET, 3).transform.Position(), 0.3);
  EXPECT_TRUE(window.IsEnabled.Get());
  EXPECT_TRUE(window.IsArmory.Get());
  EXPECT_EQ(window.HeaderText.Get(), "Buy another place in armory.");
  EXPECT_TRUE(window.FourthPlacePurchasable.Get()) << "the helmets' row: its fourth place is the next";

  // A place bought inside marks the rows again at once.
  Gear().AddNewEmptySlot(ItemTypes::HELMET);
  world->Step();
  EXPECT_TRUE(Child(ItemTypes::HELMET, 3, 0));
  EXPECT_TRUE(Child(ItemTypes::HELMET, 4, 2));
  EXPECT_FALSE(Child(ItemTypes::HELMET, 3, 2));

  // The next place's spot offers it again; stepping off the spot closes the window.
  window.CloseWindowUI();
  Put(Place(ItemTypes::HELMET, 4).transform.Position(), 0.3);
  EXPECT_TRUE(window.IsEnabled.Get());
  Put(Place(ItemTypes::HELMET, 4).transform.Position() + Vec3(0, 0, -1.25f), 0.3);
  EXPECT_FALSE(window.IsEnabled.Get());
}

}  // namespace
