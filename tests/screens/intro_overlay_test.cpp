// The preparation intro's overlay in the default town: its text comes at 5 s,
// its skip button from 9 s only, and a press on it ends the intro and
// announces preparation.

#include <gtest/gtest.h>

#include "core/flow/main_game_controller.h"
#include "core/saves/game_starter.h"
#include "core/saves/saves_manager.h"
#include "engine/localisation/localisation.h"
#include "screens/flow/mode_change_context.h"
#include "screens/flow/simple_cut_scene_context.h"
#include "screens/hud/main_ui_context.h"
#include "war_fixtures.h"

namespace {

using screens::ModeChangeContext;
using screens::SimpleCutSceneContext;

constexpr double kFrame = 1.0 / 60;

class IntroTown : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    Settle();
    intro = SimpleCutSceneContext::I(world);
    banner = ModeChangeContext::I(world);
    starter = core::GameStarter::I(world);
    ASSERT_NE(intro, nullptr) << "the town's screens hold the intro's overlay";
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(starter, nullptr);
    core::SavesManager::I(world)->LoadGame(0);
    world.RunSeconds(0.5);
    // The preparation begins when the banner hears of it; its intro with it.
    modeSub = banner->Mode.Subscribe([this](const core::GameMode& m) {
      if (m == core::GameMode::Preparation) prepAt = Now();
    });
    core::MainGameController::Of(world).NextMode();
    ASSERT_TRUE(RunUntil([&] { return prepAt >= 0; }, 1));
    ASSERT_TRUE(starter->IntroRunning());
  }
  double Now() const { return world.Clock().time; }
  void RunTo(double t) {
    while (Now() < prepAt + t) world.Step();
  }
  bool Hud() { return screens::MainUIContext::I(world)->IsEnabled.Get(); }

  SimpleCutSceneContext* intro = nullptr;
  ModeChangeContext* banner = nullptr;
  core::GameStarter* starter = nullptr;
  double prepAt = -1;
  engine::Subscription modeSub;
};

TEST_F(IntroTown, TheIntrosSkipButtonShowsFromNineSecondsAndSkippingAnnouncesPreparation) {
  RunTo(2 + 2 * kFrame);
  EXPECT_TRUE(intro->IsEnabled.Get()) << "the overlay over the intro's camera";
  EXPECT_FALSE(Hud());
  RunTo(5 + 2 * kFrame);
  EXPECT_TRUE(intro->IsTutorialNotificationActive.Get());
  EXPECT_EQ(intro->TutorialNotificationText.Get(), world.System<engine::Localisation>().Translate("TutorialText1"));
  RunTo(8.9);
  EXPECT_FALSE(intro->IsCloseButton.Get());
  // A press before the button shows is not a skip.
  intro->CloseCommand();
  world.Step();
  EXPECT_TRUE(starter->IntroRunning());
  EXPECT_TRUE(intro->IsEnabled.Get());
  EXPECT_FALSE(banner->IsPrep.Get());
  RunTo(9 + 2 * kFrame);
  EXPECT_TRUE(intro->IsCloseButton.Get());
  EXPECT_FALSE(intro->IsTutorialNotificationActive.Get());

  RunTo(10);
  intro->CloseCommand();
  const double skipped = Now();
  EXPECT_FALSE(starter->IntroRunning()) << "the intro is over";
  EXPECT_FALSE(intro->IsEnabled.Get());
  EXPECT_FALSE(intro->IsCloseButton.Get());
  EXPECT_TRUE(Hud());
  EXPECT_TRUE(banner->IsPrep.Get()) << "preparation announced at once";
  ASSERT_TRUE(RunUntil([&] { return banner->IsOpened.Get(); }, 2));
  EXPECT_NEAR(Now() - skipped, 1, 2 * kFrame) << "the banner a second after the skip";
  // The stopped intro does not come back to hide the HUD at its 14 s.
  RunTo(15);
  EXPECT_TRUE(Hud());
  EXPECT_FALSE(intro->IsEnabled.Get());
}

}  // namespace
