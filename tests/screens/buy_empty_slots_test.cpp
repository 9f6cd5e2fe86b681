// The extra-places window in the town: which place it marks and at what
// price, a purchase paid in gems going back to the hero's equipment, the
// result line, what closing gives back to the HUD, and the mode switch's
// sweep.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/flow/main_game_controller.h"
#include "core/sound/audio_manager.h"
#include "engine/presentation/audio.h"
#include "screens/hud/main_ui_context.h"
#include "screens/partners.h"
#include "screens/windows/buy_empty_slots_ui_context.h"
#include "screens/windows/current_items_ui_context.h"
#include "town_army_fixture.h"

namespace {

using ::testing::ElementsAre;
using screens::BuyEmptySlotsUIContext;
using Ui = BuyEmptySlotsUIContext;

constexpr const char* kAllBought = "You have bought all available places.";
constexpr const char* kHeader = "Buy another place in armory.";

/// The hero's equipment as far as the window sees it: the places it owns of
/// each type, and on a bought place the window told the next one to mark (as
/// the equipment refreshes its icons).
struct FakePlaces final : engine::Component, screens::IArmouryPlaces {
  int places[4] = {2, 2, 2, 1};
  bool itemsInReach = false;
  std::vector<int> added;

  void AddNewEmptySlot(int type) override {
    added.push_back(type);
    ++places[type];
    Mark(type);
  }
  bool HasItemsInReach() const override { return itemsInReach; }

  /// Every armoury place is six at most, every stable place four.
  int Next(int type) const {
    const int last = type == Ui::kHorse ? 3 : 5;
    return places[type] <= last ? places[type] : Ui::kNoPlaceLeft;
  }
  void Mark(int type) {
    if (auto* window = Ui::I(world())) window->SetPurchasablePlaceIconAnim(Next(type), type, this);
  }
};

class ExtraPlaces : public armytest::TownArmy {
 protected:
  void SetUp() override {
    window = Ui::I(W());
    hud = screens::MainUIContext::I(W());
    audio = core::AudioManager::I(W());
    ASSERT_NE(window, nullptr) << "the town holds the extra-places window";
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(window->IsEnabled.Get()) << "hidden at start";
    equipment = W().CreateObject("Equipment")->AddComponent<FakePlaces>();
  }
  /// Opened as the equipment opens it for that type with that many places.
  void Open(int type, int places) {
    equipment->places[type] = places;
    window->IsArmory = type != Ui::kHorse;
    window->IsStables = type == Ui::kHorse;
    window->HeaderText = kHeader;
    equipment->Mark(type);
    window->IsEnabled = true;
  }
  /// The marked places, 0 the first.
  std::vector<int> Marked() {
    std::vector<int> marked;
    for (int i = 0; i < Ui::kArsenalPlaces; ++i)
      if (window->PlacePurchasable(i).Get()) marked.push_back(i);
    return marked;
  }
  int Gems() { return Player().State().Bank().Gems(); }
  int Plays(const engine::Handle<engine::AudioSource>& source) { return source.Get() ? source.Get()->PlayCount() : -1; }

