// The card stall and the card preview in the real town, drawn from their view
// files by the window front end with Dear ImGui on no display: the hero at a
// card's buy spot clicks the HUD's buy button; too few beans pay nothing;
// with enough the card is collected, its preview is drawn 0.8 s later over a
// hidden HUD, and a click on its close button brings the HUD back with the
// "collected" notice.

#include <gtest/gtest.h>

#include <imgui.h>

#include "economy/cards/collection_card.h"
#include "economy/shops/items_shop.h"
#include "engine/assets.h"
#include "engine/binding/view_file.h"
#include "headless_gui.h"
#include "restartable_town.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/card_preview_ui_context.h"
#include "window/view_painter.h"

namespace {

constexpr float kW = testing_support::HeadlessGui::kWidth, kH = testing_support::HeadlessGui::kHeight;

using testing_support::CentreOf;

class CardStallView : public testing_support::RestartableTown {
 protected:
  static engine::ViewFile View(const char* context) {
    return engine::LoadViewFile(engine::AssetStore::DefaultRoot() + "/views/" + context + ".json");
  }
  /// Frames of play, each painted.
  void Play(window::ViewPainter& painter, double seconds) {
    const double until = world->Clock().time + seconds;
    while (world->Clock().time < until) {
      world->Step();
      gui.Frame(painter);
    }
  }
  void Click(window::ViewPainter& painter, std::pair<float, float> at) {
    gui.Click(painter, {at.first * kW, at.second * kH});
    world->Step();
    gui.Frame(painter);
  }
  economy::ItemBuyPlace* CardSpot(int slot) {
    for (auto* shop : world->FindObjectsOfType<economy::ItemsShop>())
      if (shop->gameObject().Name() == "CardStall")
        for (auto* spot : shop->BuySpots())
          if (spot->slot == slot) return spot;
    return nullptr;
  }

  testing_support::HeadlessGui gui;
};

TEST_F(CardStallView, TheBuyButtonsClickBuysACardOnlyWhenPaidAndItsPreviewClosesWithTheNotice) {
  Start();
  const engine::ViewFile hudView = View("MainUIContext");
  const engine::ViewFile previewView = View("CardPreviewUIContext");
  window::ViewPainter painter(*world, {hudView, previewView});
  auto* hud = screens::MainUIContext::I(*world);
  auto* preview = screens::CardPreviewUIContext::I(*world);
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(preview, nullptr);
  auto* spot = CardSpot(0);
  ASSERT_NE(spot, nullptr);
  auto* card = spot->_curItem.Get()->GetComponent<economy::CollectionCard>();
  ASSERT_NE(card, nullptr);
  const int price = card->_priceValue;
  if (Beans() < price - 1) State().AddBeans(price - 1 - Beans(), true);
  if (Beans() > price - 1) {
    ASSERT_TRUE(State().BuyWithBeans(Beans() - (price - 1)));
  }
  Put(spot->transform().Position());
  Play(painter, 0.2);
  ASSERT_TRUE(hud->IsBuyButton.Get());
  ASSERT_FALSE(hud->IsBuyButtonInteractable.Get());
  Click(painter, CentreOf(hudView, "BuyButtonCommand"));
  EXPECT_EQ(Beans(), price - 1) << "too few beans: nothing paid";
  EXPECT_FALSE(Prefs().HasKey("HeroCard_0"));

  State().AddBeans(1, true);
  Play(painter, 0.2);
  ASSERT_TRUE(hud->IsBuyButtonInteractable.Get()) << "the button follows the purse";
  Click(painter, CentreOf(hudView, "BuyButtonCommand"));
  EXPECT_EQ(Beans(), 0);
  EXPECT_EQ(Prefs().GetInt("HeroCard_0", 0), 1);
  Play(painter, 1.0);
  ASSERT_TRUE(preview->IsEnabled.Get()) << "drawn 0.8 s after the purchase";
  EXPECT_FALSE(hud->IsEnabled.Get());
  EXPECT_EQ(preview->CardName.Get(), "The Old Captain");
  Click(painter, CentreOf(previewView, "CloseWindowCommand"));
  EXPECT_FALSE(preview->IsEnabled.Get());
  EXPECT_TRUE(hud->IsEnabled.Get());
  EXPECT_TRUE(hud->IsSmallNotificationWithTitle.Get());
  EXPECT_EQ(hud->SmallNotificationTitle.Get(), "1/47");
}

}  // namespace
