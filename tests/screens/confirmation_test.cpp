// The confirmation window in the town: a sale pays in the price's currency
// and lets the item or horse go; the question shown is always what Yes does.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "confirmation_town.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using confirmtest::Confirmation;
using confirmtest::kQuestion;
using screens::AreYouSureUIContext;

constexpr int kArmour = 0, kHelmet = 1, kWeapon = 2, kHorse = AreYouSureUIContext::kHorseType;

// --- Sales ---

struct SaleCase {
  const char* name;
  int currency, type;
  bool items, horses;
  std::string shown;               ///< The price and its word, as the question shows them.
  std::array<int, 4> paid;         ///< Coins, beans, gems, stones.
  std::vector<std::string> calls;  ///< Of the seller.
  bool itemButtons;                ///< Shown again after Yes.
};
void PrintTo(const SaleCase& c, std::ostream* os) { *os << c.name; }

class Sales : public Confirmation, public ::testing::WithParamInterface<SaleCase> {};

TEST_P(Sales, YesPaysThePriceInItsCurrencyAndLetsTheThingGo) {
  const SaleCase& c = GetParam();
  seller->items = c.items;
  seller->horses = c.horses;
  const auto before = Purse();
  AskToSell(15, c.currency, c.type);
  EXPECT_EQ(confirm->MessageText.Get(), std::string(kQuestion) + " <color=yellow>" + c.shown + "</color> ?");
  EXPECT_TRUE(confirm->IsEnabled.Get());
  EXPECT_TRUE(confirm->IsSellWindow.Get());
  EXPECT_FALSE(confirm->IsSkipModeWindow.Get());
  EXPECT_FALSE(hud->IsItemInteractButtons.Get()) << "the sell button puts the item buttons away";

  confirm->YesButtonCommand();
  const auto after = Purse();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(after[k] - before[k], c.paid[k]) << "currency " << k;
  EXPECT_THAT(seller->calls, ElementsAreArray(c.calls));
  EXPECT_EQ(hud->IsItemInteractButtons.Get(), c.itemButtons);
  EXPECT_FALSE(confirm->IsEnabled.Get());
}

INSTANTIATE_TEST_SUITE_P(
    Confirmation, Sales,
    ::testing::Values(
        SaleCase{"ArmourForGold", 0, kArmour, false, false, "15 gold", {15, 0, 0, 0}, {"Remove 0"}, false},
        SaleCase{"AHelmetForGemsWithMoreItemsInReach", 2, kHelmet, true, false, "15 gems", {0, 0, 15, 0}, {"Remove 1"}, true},
        SaleCase{"AHorseForBeans", 1, kHorse, true, true, "15 beans", {0, 15, 0, 0}, {"SellInteractedHorse"}, true},
        // The item buttons follow the horses for a horse, not the items.
        SaleCase{"TheLastHorseInReach", 1, kHorse, true, false, "15 beans", {0, 15, 0, 0}, {"SellInteractedHorse"}, false},
        SaleCase{"AWeaponForMiracleStones", 3, kWeapon, false, false, "15 miracle stones", {0, 0, 0, 15}, {"Remove 2"}, false}),
    [](const ::testing::TestParamInfo<SaleCase>& info) { return std::string(info.param.name); });

TEST_F(Confirmation, NoPaysNothingAndGivesTheItemButtonsBackOnlyWithItemsInReach) {
  for (bool items : {false, true}) {
    seller->items = items;
    const auto before = Purse();
    AskToSell(15, 0, kArmour);
    confirm->NoButtonCommand();
    EXPECT_EQ(Purse(), before);
    EXPECT_TRUE(seller->calls.empty());
    EXPECT_EQ(hud->IsItemInteractButtons.Get(), items);
    EXPECT_FALSE(confirm->IsEnabled.Get());
  }
}

// The skip is asked (as the mode info's skip button asks it) while a sale
// question is still up: the window then asks the skip and Yes skips. It used
// to keep the sale, so Yes sold the item behind a question no longer meant.
TEST_F(Confirmation, ASkipAskedWhileSellingIsShownIsWhatYesDoes) {
  StartTheDay();
  const auto before = Purse();
  AskToSell(15, 0, kArmour);
  confirm->SetWindowMode(AreYouSureUIContext::kSkipMode);
  EXPECT_TRUE(confirm->IsEnabled.Get());
  EXPECT_TRUE(confirm->IsSkipModeWindow.Get());
  EXPECT_FALSE(confirm->IsSellWindow.Get());
  EXPECT_EQ(confirm->MessageText.Get(), "Skip this mode?");

  confirm->YesButtonCommand();
  W().Step();
  EXPECT_EQ(Purse(), before);
  EXPECT_TRUE(seller->calls.empty());
  EXPECT_EQ(Day().GameMode.Get(), core::GameMode::Preparation);

  // And back: a sale asked again shows the sale again.
  AskToSell(15, 0, kArmour);
  EXPECT_EQ(confirm->MessageText.Get(), std::string(kQuestion) + " <color=yellow>15 gold</color> ?");
}

TEST_F(Confirmation, APressOnTheHiddenWindowAnswersNothing) {
  StartTheDay();
  confirm->SetWindowMode(AreYouSureUIContext::kSkipMode);
  confirm->YesButtonCommand();
  W().Step();
  EXPECT_EQ(Day().GameMode.Get(), core::GameMode::Peace);
}

}  // namespace
