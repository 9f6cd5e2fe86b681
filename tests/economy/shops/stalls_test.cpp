// The market stalls in the default town, started as a player's game starts:
// laid out at peace, kept in preparation, cleared at war (the HUD's buy
// button going with a good cleared under the hero); the card stall sells
// only cards not sold yet and its sold card is collected; the buy button is
// usable only when the player can pay and follows the purse; food restores
// energy up to the maximum and is not sold while the energy is held full;
// the "shop" input line buys as a player's taps would.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/health/player_health_controller.h"
#include "economy/cards/collection_card.h"
#include "economy/shops/items_shop.h"
#include "economy/shops/market_news.h"
#include "restartable_town.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/card_preview_ui_context.h"

namespace {

using economy::CollectionCard;
using economy::FoodItem;
using economy::ItemBuyPlace;
using economy::ItemsShop;
using engine::Vec3;

const Vec3 kAway{6, 0, 40};

class TownStalls : public testing_support::RestartableTown {
 protected:
  void StartTown(const std::function<void(engine::Preferences&)>& before = {}) {
    Start(before);
    news.clear();
    sub = world->System<economy::MarketNews>().told.Subscribe([this](const std::string& s) { news.push_back(s); });
    hud = screens::MainUIContext::I(*world);
    ASSERT_NE(hud, nullptr);
  }
  ItemsShop* Stall(const std::string& name) {
    for (auto* s : world->FindObjectsOfType<ItemsShop>(true))  // hidden in war
      if (s->gameObject().Name() == name) return s;
    ADD_FAILURE() << "no stall " << name;
    return nullptr;
  }
  ItemBuyPlace* Spot(const std::string& stall, int slot) {
    for (auto* s : Stall(stall)->BuySpots())
      if (s->slot == slot) return s;
    return nullptr;
  }
  template <class T>
  T* Good(const std::string& stall, int slot) {
    auto* spot = Spot(stall, slot);
    auto* good = spot ? spot->_curItem.Get() : nullptr;
    return good ? good->GetComponent<T>() : nullptr;
  }
  /// The hero steps onto the buy spot.
  void StepOn(ItemBuyPlace* spot) {
    ASSERT_NE(spot, nullptr);
    Put(spot->transform().Position());
  }
  void SetBeans(int n) {
    if (n > Beans()) State().AddBeans(n - Beans(), true);
    if (n < Beans()) {
      ASSERT_TRUE(State().BuyWithBeans(Beans() - n));
    }
    world->Step();
  }
  std::vector<int> Serials() {
    std::vector<int> out;
    for (int slot = 0; slot < 3; ++slot)
      if (auto* card = Good<CollectionCard>("CardStall", slot)) out.push_back(card->_serialNumber);
    return out;
  }

  screens::MainUIContext* hud = nullptr;
  std::vector<std::string> news;
  engine::Subscription sub;
};

TEST_F(TownStalls, StallsAreLaidOutAtPeaceKeptInPreparationAndClearedAtWarTakingTheButtonAlong) {
  StartTown();
  const auto goods = [&] { return int(Stall("FoodStall")->BuySpots().size() + Stall("CardStall")->BuySpots().size()); };
  EXPECT_EQ(goods(), 6);
  EXPECT_TRUE(Stall("HorseStall")->BuySpots().empty()) << "no horses until the stables have them";
  StepOn(Spot("FoodStall", 1));
  EXPECT_TRUE(hud->IsBuyButton.Get());
  Mode(1);
  EXPECT_EQ(goods(), 6);
  EXPECT_TRUE(hud->IsBuyButton.Get());
  // War clears the stall under the hero: his button goes with the good.
  Mode(2);
  world->Step();
  EXPECT_EQ(goods(), 0);
  EXPECT_EQ(Count<FoodItem>(), 0);
  EXPECT_FALSE(hud->IsBuyButton.Get());
  Put(kAway);
  Mode(0);
  EXPECT_EQ(goods(), 6);
}

TEST_F(TownStalls, TheCardStallSellsOnlyCardsNotSoldYetAndItsSoldCardIsCollected) {
  StartTown([](engine::Preferences& p) {
    p.SetInt("SoldCARD1", 1);
    p.SetInt("SoldCARD3", 1);
  });
  EXPECT_EQ(Serials(), (std::vector<int>{0, 2, 4})) << "products 1 and 3 are sold: 0, 2 and 4 on places 0, 1 and 2";
  SetBeans(500);
  auto* card = Good<CollectionCard>("CardStall", 1);
  ASSERT_NE(card, nullptr);
  const int price = card->_priceValue;
  EXPECT_EQ(price, 60);
  EXPECT_EQ(economy::TapBuy(*world, "CardStall", 1), "");
  world->Step();
  EXPECT_EQ(Beans(), 500 - price);
  EXPECT_EQ(Prefs().GetInt("HeroCard_2", 0), 1);
  EXPECT_TRUE(Prefs().HasKey("SoldCARD2"));
  EXPECT_EQ(Count<CollectionCard>(), 2);
  EXPECT_EQ(news, (std::vector<std::string>{"card collected: Hero Card 3 (bought at CardStall for 60 beans)"}));
  // The preview follows with the notice, though the card is gone.
  world->RunSeconds(1);
  auto* preview = screens::CardPreviewUIContext::I(*world);
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->IsEnabled.Get());
  EXPECT_EQ(preview->CardName.Get(), "The Swordsman");
  EXPECT_TRUE(preview->ShowsCollectedNotification());
  // Sold cards never come back: the next peace lays out 0, 4 and 5.
  Mode(2);
  Mode(0);
  EXPECT_EQ(Serials(), (std::vector<int>{0, 4, 5}));
  // Nor after a restart.
  StartTown();
  EXPECT_EQ(Serials(), (std::vector<int>{0, 4, 5}));
  EXPECT_EQ(Prefs().GetInt("HeroCard_2", 0), 1);
}

