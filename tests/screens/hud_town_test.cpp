// The HUD in the default town, headless: its counters follow the bank and
// the inventory on their tweens and hide timers, its bars follow the hero's
// vitals, its army counters the roster and its mode display the day cycle,
// its run button the run toggle with the town's pictures; its joystick
// lights the stick's quadrant; once deactivated it hears nothing more.

#include <gtest/gtest.h>

#include "battle/defender.h"
#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/flow/main_game_controller.h"
#include "core/health/player_health_controller.h"
#include "engine/binding/registry.h"
#include "engine/input/input.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/render.h"
#include "screens/hud/main_ui_context.h"
#include "screens/widgets/joystick_highligher.h"
#include "screens/widgets/scaler.h"
#include "screens/widgets/ui_buttons.h"
#include "town_army_fixture.h"

namespace {

using screens::MainUIContext;

// Tests run against the HUD the town itself made, not one built here, so they also cover its
// wiring to the bank, roster and bus. SetUp has already used up some game time, so tests measure
// from Now() and never from zero.
class HudTown : public armytest::TownArmy {
 protected:
  void SetUp() override {
    hud = MainUIContext::I(W());
    ASSERT_NE(hud, nullptr) << "the town's Screens object holds the HUD";
    // The counters count up from 0 as the HUD starts, and the bean and stone
    // counters show for their 5 s: let that pass.
    Run(6);
  }
  // RunTo takes an absolute game time built on this value, not a duration. A target that already
  // lies in the past returns without a step.
  double Now() { return W().Clock().time; }
  /// Runs until the game time reaches t (a frame past it at most).
  void RunTo(double t) {
    while (Now() < t) W().Step();
  }
  core::PlayerHealthController& Vitals() { return core::PlayerHealthController::Of(W()); }
  /// The game time at which the bank's coins next change.
  double& CoinsChangedAt() {
    // -1 means no change heard yet, which is why callers test for at >= 0 before they use the
    // time.
    coinsAt = -1;
    // The subscription is kept in a member because it must go on listening after this function
    // returns. Each later change overwrites coinsAt, so the reference handed back shows the latest
    // change and not the first.
    coinsSub = Player().State().Bank().OnCoinsChanged.Subscribe([this](const int&) { coinsAt = Now(); });
    return coinsAt;
  }

