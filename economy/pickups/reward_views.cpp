/*
 * Pays coins or XP when the player enters a pickup zone, and gives out developer currency. A
 * zone's handler marks itself paid, dispatches one grant command on the world's message bus, then
 * asks the world to destroy its object. The helper skips the bus and adds to the player state
 * directly.
 */
#include "economy/pickups/reward_views.h"

#include "core/bus/message_bus.h"
#include "core/saves/game_starter.h"
#include "core/state/player_commands.h"
#include "core/state/player_state_controller.h"
#include "engine/world.h"

namespace economy {

CASTLE_COMPONENT(CoinRewardView);
CASTLE_COMPONENT(XpRewardView);
CASTLE_COMPONENT(CoinsHelper);

void CoinRewardView::OnPlayerEntered() {
  if (paid_) return;  // the zone goes at the frame's end: a second entry before then pays nothing
  // Set before the dispatch, so an entry caused while the command is being handled is turned away
  // too.
  paid_ = true;
  auto& w = world();
  core::MessageBus::Of(w).DispatchCommand(core::GivePlayerCoinsCommand(w, Coins, "CoinRewardView"));
  w.Destroy(&gameObject());
}

void XpRewardView::OnPlayerEntered() {
  if (paid_) return;
  paid_ = true;
  auto& w = world();
  core::MessageBus::Of(w).DispatchCommand(core::GivePlayerXpCommand(Xp, "XpRewardView"));
  w.Destroy(&gameObject());
}

void CoinsHelper::AddCoins() {
  const auto* dev = core::DeveloperTestingMode::I(world());
  // A null instance counts as the mode being off.
  if (!dev || !dev->DevTestingMode) return;
  auto& state = core::PlayerStateController::I(world());
  state.AddCoins(kCoins, true);
  state.AddMiracleStones(kMiracleStones, true);
  state.AddBeans(kBeans, true);
  state.AddGems(kGems, true);
}

void CoinsHelper::AddMiracleStones() { core::PlayerStateController::I(world()).AddMiracleStones(kMiracleStones, true); }
void CoinsHelper::AddBeans() { core::PlayerStateController::I(world()).AddBeans(kBeans, true); }
void CoinsHelper::AddGems() { core::PlayerStateController::I(world()).AddGems(kGems, true); }

}  // namespace economy