TEST_F(TownStalls, TheBuyButtonShowsThePriceAndIsUsableOnlyWhileThePlayerCanPay) {
  StartTown();
  auto* card = Good<CollectionCard>("CardStall", 1);  // 50 beans
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->_priceValue, 50);
  struct Case {
    int beans;
    bool usable;
    const char* text;
  };
  for (const Case& c : {Case{40, false, "Not enough"}, Case{50, true, "Buy"}, Case{60, true, "Buy"}}) {
    SCOPED_TRACE(c.beans);
    Put(kAway);
    SetBeans(c.beans);
    StepOn(Spot("CardStall", 1));
    EXPECT_TRUE(hud->IsBuyButton.Get());
    EXPECT_EQ(hud->IsBuyButtonInteractable.Get(), c.usable);
    EXPECT_EQ(hud->BuyButtonText.Get(), c.text);
    EXPECT_EQ(hud->BuyButtonNumber.Get(), 50);
    EXPECT_EQ(hud->BuyButtonIcon.Get(), "BeanIcon");
    EXPECT_TRUE(hud->IsBeans.Get());
  }
  // The button follows the purse while the hero stands there.
  SetBeans(10);
  world->Step();
  EXPECT_FALSE(hud->IsBuyButtonInteractable.Get());
  // A press it does not take pays nothing.
  hud->BuyButtonCommand();
  EXPECT_EQ(Beans(), 10);
  EXPECT_FALSE(Prefs().HasKey("HeroCard_1"));
  SetBeans(60);
  world->Step();
  EXPECT_TRUE(hud->IsBuyButtonInteractable.Get());
  hud->BuyButtonCommand();
  world->Step();
  EXPECT_EQ(Beans(), 10);
  EXPECT_EQ(Prefs().GetInt("HeroCard_1", 0), 1);
  EXPECT_FALSE(hud->IsBuyButton.Get()) << "bought: the spot and its button are gone";
  Put(kAway);
  EXPECT_FALSE(hud->IsBeans.Get());
}

TEST_F(TownStalls, FoodRestoresEnergyUpToTheMaximumAndIsNotSoldWhileTheEnergyIsHeldFull) {
  StartTown();
  auto& vitals = core::PlayerHealthController::Of(*world);
  const float max = float(vitals.MaxEnergy());
  SetBeans(100);
  // The first slot whose food is paid in beans.
  int slot = -1;
  for (int s = 0; s < 3 && slot < 0; ++s)
    if (auto* f = Good<FoodItem>("FoodStall", s); f && f->_currencyType == core::CurrencyTypes::BEANS) slot = s;
  ASSERT_GE(slot, 0) << "the stall drew no food for beans";
  auto* food = Good<FoodItem>("FoodStall", slot);
  const float energy = food->GetEnergyValue();
  const int price = food->GetPrice();
  vitals.DecreaseEnergy(max);
  vitals.AddEnergy(max - energy - 5, false);
  EXPECT_EQ(economy::TapBuy(*world, "FoodStall", slot), "");
  EXPECT_NEAR(vitals.Energy().Get(), max - 5, 1e-3);
  world->Step();
  EXPECT_EQ(Beans(), 100 - price);
  EXPECT_EQ(Spot("FoodStall", slot), nullptr) << "eaten: the spot is gone";
  // Eating at nearly full stops at the maximum.
  int other = -1;
  for (int s = 0; s < 3 && other < 0; ++s)
    if (auto* f = Good<FoodItem>("FoodStall", s); f && f->_currencyType == core::CurrencyTypes::BEANS) other = s;
  if (other >= 0) {
    const int before = Beans();
    EXPECT_EQ(economy::TapBuy(*world, "FoodStall", other), "");
    EXPECT_NEAR(vitals.Energy().Get(), max, 1e-3);
    EXPECT_LT(Beans(), before);
  }
  // Held full (the extra energy armed in an energy area): food would do nothing, so it is not sold.
  StartTown();
  SetBeans(100);
  auto& held = core::PlayerHealthController::Of(*world);
  held.AddEnergy(max, true);
  ASSERT_TRUE(held.ReadyForExtraEnergy());
  for (int s = 0; s < 3; ++s) {
    auto* spot = Spot("FoodStall", s);
    ASSERT_NE(spot, nullptr);
    if (spot->_type != core::CurrencyTypes::BEANS) continue;
    EXPECT_FALSE(spot->HaveEnoughMoney());
    EXPECT_EQ(economy::TapBuy(*world, "FoodStall", s), "buy: FoodStall slot " + std::to_string(s) +
                                                            " refused (energy held full)");
    Good<FoodItem>("FoodStall", s)->BuyThisItem();  // even pressed directly
  }
  EXPECT_EQ(Beans(), 100);
}

TEST_F(TownStalls, TheShopLineTellsWhatItCouldNotBuy) {
  StartTown();
  SetBeans(0);
  struct Case {
    const char* stall;
    int slot;
    const char* told;
  };
  for (const Case& c : {Case{"CardStall", 0, "buy: CardStall slot 0 refused (Not enough beans)"},
                        Case{"CardStall", 7, "buy: CardStall slot 7 is empty"},
                        Case{"HorseStall", 0, "buy: HorseStall slot 0 is empty"},
                        Case{"Stall9", 0, "buy: no stall Stall9"}}) {
    SCOPED_TRACE(c.told);
    EXPECT_EQ(economy::TapBuy(*world, c.stall, c.slot), c.told);
  }
  EXPECT_EQ(Beans(), 0);
}

}  // namespace