  MainUIContext* hud = nullptr;
  double coinsAt = -1;
  engine::Subscription coinsSub;
};

TEST_F(HudTown, TheTownMakesTheHudWithoutAWarningAndItShowsTheBankAtRest) {
  // Covers the town's loading and the six seconds SetUp ran, so a HUD value written under a wrong
  // name in that time would fail here.
  EXPECT_TRUE(W().GetLog().LinesAt(engine::LogLevel::Warning).empty());
  EXPECT_EQ(W().System<engine::BindingRegistry>().Find("MainUIContext"), hud);
  EXPECT_TRUE(hud->Active());
  // Equal at rest because SetUp outlasted the opening count. Read during a count, the HUD's number
  // would differ from the bank's.
  EXPECT_EQ(hud->Coins.Get(), Coins());
  EXPECT_FALSE(hud->IsBeans.Get());
  EXPECT_FALSE(hud->IsMiracleStones.Get());
  // Other systems reach the HUD through these two interfaces. The casts pick the base whose
  // address is compared, as a base may sit at another address than the whole object.
  EXPECT_EQ(W().Instance<battle::IHeroHealthView>(), static_cast<battle::IHeroHealthView*>(hud));
  EXPECT_EQ(W().Instance<core::IHudEnergyBar>(), static_cast<core::IHudEnergyBar*>(hud));
}

TEST_F(HudTown, CoinsCreditedOverTheBusCountUpToTheNewAmountInASecond) {
  ASSERT_EQ(Coins(), 0);
  // Must come before the credit is sent, or the change would go unheard and the wait below would
  // run out.
  double& at = CoinsChangedAt();
  Bus().DispatchCommand(core::GivePlayerCoinsCommand(W(), 250, "Test"));
  // The bus delivers on a later frame, so the count is timed from the bank's own change and not
  // from the send.
  ASSERT_TRUE(RunUntil([&] { return at >= 0; }, 1));
  RunTo(at + 0.5);
  // The count covers 250 coins in one second, so 125 are due at the half. The tolerance of 15
  // coins equals 0.06 s of counting, enough for the frame by which RunTo may overshoot.
  EXPECT_NEAR(hud->Coins.Get(), 125, 15) << "half way after half the second";
  RunTo(at + 1.0);
  // One more frame, so that the tween has had its last update before the exact amount is asked
  // for.
  W().Step();
  EXPECT_EQ(hud->Coins.Get(), 250);
}

TEST_F(HudTown, ACounterChangedWhileItCountsEndsOnTheLatestAmount) {
  // No bus here: AddCoins reports the change inside the call, so at is set on the very next line.
  double& at = CoinsChangedAt();
  Player().AddCoins(250, false);
  ASSERT_GE(at, 0);
  RunTo(at + 0.5);
  // Falls in the middle of the count to 250. 250 - 122 leaves 128, a value the first count has
  // about reached by now, so a count left running would show as a number above 128 later on.
  ASSERT_TRUE(Player().BuyWithCoins(122));
  ASSERT_EQ(Coins(), 128);
  // The first count would have gone on to 250 after the second had ended.
  RunTo(at + 1.5);
  EXPECT_EQ(hud->Coins.Get(), 128);
}

TEST_F(HudTown, BeansStonesAndArrowsShowForFiveSecondsAfterTheirLastChange) {
  // One row per counter: how to change it, the flag that shows it, the number it displays and the
  // amount the owner holds. The pointers lead to the HUD's own values, so the loop reads them
  // live.
  struct Case {
    const char* name;
    std::function<void()> change;
    engine::Bound<bool>* shown;
    engine::Bound<int>* counter;
    std::function<int()> amount;
  };
  // The lambdas capture by reference and run later in the loop, which is sound because the table
  // does not outlive this test.
  const std::vector<Case> cases = {
      {"beans", [&] { Player().AddBeans(3, false); }, &hud->IsBeans, &hud->Beans,
       [&] { return Player().State().Bank().Beans(); }},
      {"stones", [&] { Player().AddMiracleStones(2, false); }, &hud->IsMiracleStones, &hud->MiracleStones,
       [&] { return Player().State().Bank().MiracleStones(); }},
      {"arrows", [&] { Player().AddArrows(1); }, &hud->IsArrows, &hud->Arrows, [&] { return Player().GetArrows(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the first change, so the times below count from it: changes at 0 s and 3 s,
    // hiding due at 8 s.
    const double t0 = Now();
    c.change();
    // No step in between: the flag goes up within the change itself.
    EXPECT_TRUE(c.shown->Get());
    RunTo(t0 + 3);
    c.change();
    // A timer left over from the first change would have hidden the counter at 5 s, so still
    // seeing it at 7.9 s proves the second change restarted the wait. 7.9 and 8.1 enclose the
    // expected 8 s with more than a frame to spare on both sides.
    RunTo(t0 + 7.9);
    EXPECT_TRUE(c.shown->Get()) << "5 s after the second change, not the first";
    EXPECT_EQ(c.counter->Get(), c.amount());
    RunTo(t0 + 8.1);
    EXPECT_FALSE(c.shown->Get());
  }
}

TEST_F(HudTown, CoinsAndGemsNeverToggleAVisibility) {
  int toggles = 0;
  // Holds the subscriptions for the length of the test, so that the listeners stay in place while
  // the frames run.
  std::vector<engine::Subscription> subs;
  for (auto* shown : {&hud->IsBeans, &hud->IsArrows, &hud->IsMiracleStones})
    subs.push_back(shown->Listen([&] { ++toggles; }));
  Player().AddCoins(40, false);
  Player().AddGems(5, false);
  // Longer than the 5 s hide timer, so a flag that was dropped late would be counted as well as
  // one raised at once.
  Run(6);
  EXPECT_EQ(toggles, 0);
  EXPECT_EQ(hud->Gems.Get(), Player().State().Bank().Gems());
}

TEST_F(HudTown, TheBarsFollowTheVitalsAndTheHerosRecord) {
  auto& v = Vitals();
  // A negative amount takes health away. The expected level is read back from the controller, so
  // the test does not depend on how the loss is applied.
  v.AddHealth(-0.25f * float(v.MaxHealth()));
  EXPECT_FLOAT_EQ(hud->HealthLevel.Get(), v.Health().Get() / float(v.MaxHealth()));
  EXPECT_LT(hud->HealthLevel.Get(), 1.0f);
  v.DecreaseEnergy(0.5f * float(v.MaxEnergy()));
  EXPECT_FLOAT_EQ(hud->EnergyLevel.Get(), v.Energy().Get() / float(v.MaxEnergy()));
  // The reserve opens once the energy is restored to full, then fills.
  v.AddEnergy(float(v.MaxEnergy()), true);
  // Guards the next step: without an open reserve the extra energy would have nowhere to go and
  // the bar's level would prove nothing.
  ASSERT_TRUE(v.ReadyForExtraEnergy());
  v.AddExtraEnergy(30, true);
  // The reserve's level is a share of a fixed 120, not of MaxEnergy. A reserve of 30 reads 30 /
  // 120 = 0.25.
  EXPECT_FLOAT_EQ(hud->EnergyExtraLevel.Get(), v.EnergyExtra().Get() / 120.0f);
  EXPECT_GT(hud->EnergyExtraLevel.Get(), 0.0f);
  EXPECT_TRUE(hud->IsExtraEnergyBar()) << "the controller shows the bar through the HUD";

  battle::Defender* heroRecord = nullptr;
  // The health bar has a second source besides the vitals: the main hero's Defender record. It has
  // to be picked by kind, since other defenders may stand in the town.
  for (auto* d : W().FindObjectsOfType<battle::Defender>())
    if (d->GetKind() == battle::Defender::Kind::MAIN_HERO) heroRecord = d;
  ASSERT_NE(heroRecord, nullptr);
  heroRecord->GetDamage(1);
  // After damage to the record the bar shows the record's own ratio of current to maximum health,
  // in place of the ratio checked above.
  EXPECT_FLOAT_EQ(hud->HealthLevel.Get(), heroRecord->GetCurHP() / heroRecord->GetCurMaxHP());
}

TEST_F(HudTown, TheArmyCountersCountTrainedUnitsOnly) {
  EXPECT_EQ(hud->TotalCount.Get(), 0);
  Peace();
  Player().AddCoins(200, true);
  Bus().DispatchCommand(defence::CreateUnitRequestCommand(core::UnitType::Swordsmen, core::UnitLocation::Wall));
  W().Step();
  // Makes sure the request was delivered and accepted. Otherwise the 0 below would hold simply
  // because there was no unit at all.
  ASSERT_EQ(Roster().Data().UnitsInProgress().size(), 1u);
  Run(1);
  EXPECT_EQ(hud->TotalCount.Get(), 0) << "a unit in training does not count";
  // Training takes game time, so this waits for the roster itself to list the unit, for 40 s at
  // most.
  ASSERT_TRUE(RunUntil([&] { return Roster().Data().Units().size() == 1; }, 40));
  // The roster changes first and the HUD hears of it afterwards, so the counters get two frames to
  // catch up.
  W().Step();
  W().Step();
  EXPECT_EQ(hud->TotalCount.Get(), 1);
  EXPECT_EQ(hud->SwordsCount.Get(), 1);
  EXPECT_EQ(hud->ArchersCount.Get(), 0);
  EXPECT_EQ(hud->KnightsCount.Get(), 0);
  // A trained knight straight from the barracks' command, then the roster's event.
  Bus().DispatchCommand(defence::CreateArmyUnitCommand(core::UnitType::Knight, core::UnitLocation::Guard));
  // The first step delivers the command and the second the event raised in answer to it. With a
  // single step the HUD could still show the old count.
  W().Step();
  W().Step();
  EXPECT_EQ(hud->TotalCount.Get(), 2);
  EXPECT_EQ(hud->KnightsCount.Get(), 1);
}

TEST_F(HudTown, TheModeDisplayFollowsTheDayCycle) {
  auto& day = core::MainGameController::Of(W());
  const auto& modes = core::GameData::Data(W()).ModeSettings;
  EXPECT_EQ(hud->ModeName.Get(), "Peace");
  EXPECT_EQ(hud->ModeColor.Get(), modes.PeaceModeColor);
  // Set by hand on the controller, so the display is tested without waiting for the day to
  // advance.
  day.GameModeProgress.Set(0.4f);
  W().Step();
  EXPECT_FLOAT_EQ(hud->ModeProgress.Get(), 0.4f);
  day.SetPrepare();
  W().Step();
  EXPECT_EQ(hud->ModeName.Get(), "Prepare");
  EXPECT_EQ(hud->ModeColor.Get(), modes.PrepModeColor);
  day.SetWar();
  W().Step();
  EXPECT_EQ(hud->ModeName.Get(), "War");
  EXPECT_EQ(hud->ModeColor.Get(), modes.WarModeColor);
  // Called directly, not through the day cycle, as the cycle has no such mode to offer. War is on
  // display at this point, so falling back to a default would be noticed.
  hud->SetMode(static_cast<core::GameMode>(7));
  EXPECT_EQ(hud->ModeName.Get(), "War") << "a value outside the three changes nothing";
}

TEST_F(HudTown, TheBusMessagesOfTheHudReachItsValues) {
  Bus().DispatchCommand(screens::EnableMainUiCommand(true));
  Bus().DispatchEvent(screens::NearLadderEvent());
  Bus().DispatchCommand(screens::ShowGetQuestBtnCommand("Q1"));
  Bus().DispatchCommand(screens::ShowGetQuestRewardBtnCommand(true));
  Bus().DispatchCommand(screens::ShowTalkToBtnCommand(true));
  // The bus queues what it is sent. The HUD's values move during the next Step, so a test that
  // reads them straight after a send sees the old ones.
  EXPECT_FALSE(hud->IsLadderBtn.Get()) << "nothing is delivered inside the send";
  W().Step();
  EXPECT_TRUE(hud->IsEnabled.Get());
  EXPECT_TRUE(hud->IsLadderBtn.Get()) << "a default-made event says near";
  EXPECT_EQ(hud->QuestId.Get(), "Q1");
  EXPECT_TRUE(hud->IsGetQuestRewardBtn.Get());
  EXPECT_TRUE(hud->IsTalkToBtn.Get());
  // The same two kinds of message with the opposite flag must undo the first ones: the values
  // follow what the message carries and do not stay set.
  Bus().DispatchEvent(screens::NearLadderEvent(false));
  Bus().DispatchCommand(screens::EnableMainUiCommand(false));
  W().Step();
  EXPECT_FALSE(hud->IsLadderBtn.Get());
  EXPECT_FALSE(hud->IsEnabled.Get());
}

TEST_F(HudTown, TheRunButtonReadsTheHerosRunToggle) {
  // Raised first, so that the command's clearing of it can be seen.
  hud->IsRunButtonHighlight = true;
  hud->Invoke("RunButtonCommand");
  EXPECT_FALSE(hud->IsRunButtonHighlight.Get());
  EXPECT_TRUE(hud->IsRunButtonOverlay.Get()) << "he walks: the overlay offers the run";
}

// The run key switches the toggle without a press of the button: the button follows it.
TEST_F(HudTown, TheRunButtonFollowsTheRunKey) {
  auto& input = W().System<engine::Input>();
  const int run = input.ActionId("Run");
  // A negative id would mean the action is unknown, and the taps below would then test nothing.
  ASSERT_GE(run, 0);
  // Brings the overlay and the picture into line with the walking hero. From here on the button is
  // not pressed again, so what changes comes from the key.
  hud->Invoke("RunButtonCommand");
  ASSERT_TRUE(hud->IsRunButtonOverlay.Get());
  EXPECT_EQ(hud->RunButtonSprite.Get(), "RunButtonActive");
  input.TapButton(run);
  Run(0.1);
  EXPECT_FALSE(hud->IsRunButtonOverlay.Get()) << "he runs: no overlay";
  EXPECT_EQ(hud->RunButtonSprite.Get(), "RunButtonPassive");
  // A second tap switches back, so the key is a toggle and need not be held.
  input.TapButton(run);
  Run(0.1);
  EXPECT_TRUE(hud->IsRunButtonOverlay.Get()) << "he walks again";
  EXPECT_EQ(hud->RunButtonSprite.Get(), "RunButtonActive");
}

// The HUD's view pieces as the town places them: the joystick lights the
// quadrant the stick points into, the joystick and the attack button keep
// their press flags, and the upgrade window's panel was fitted to the screen.
TEST_F(HudTown, TheJoystickLightsItsQuadrantAndTheUpgradePanelIsFitted) {
  auto* joystick = W().Find("Screens/Joystick");
  ASSERT_NE(joystick, nullptr);
  ASSERT_NE(joystick->GetComponent<screens::JoystickHighligher>(), nullptr);
  EXPECT_NE(joystick->GetComponent<screens::UIButtons>(), nullptr);
  ASSERT_NE(W().Find("Screens/AttackButton"), nullptr);
  EXPECT_NE(W().Find("Screens/AttackButton")->GetComponent<screens::UIButtons>(), nullptr);
  // The order matters: lit in the table below is an index into this array.
  const char* quadrants[] = {"UL", "UR", "DR", "DL"};
  // The signs of x and y choose the quadrant: (0.7, -0.2) is right and down, so DR, index 2. If
  // either part is 0, as in (0, 1), the stick lies on an axis and none is lit.
  struct Case {
    engine::Vec2 stick;
    int lit;  // -1: none
  } cases[] = {{{-0.5f, 0.5f}, 0}, {{0.5f, 0.5f}, 1}, {{0.7f, -0.2f}, 2}, {{-0.1f, -0.9f}, 3},
               {{0, 1}, -1},       {{-1, 0}, -1},     {{0, 0}, -1}};
  auto& input = W().System<engine::Input>();
  for (const auto& c : cases) {
    input.SetJoystick(c.stick);
    W().Step();
    // Checks all four images and not just the lit one, so a quadrant left on from the previous row
    // fails too.
    for (int q = 0; q < 4; ++q)
      EXPECT_EQ(W().Find(std::string("Screens/Joystick/") + quadrants[q])->GetComponent<engine::ScreenImage>()->Enabled(),
                q == c.lit)
          << "stick (" << c.stick.x << ", " << c.stick.y << "), " << quadrants[q];
  }

  auto* panel = W().Find("Windows/UpgradeBuildingWindowView/Panel");
  ASSERT_NE(panel, nullptr);
  const auto& screen = W().System<engine::RenderSettings>();
  const float fitted = screens::Scaler::ScaleFor(screen.screenWidth, screen.screenHeight, screens::Scaler::WindowTypes::UpgradePanel);
  // If the fitted scale were 1, a panel that nobody had scaled would pass the check below.
  ASSERT_NE(fitted, 1.0f);
  EXPECT_FLOAT_EQ(panel->transform.LocalScale().x, fitted);
}

/// Whatever the world does after the HUD was deactivated, none of its values moves.
TEST_F(HudTown, ADeactivatedHudHearsNothingMore) {
  hud->Deactivate();
  // Taken after Deactivate, so anything deactivation itself changes is not counted as a later
  // movement.
  const engine::Json before = hud->Dump();
  Player().AddCoins(90, false);
  Player().AddBeans(4, false);
  Vitals().AddHealth(-10);
  Vitals().DecreaseEnergy(10);
  Bus().DispatchCommand(screens::EnableMainUiCommand(true));
  Bus().DispatchEvent(screens::NearLadderEvent(true));
  Bus().DispatchCommand(defence::CreateArmyUnitCommand(core::UnitType::Knight, core::UnitLocation::Guard));
  core::MainGameController::Of(W()).SetPrepare();
  core::MainGameController::Of(W()).GameModeProgress.Set(0.7f);
  Run(2);
  // Proves that the commands took effect in the world, so the unchanged HUD below is not due to
  // nothing having happened.
  ASSERT_EQ(Roster().Data().Units().size(), 1u) << "the army event was sent";
  EXPECT_EQ(hud->Dump(), before);
  auto& dispatcher = Bus().Dispatcher();
  // Equal values alone could come from a handler that is still called and does nothing, so the
  // dispatcher's own lists are searched for the HUD as well.
  EXPECT_FALSE(dispatcher.GetCommandHandlersForType(core::MessageTypeOf<screens::EnableMainUiCommand>()).Contains(hud));
  EXPECT_FALSE(dispatcher.GetEventHandlersForType(core::MessageTypeOf<defence::ArmyUnitCreatedEvent>()).Contains(hud));
}

TEST_F(HudTown, AHudReplacedInItsHolderLeavesTheNewOneInCharge) {
  auto* holder = W().Find("Screens")->GetComponent<engine::ContextHolder>();
  ASSERT_NE(holder, nullptr);
  // The new HUD is constructed before the call, so for a moment both exist. The old one's
  // departure must not take away what the new one has registered. From here on hud serves as an
  // address to compare and must not be dereferenced.
  holder->SetContext(std::make_unique<MainUIContext>(W()));
  auto* fresh = MainUIContext::I(W());
  ASSERT_NE(fresh, hud);
  ASSERT_EQ(holder->Context(), fresh);
  Player().AddCoins(30, false);
  Bus().DispatchCommand(screens::EnableMainUiCommand(true));
  Vitals().AddHealth(-10);
  // Long enough for the coin count, which lasts a second at most, to finish.
  Run(2);
  EXPECT_EQ(fresh->Coins.Get(), Coins());
  EXPECT_TRUE(fresh->IsEnabled.Get());
  EXPECT_FLOAT_EQ(fresh->HealthLevel.Get(), Vitals().Health().Get() / float(Vitals().MaxHealth()));
  EXPECT_EQ(W().GetLog().ErrorCount(), 0);
}

TEST_F(HudTown, ActivatingTwiceSubscribesOnce) {
  const auto& bank = Player().State().Bank();
  // The town's HUD is already active, so this count includes its listener and the Activate below
  // is a second one.
  const std::size_t listeners = bank.OnCoinsChanged.ListenerCount();
  hud->Activate();
  EXPECT_EQ(bank.OnCoinsChanged.ListenerCount(), listeners);
  Bus().DispatchCommand(screens::EnableMainUiCommand(true));
  W().Step();
  for (const auto& line : W().GetLog().Lines()) EXPECT_EQ(line.text.find(core::kAlreadyRegisteredText), std::string::npos);
  const auto& list = Bus().Dispatcher().GetCommandHandlersForType(core::MessageTypeOf<screens::EnableMainUiCommand>());
  // Exactly one, so the test fails on a doubled handler and also on one that the second activation
  // dropped.
  EXPECT_EQ(std::count_if(list.slots.begin(), list.slots.end(), [&](const auto& s) { return s.handler == hud; }), 1);
}

}  // namespace