  Ui* window = nullptr;
  screens::MainUIContext* hud = nullptr;
  core::AudioManager* audio = nullptr;
  FakePlaces* equipment = nullptr;
};

// --- The marked place and its price ---

struct MarkCase {
  const char* name;
  int type, places;
  std::vector<int> marked;
  int price;
  bool buyButton, lastPlaceText;
  std::string header;
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class Marking : public ExtraPlaces, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(Marking, TheNextPlaceIsMarkedWithItsPrice) {
  const MarkCase& c = GetParam();
  Open(c.type, c.places);
  EXPECT_THAT(Marked(), ::testing::ElementsAreArray(c.marked));
  EXPECT_EQ(window->CurSlotPrice(), c.price);
  EXPECT_EQ(window->SlotPriceText.Get(), std::to_string(c.price));
  EXPECT_EQ(window->IsBuyButton.Get(), c.buyButton);
  EXPECT_EQ(window->IsLastPlaceText.Get(), c.lastPlaceText);
  EXPECT_EQ(window->HeaderText.Get(), c.header);
  EXPECT_EQ(window->CurrentSelectedType(), c.type);
  EXPECT_EQ(window->CharArmorsController(), equipment);
}

INSTANTIATE_TEST_SUITE_P(
    ExtraPlaces, Marking,
    ::testing::Values(
        MarkCase{"NoArmourPlaceYet", Ui::kArmor, 0, {0}, 15, true, false, kHeader},
        MarkCase{"TwoWeaponPlacesTheThirdAtFifteen", Ui::kWeapon, 2, {2}, 15, true, false, kHeader},
        MarkCase{"FourHelmetPlacesTheFifthAtThirtyFive", Ui::kHelmet, 4, {4}, 35, true, false, kHeader},
        MarkCase{"FiveWeaponPlacesTheSixthAtFortyFive", Ui::kWeapon, 5, {5}, 45, true, false, kHeader},
        // None left: the price falls back to the first one's, but there is no button to pay it.
        MarkCase{"SixWeaponPlacesAllBought", Ui::kWeapon, 6, {}, 15, false, true, kAllBought},
        MarkCase{"OneStablePlaceTheSecondAtThirty", Ui::kHorse, 1, {1}, 30, true, false, kHeader},
        MarkCase{"ThreeStablePlacesTheFourthAtFifty", Ui::kHorse, 3, {3}, 50, true, false, kHeader},
        MarkCase{"FourStablePlacesAllBoughtWithoutTheArmourysLine", Ui::kHorse, 4, {}, 10, false, false, kAllBought}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(ExtraPlaces, TheSeventhPlaceIsNeverForSaleAndKeepsTheLastPrice) {
  window->SetPurchasablePlaceIconAnim(4, Ui::kArmor, equipment);
  ASSERT_EQ(window->CurSlotPrice(), 35);
  window->SetPurchasablePlaceIconAnim(6, Ui::kArmor, equipment);
  EXPECT_THAT(Marked(), ElementsAre());
  EXPECT_EQ(window->CurSlotPrice(), 35);
  EXPECT_FALSE(window->IsBuyButton.Get());
  EXPECT_TRUE(window->IsLastPlaceText.Get());
  EXPECT_EQ(window->HeaderText.Get(), kAllBought);
}

// --- Buying ---

TEST_F(ExtraPlaces, EachPaidPlaceGoesToTheEquipmentUntilAllAreBought) {
  Player().AddGems(15 + 25 + 35 + 45 + 5, true);
  std::vector<bool> shown;
  auto sub = window->IsNotEnoughGems.Subscribe([&](const bool& on) { shown.push_back(on); });
  Open(Ui::kWeapon, 2);
  const int successes = Plays(audio->_success);

  struct Step {
    int paid, marked;
  };
  int buys = 0;
  for (const Step& s : {Step{15, 3}, Step{25, 4}, Step{35, 5}}) {
    const int before = Gems();
    window->BuyNextItemSlotCommand();
    ++buys;
    EXPECT_EQ(before - Gems(), s.paid);
    EXPECT_THAT(Marked(), ElementsAre(s.marked));
    EXPECT_EQ(window->NotEnoughGemsText.Get(), "You have purchased new place!");
    EXPECT_EQ(window->NotEnoughtGemsTextColor.Get(), engine::Colour(80 / 255.0f, 209 / 255.0f, 86 / 255.0f, 1));
    EXPECT_EQ(window->NotEnoughGemsPosition.Get(), engine::Vec3(0, 220, 0));
  }
  EXPECT_EQ(window->CurSlotPrice(), 45);
  window->BuyNextItemSlotCommand();
  ++buys;
  EXPECT_EQ(Gems(), 5);
  EXPECT_EQ(equipment->places[Ui::kWeapon], 6);
  EXPECT_THAT(equipment->added, ElementsAre(Ui::kWeapon, Ui::kWeapon, Ui::kWeapon, Ui::kWeapon));
  EXPECT_EQ(Plays(audio->_success) - successes, buys);
  // The result line is switched off and on for each purchase, so it plays again.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), true), buys);
  EXPECT_EQ(window->HeaderText.Get(), kAllBought);
  EXPECT_FALSE(window->IsBuyButton.Get());
  EXPECT_TRUE(window->IsLastPlaceText.Get());

  // With every place bought a press that still reaches the window buys nothing.
  window->BuyNextItemSlotCommand();
  EXPECT_EQ(Gems(), 5);
  EXPECT_EQ(equipment->added.size(), 4u);
}

struct FailCase {
  const char* name;
  int type, places;
  engine::Vec3 at;
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class TooFewGems : public ExtraPlaces, public ::testing::WithParamInterface<FailCase> {};

TEST_P(TooFewGems, TheFailureLineAndNothingBought) {
  const FailCase& c = GetParam();
  Player().AddGems(14, true);
  Open(c.type, c.places);
  const int failures = Plays(audio->_failure);
  window->BuyNextItemSlotCommand();
  EXPECT_EQ(Gems(), 14);
  EXPECT_TRUE(equipment->added.empty());
  EXPECT_EQ(Plays(audio->_failure) - failures, 1);
  EXPECT_TRUE(window->IsNotEnoughGems.Get());
  EXPECT_EQ(window->NotEnoughGemsText.Get(), "You don't have enough Gems");
  EXPECT_EQ(window->NotEnoughtGemsTextColor.Get(), engine::Colour(1, 59 / 255.0f, 25 / 255.0f, 1));
  EXPECT_EQ(window->NotEnoughGemsPosition.Get(), c.at);
  EXPECT_TRUE(window->IsBuyButton.Get()) << "the place is still for sale";
}

INSTANTIATE_TEST_SUITE_P(ExtraPlaces, TooFewGems,
                         ::testing::Values(FailCase{"InTheArmoury", Ui::kHelmet, 2, {0, 220, 0}},
                                           FailCase{"InTheStables", Ui::kHorse, 1, {0, -640, 0}}),
                         [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// --- Closing ---

struct CloseCase {
  const char* name;
  bool showBuyButton, itemsInReach;
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class Closing : public ExtraPlaces, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Closing, TheHudGetsBackWhatTheWindowTookAway) {
  const CloseCase& c = GetParam();
  equipment->itemsInReach = c.itemsInReach;
  Open(Ui::kHorse, 1);
  window->SetShowBuyButtonAfterClose(c.showBuyButton);
  hud->IsBuyButton = false;
  hud->IsItemInteractButtons = false;
  window->BuyNextItemSlotCommand();  // no gems: the result line shows
  ASSERT_TRUE(window->IsNotEnoughGems.Get());

  window->CloseWindowUI();
  EXPECT_FALSE(window->IsEnabled.Get());
  EXPECT_FALSE(window->IsNotEnoughGems.Get());
  EXPECT_EQ(hud->IsBuyButton.Get(), c.showBuyButton);
  EXPECT_EQ(hud->IsItemInteractButtons.Get(), c.itemsInReach);
  EXPECT_FALSE(window->ShowBuyButtonAfterClose()) << "asked once, given back once";

  // The next opening elsewhere does not bring the buy button back again.
  hud->IsBuyButton = false;
  Open(Ui::kWeapon, 2);
  window->CloseWindowUI();
  EXPECT_FALSE(hud->IsBuyButton.Get());
}

INSTANTIATE_TEST_SUITE_P(ExtraPlaces, Closing,
                         ::testing::Values(CloseCase{"Plain", false, false},
                                           CloseCase{"TheBuyButtonAsked", true, false},
                                           CloseCase{"ItemsInReach", false, true},
                                           CloseCase{"Both", true, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// --- The mode switch ---

TEST_F(ExtraPlaces, TheModeSwitchHidesItButLeavesTheEquippedItems) {
  saves->LoadGame(0);
  W().Step();
  auto& day = core::MainGameController::Of(W());
  ASSERT_EQ(day.GameMode.Get(), core::GameMode::Peace);
  auto* items = screens::CurrentItemsUIContext::I(W());
  ASSERT_NE(items, nullptr);
  Open(Ui::kHorse, 4);
  window->SetShowBuyButtonAfterClose(true);
  items->OpenWindowCommand();

  day.NextMode();
  W().RunSeconds(1);
  ASSERT_EQ(day.GameMode.Get(), core::GameMode::Preparation);
  EXPECT_FALSE(window->IsEnabled.Get());
  EXPECT_TRUE(items->IsEnabled.Get()) << "only its close button closes the equipped items";
  // The buy button it was to give back belonged to the stall it opened at.
  EXPECT_FALSE(window->ShowBuyButtonAfterClose());
}

}  // namespace
