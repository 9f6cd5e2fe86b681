#pragma once
// Rewards waiting in a zone: the hero walking in sends the grant over the
// bus and the zone goes, so it pays once. CoinsHelper is the developer's
// purse for trying the town out.

#include "core/zones/player_trigger_controller.h"
#include "engine/component.h"
#include "engine/reflect.h"

namespace economy {

class CoinRewardView final : public core::PlayerTriggerController {
 public:
  int Coins = 0;
  static void Fields(engine::FieldList<CoinRewardView>& f) { f("Coins", &CoinRewardView::Coins); }

 protected:
  void OnPlayerEntered() override;

 private:
  bool paid_ = false;
};

class XpRewardView final : public core::PlayerTriggerController {
 public:
  int Xp = 0;
  static void Fields(engine::FieldList<XpRewardView>& f) { f("Xp", &XpRewardView::Xp); }

 protected:
  void OnPlayerEntered() override;

 private:
  bool paid_ = false;
};

class CoinsHelper final : public engine::Component {
 public:
  static constexpr int kCoins = 100, kMiracleStones = 10, kBeans = 100, kGems = 20;
  /// Only in the developer testing mode: a bundle of every currency, saved at once.
  void AddCoins();
  void AddMiracleStones();
  void AddBeans();
  void AddGems();
};

}  // namespace economy
