#pragma once
// The default town with its confirmation window and mode info, a recording
// seller standing in for the hero's equipment, and the day cycle started
// from the saved game on request.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/flow/main_game_controller.h"
#include "screens/hud/main_ui_context.h"
#include "screens/partners.h"
#include "screens/windows/are_you_sure_ui_context.h"
#include "screens/windows/modes_info_ui_context.h"
#include "town_army_fixture.h"

namespace confirmtest {

using screens::AreYouSureUIContext;
using screens::ModesInfoUIContext;

constexpr const char* kQuestion = "Are you sure you want to sell this item for";

/// The hero's equipment as the window sells from it.
struct RecSeller final : engine::Component, screens::IConfirmSeller {
  std::vector<std::string> calls;
  bool items = false, horses = false;
  void SellInteractedHorse() override { calls.emplace_back("SellInteractedHorse"); }
  void RemoveCurrentItemFromArsenal(int type) override { calls.push_back("Remove " + std::to_string(type)); }
  bool ItemsInReach() const override { return items; }
  bool HorsesInReach() const override { return horses; }
};

class Confirmation : public armytest::TownArmy {
 protected:
  void SetUp() override {
    confirm = AreYouSureUIContext::I(W());
    info = ModesInfoUIContext::I(W());
    hud = screens::MainUIContext::I(W());
    ASSERT_NE(confirm, nullptr) << "the town holds the confirmation window";
    ASSERT_NE(info, nullptr) << "the town holds the mode info";
    ASSERT_NE(hud, nullptr);
    seller = W().CreateObject("Seller")->AddComponent<RecSeller>();
  }
  /// Coins, beans, gems, miracle stones.
  std::array<int, 4> Purse() {
    const auto& bank = Player().State().Bank();
    return {bank.Coins(), bank.Beans(), bank.Gems(), bank.MiracleStones()};
  }
  /// An item in reach prepares its sale; the HUD's sell button opens the window.
  void AskToSell(int price, int currency, int type) {
    confirm->_charArmorsController = seller;
    confirm->SetMessageText(kQuestion, price, currency, type);
    confirm->SetWindowMode(AreYouSureUIContext::kSellMode);
    hud->IsItemInteractButtons = true;
    hud->SellButtonCommand();
  }
  core::MainGameController& Day() { return core::MainGameController::Of(W()); }
  /// The day cycle from the saved game, in peace.
  void StartTheDay() {
    saves->LoadGame(0);
    W().Step();
    ASSERT_EQ(Day().GameMode.Get(), core::GameMode::Peace);
  }

  AreYouSureUIContext* confirm = nullptr;
  ModesInfoUIContext* info = nullptr;
  screens::MainUIContext* hud = nullptr;
  RecSeller* seller = nullptr;
};

}  // namespace confirmtest
