/*
 * Sells packs of miracle stones and shows the player's gems and stones while the shop is open.
 * Opening hides the HUD, copies the pack tables into the bound fields and subscribes to the bank;
 * closing undoes the HUD change and the subscriptions. A purchase goes through the player state
 * and writes no counter itself: the counters are set once in Follow and then moved by tweens that
 * the bank's events start.
 */
#include "screens/windows/miracle_stones_ui_context.h"

#include <algorithm>
#include <cmath>

#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace screens {

CASTLE_CONTEXT(MiracleStonesUIContext);

MiracleStonesUIContext::MiracleStonesUIContext(engine::World& world)
    : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("OpenWindowCommand", &MiracleStonesUIContext::OpenWindowCommand);
  AddCommand("CloseWindowCommand", &MiracleStonesUIContext::CloseWindowCommand);
  AddCommand("RestartDefaultTextCommand", &MiracleStonesUIContext::RestartDefaultTextCommand);
  AddCommand("BuyMiracleStonesCommand", &MiracleStonesUIContext::BuyMiracleStonesCommand);
}

// The bank's subscriptions hold lambdas that capture this object, so they are dropped before it
// goes.
MiracleStonesUIContext::~MiracleStonesUIContext() {
  EndScreen();
  Unfollow();
  world().ClearInstance<MiracleStonesUIContext>(this);
}

void MiracleStonesUIContext::OnDeactivate() { Unfollow(); }

void MiracleStonesUIContext::SetValues() {
  PackNum1 = _miracleStonesPacksNums[0];
  PackNum2 = _miracleStonesPacksNums[1];
  PackNum3 = _miracleStonesPacksNums[2];
  PackPrice1 = _miracleStonesPacksPrices[0];
  PackPrice2 = _miracleStonesPacksPrices[1];
  PackPrice3 = _miracleStonesPacksPrices[2];
}

void MiracleStonesUIContext::OpenWindowCommand() {
  auto& w = world();
  if (auto* audio = core::AudioManager::I(w)) audio->ClickButton();
  IsDefaultInfoText = true;
  IsNotEnoughGemsText = false;
  SetValues();
  if (auto* hud = MainUIContext::I(w)) hud->IsEnabled = false;
  IsEnabled = true;
  Follow();
}

void MiracleStonesUIContext::CloseWindowCommand() {
  auto& w = world();
  if (auto* audio = core::AudioManager::I(w)) audio->ClickButton();
  IsEnabled = false;
  if (auto* hud = MainUIContext::I(w)) hud->IsEnabled = true;
  Unfollow();
}

void MiracleStonesUIContext::RestartDefaultTextCommand() {
  IsDefaultInfoText = true;
  IsNotEnoughGemsText = false;
}

void MiracleStonesUIContext::Follow() {
  // Opened twice, it still follows the bank once.
  Unfollow();
  // The counters take the bank's present amounts at once, without counting; later changes then
  // count from a true starting value.
  const auto& bank = core::PlayerStateController::I(world()).State().Bank();
  GemsNumber = bank.Gems();
  MiracleStonesNumber = bank.MiracleStones();
  gems_ = bank.OnGemsChanged.Subscribe([this](const int& v) { CountTo(GemsNumber, gemsTween_, v); });
  stones_ = bank.OnMiracleStonesChanged.Subscribe([this](const int& v) { CountTo(MiracleStonesNumber, stonesTween_, v); });
  following_ = true;
}

void MiracleStonesUIContext::Unfollow() {
  gems_ = {};
  stones_ = {};
  following_ = false;
}

// Counts a shown number towards the amount. The running tween is killed first, so two tweens never
// write the same counter, and the new one starts from whatever is shown, even in mid-count. From
// 100 to 103 takes 0.3 seconds; from 100 to 20 would take 8 and is cut to 1.
void MiracleStonesUIContext::CountTo(engine::Bound<int>& shown, engine::TweenHandle& tween, int amount) {
  KillTween(tween);
  const int from = shown.Get();
  // A tenth of a second a unit, at most a second.
  const float seconds = std::clamp(std::abs(float(amount - from)) / 10.0f, 0.0f, 1.0f);
  // The lambda outlives this call, so it holds the address of the bound member, which lives as
  // long as the context.
  engine::Bound<int>* value = &shown;
  tween = TrackTween(Tweens().Int(nullptr, from, amount, seconds, [value](int v) { value->Set(v); }));
}

// A flag may still be true from the last time; setting it to false first gives a false-to-true
// change again.
void MiracleStonesUIContext::Flash(engine::Bound<bool>& flag) {
  flag = false;
  flag = true;
}

void MiracleStonesUIContext::BuyMiracleStonesCommand(int num) {
  auto& w = world();
  auto* audio = core::AudioManager::I(w);
  if (audio) audio->ClickButton();
  // Checked before the number is used as an index into the three-element tables.
  if (num < 0 || num > 2) {
    w.GetLog().Warning("MiracleStonesUIContext: no pack " + std::to_string(num));
    return;
  }
  auto& state = core::PlayerStateController::I(w);
  const int price = _miracleStonesPacksPrices[std::size_t(num)];
  const int stones = _miracleStonesPacksNums[std::size_t(num)];
  const bool beans = num == 0;
  // The payment decides the rest: nothing is granted when it is refused. Number 1, for example,
  // asks for 80 gems and gives 10 stones, and the news calls it pack 2.
  const bool paid = beans ? state.BuyWithBeans(price) : state.BuyWithGems(price);
  auto& news = w.System<ItemWindowsNews>();
  if (!paid) {
    if (audio) audio->FailureSound();
    // The text is set before the flag is raised, so the message appears with the right currency.
    NotEnoughtCurrencyText = w.System<engine::Localisation>().Translate(beans ? kNotEnoughBeansText : kNotEnoughGemsText);
    IsDefaultInfoText = false;
    Flash(IsNotEnoughGemsText);
    news.told.Invoke("miracle stones: pack " + std::to_string(num + 1) + " refused, not enough " + (beans ? "beans" : "gems"));
    return;
  }
  if (audio) audio->SuccessSound();
  Flash(num == 0 ? IsHighlight1 : num == 1 ? IsHighlight2 : IsHighlight3);
  state.AddMiracleStones(stones, true);
  news.told.Invoke("miracle stones: pack " + std::to_string(num + 1) + " bought, " + std::to_string(stones) + " for " +
                   std::to_string(price) + (beans ? " beans" : " gems"));
}

}  // namespace screens
